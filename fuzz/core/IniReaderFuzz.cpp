// Random bytes as the settings file: reading must never crash, and a write must leave
// a file that reads back what was written.
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // On tmpfs where there is one: every write syncs the file, which a disk makes slow.
    static QTemporaryDir dir(QFileInfo(u"/dev/shm"_s).isWritable()
                                 ? u"/dev/shm/fuzz_ini_reader-XXXXXX"_s
                                 : QDir::tempPath() + u"/fuzz_ini_reader-XXXXXX"_s);
    static const QString path = dir.filePath(u"Tolvane.ini"_s);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    (void)IniIntegerValue(QByteArrayView(bytes));

    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }

    TIniFile ini(path);
    const int portNum = ini.ReadInteger(u"comport0"_s, u"Port num"_s, -12345);
    (void)ini.ReadInteger(u"PROGRAM"_s, u"BootMode"_s, 0);
    (void)ini.ReadString(u"PROGRAM"_s, u"HomePage"_s, u"default"_s);
    const QStringList keys = ini.ReadSectionKeys(u"ports"_s);
    const QString otherValue = ini.ReadString(u"ports"_s, u"COM1"_s, u"none"_s);

    try {
        ini.WriteInteger(u"comport1"_s, u"Baud rate"_s, 9600);
    } catch (const TIniError &) {
        return 0; // a file that cannot be rewritten whole is left alone
    }
    // The written value reads back, and what was there before is still there.
    if (ini.ReadInteger(u"comport1"_s, u"Baud rate"_s, 0) != 9600)
        std::abort();
    if (ini.ReadInteger(u"comport0"_s, u"Port num"_s, -12345) != portNum)
        std::abort();
    if (ini.ReadSectionKeys(u"ports"_s) != keys)
        std::abort();
    if (ini.ReadString(u"ports"_s, u"COM1"_s, u"none"_s) != otherValue)
        std::abort();
    return 0;
}
