/*
 * Numbers serial devices as COM1 to COM50 and keeps the numbers as keys of an ini file section.
 * SystemSerialDevices lists devices under their by-id link where one exists. Refresh merges that
 * list with the stored keys and with numbers that could not be stored, giving each device no key
 * names the lowest free number and storing it. DevicePath, Description and ComNumbers read the ini
 * file again on each call, and a stored key wins over a number held only in memory. Devices are
 * compared by canonical path, so a link and its node count as one device.
 */
#include "ports/PortMap.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <QSet>
#include <QUrl>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The same device however it is named: by-id link, other symlink or the node itself.
QString DeviceIdentity(const QString &path)
{
    // A path that leads nowhere, such as an unplugged device, has an empty canonical path, so its
    // cleaned text is compared instead and a stored key of an absent device still counts as naming
    // it.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

QList<TSerialDevice> SystemSerialDevices()
{
    // The by-id links name an adapter by make and serial number, so they survive re-plugging
    // into another socket, where the node name (ttyUSB0, ttyUSB1) may not.
    QHash<QString, QString> byId;
    const QDir byIdDir(u"/dev/serial/by-id"_s);
    const QFileInfoList links = byIdDir.entryInfoList(QDir::Files | QDir::System, QDir::Name);
    for (const QFileInfo &link : links) {
        const QString target = link.canonicalFilePath();
        // Several links may lead to one node; the first in name order is kept.
        if (!target.isEmpty() && !byId.contains(target))
            byId.insert(target, link.absoluteFilePath());
    }

    QList<TSerialDevice> devices;
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        const QString node = info.systemLocation();
        const QString identity = DeviceIdentity(node);
        QStringList about;
        if (!info.description().isEmpty())
            about.append(info.description());
        if (!info.manufacturer().isEmpty() && info.manufacturer() != info.description())
            about.append(info.manufacturer());
        about.append(node);
        // The device goes under the by-id link that leads to its node, else under the node, e.g.
        // /dev/ttyUSB0; the text joins description, manufacturer when it differs, and the node.
        devices.append({byId.value(identity, node), about.join(u", "_s)});
    }
    // Sorting by path makes Refresh hand out new numbers in path order rather than in the system's
    // listing order.
    std::sort(devices.begin(), devices.end(),
              [](const TSerialDevice &a, const TSerialDevice &b) { return a.path < b.path; });
    return devices;
}

TPortMap::TPortMap(const QString &iniFileName)
    : TPortMap(iniFileName, &SystemSerialDevices)
{
}

TPortMap::TPortMap(const QString &iniFileName, TSerialDeviceLister lister)
    : FIniFileName(iniFileName),
      FLister(std::move(lister))
{
}

