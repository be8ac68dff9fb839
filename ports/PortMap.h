#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// A serial device as the system lists it.
struct TSerialDevice
{
    QString path;        // the stable /dev/serial/by-id link where one exists, else the device node
    QString description; // product and maker as the system reports them, with the device node
};

// A serial port on a device server, reached over TCP with RFC 2217.
struct TRemoteAddress
{
    QString FHost;
    quint16 FPort = 0;

    bool operator==(const TRemoteAddress &) const = default;
};

using TSerialDeviceLister = std::function<QList<TSerialDevice>()>;

// The serial devices the system lists now.
QList<TSerialDevice> SystemSerialDevices();

// Gives each COM number (1 to 50) a device. Keys "COM<n>" in the section "ports" of the ini
// file are the user's own and are never rewritten; a listed device that no key names yet takes
// the lowest free number, and the program stores that key so the device keeps its number.
// A key may also name a port on a device server: COM9=rfc2217://host:port.
class TPortMap
{
public:
    static constexpr int MaxComNumber = 50;
    static inline const QString Section = QStringLiteral("ports");
    static inline const QString RemoteScheme = QStringLiteral("rfc2217");

    // The server in "rfc2217://host:port" (IPv6 hosts in brackets); nothing if the text is not
    // such an address or lacks a host or a port from 1 to 65535.
    static std::optional<TRemoteAddress> ParseRemote(const QString &value);
    // Whether the text names a remote port at all, well formed or not.
    static bool NamesRemote(const QString &value);

    // An empty file name keeps the assignments in memory only.
    explicit TPortMap(const QString &iniFileName);
    TPortMap(const QString &iniFileName, TSerialDeviceLister lister);

    QString IniFileName() const { return FIniFileName; }

    // The device of a number; empty if none.
    QString DevicePath(int comNumber) const;
    // What the system says about the device of a number; empty if it does not list it.
    // For a remote port, the server it is on.
    QString Description(int comNumber) const;
    // Whether the number names a remote port (its value starts with "rfc2217:").
    bool IsRemote(int comNumber) const { return NamesRemote(DevicePath(comNumber)); }
    // The server of a remote port; nothing for a local device, no device, or a malformed address.
    std::optional<TRemoteAddress> RemoteAddress(int comNumber) const
    {
        return ParseRemote(DevicePath(comNumber));
    }
    // Numbers that name a device, ascending.
    QList<int> ComNumbers() const;

    // Lists the system's devices again and numbers the new ones.
    void Refresh();

private:
    QMap<int, QString> StoredKeys() const;
    bool Store(int comNumber, const QString &path);

    QString FIniFileName;
    TSerialDeviceLister FLister;
    // Numbers given this run that could not be stored.
    QMap<int, QString> FUnstored;
    // Description by canonical device path, from the last Refresh.
    QHash<QString, QString> FDescriptions;
};
