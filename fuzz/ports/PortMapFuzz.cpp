// Any bytes as the [ports] section of the settings file, with a few listed devices: every
// number named is from 1 to 50 and has a device, and the user's own keys stay as they were.
#include "core/IniFile.h"
#include "ports/PortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QFileInfo(u"/dev/shm"_s).isWritable()
                                 ? u"/dev/shm/fuzz_port_map-XXXXXX"_s
                                 : QDir::tempPath() + u"/fuzz_port_map-XXXXXX"_s);
    static const QString path = dir.filePath(u"Tolvane.ini"_s);
    QFile::remove(path + u".bak"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write("[ports]\n");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QStringList userKeys = TIniFile(path).ReadSectionKeys(TPortMap::Section);
    QStringList userValues;
    for (const QString &key : userKeys)
        userValues.append(TIniFile(path).ReadString(TPortMap::Section, key, u"<gone>"_s));

    const int devices = size > 0 ? data[0] % 4 : 0;
    TPortMap map(path, [devices] {
        QList<TSerialDevice> list;
        for (int i = 0; i < devices; ++i)
            list.append({u"/dev/ttyFUZZ%1"_s.arg(i), u"fuzz device"_s});
        return list;
    });
    map.Refresh();
    for (const int number : map.ComNumbers()) {
        if (number < 1 || number > TPortMap::MaxComNumber || map.DevicePath(number).isEmpty())
            std::abort();
    }
    (void)map.DevicePath(0);
    (void)map.DevicePath(TPortMap::MaxComNumber + 1);
    // A file the settings reader could not make sense of was kept aside and started anew.
    if (QFile::exists(path + u".bak"_s))
        return 0;
    for (qsizetype i = 0; i < userKeys.size(); ++i) {
        if (TIniFile(path).ReadString(TPortMap::Section, userKeys[i], u"<gone>"_s) != userValues[i])
            std::abort();
    }
    return 0;
}