QMap<int, QString> TPortMap::StoredKeys() const
{
    QMap<int, QString> keys;
    if (FIniFileName.isEmpty())
        return keys;
    const TIniFile ini(FIniFileName);
    const QStringList names = ini.ReadSectionKeys(Section);
    for (const QString &name : names) {
        // The prefix is matched without regard to case, so "com3" counts as well as "COM3".
        if (!name.startsWith(u"COM"_s, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const int number = QStringView(name).mid(3).toInt(&ok);
        // If two keys spell one number differently, e.g. COM3 and com3, the first read wins;
        // "COMx", "COM0" and "COM51" are skipped. An empty value is kept, so the number stays
        // taken.
        if (ok && number >= 1 && number <= MaxComNumber && !keys.contains(number))
            keys.insert(number, ini.ReadString(Section, name, QString()).trimmed());
    }
    return keys;
}

QString TPortMap::DevicePath(int comNumber) const
{
    if (comNumber < 1 || comNumber > MaxComNumber)
        return {};
    const QMap<int, QString> stored = StoredKeys();
    const auto it = stored.constFind(comNumber);
    // A stored key always wins over a number held only for this run.
    if (it != stored.cend())
        return it.value();
    return FUnstored.value(comNumber);
}

bool TPortMap::NamesRemote(const QString &value)
{
    // The scheme is matched without regard to case, so "RFC2217:" counts; nothing after the colon
    // is checked here.
    return value.startsWith(RemoteScheme + u':', Qt::CaseInsensitive);
}

std::optional<TRemoteAddress> TPortMap::ParseRemote(const QString &value)
{
    if (!NamesRemote(value))
        return std::nullopt;
    const QUrl url(value.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.port() < 1 || !url.userInfo().isEmpty()
        || !(url.path().isEmpty() || url.path() == u"/"_s) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    return TRemoteAddress{url.host(), quint16(url.port())};
}

QString TPortMap::Description(int comNumber) const
{
    const QString path = DevicePath(comNumber);
    if (const auto remote = ParseRemote(path))
        return u"Remote serial port (RFC 2217) on %1 port %2"_s.arg(remote->FHost)
            .arg(remote->FPort);
    // Descriptions come from the last Refresh, so before any Refresh every local device gets an
    // empty text.
    return path.isEmpty() ? QString() : FDescriptions.value(DeviceIdentity(path));
}

QList<int> TPortMap::ComNumbers() const
{
    QMap<int, QString> all = StoredKeys();
    for (auto it = FUnstored.cbegin(); it != FUnstored.cend(); ++it) {
        if (!all.contains(it.key()))
            all.insert(it.key(), it.value());
    }
    QList<int> numbers;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // A key with an empty value, e.g. "COM3=", holds its number back from Refresh but is not
        // listed here.
        if (!it.value().isEmpty())
            numbers.append(it.key());
    }
    return numbers;
}

bool TPortMap::Store(int comNumber, const QString &path)
{
    if (FIniFileName.isEmpty())
        return false;
    try {
        // Any std::exception from writing the file turns into false, and the caller then keeps the
        // number in FUnstored.
        TIniFile(FIniFileName).WriteString(Section, u"COM"_s + QString::number(comNumber), path);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TPortMap::Refresh()
{
    // Without a lister no devices are numbered, but numbers held only in memory are still tried
    // again.
    const QList<TSerialDevice> devices = FLister ? FLister() : QList<TSerialDevice>();

    // Numbers that could not be stored before are stored now, unless the user has since
    // given that number a key of their own.
    const QMap<int, QString> before = StoredKeys();
    for (auto it = FUnstored.begin(); it != FUnstored.end();) {
        // An entry leaves FUnstored when the user has since written that key, which is theirs and
        // wins, or when storing now succeeds.
        if (before.contains(it.key()) || Store(it.key(), it.value()))
            it = FUnstored.erase(it);
        else
            ++it;
    }
    // Read again so the stores just made count as taken.
    const QMap<int, QString> stored = StoredKeys();

    QSet<int> taken;
    QSet<QString> named;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        taken.insert(it.key());
        // An empty value reserves the number but names no device.
        if (!it.value().isEmpty())
            named.insert(DeviceIdentity(it.value()));
    }
    for (auto it = FUnstored.cbegin(); it != FUnstored.cend(); ++it) {
        taken.insert(it.key());
        named.insert(DeviceIdentity(it.value()));
    }

    // Rebuilt each time, so a device the system no longer lists loses its description.
    FDescriptions.clear();
    // The candidate only rises, since taken only grows in this loop; with 1, 2 and 4 taken, two
    // new devices get 3 and 5.
    int candidate = 1;
    for (const TSerialDevice &device : devices) {
        const QString identity = DeviceIdentity(device.path);
        FDescriptions.insert(identity, device.description);
        if (named.contains(identity))
            continue;
        while (candidate <= MaxComNumber && taken.contains(candidate))
            ++candidate;
        // Once all 50 numbers are taken, further devices get no number, though their descriptions
        // are still recorded above.
        if (candidate > MaxComNumber)
            continue;
        taken.insert(candidate);
        named.insert(identity);
        // A number that cannot be stored still holds for this run.
        if (!Store(candidate, device.path))
            FUnstored.insert(candidate, device.path);
    }
}
