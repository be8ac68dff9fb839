#include "ports/PortMap.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

class PortMapTest : public ::testing::Test
{
protected:
    QString Ini() const { return home.file(QStringLiteral("Tolvane.ini")); }

    void WriteText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QByteArray IniText() const { return ReadFile(Ini()); }

    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The keys of the section "ports" as stored, whatever the spacing around "=".
    static QMap<QByteArray, QByteArray> PortKeys(const QByteArray &text)
    {
        QMap<QByteArray, QByteArray> keys;
        bool inPorts = false;
        for (const QByteArray &raw : text.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.startsWith('['))
                inPorts = line == "[ports]";
            else if (inPorts && line.contains('='))
                keys.insert(line.left(line.indexOf('=')).trimmed(),
                            line.mid(line.indexOf('=') + 1).trimmed());
        }
        return keys;
    }

    // A map whose system lists `devices` (the list may change between refreshes).
    TPortMap Map() const
    {
        return TPortMap(Ini(), [this] { return devices; });
    }

    TempHome home;
    QList<TSerialDevice> devices;
};

TEST_F(PortMapTest, NewDevicesTakeTheLowestFreeNumbersAndKeepThem)
{
    WriteText(Ini(),
              "; the user's own\n[ports]\nCOM1=/dev/ttyS9\nCOM3=\n\n[comport1]\nBaud rate=9600\n");
    devices = {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB serial")},
               {QStringLiteral("/dev/ttyUSB1"), QString()},
               {QStringLiteral("/dev/ttyS9"), QStringLiteral("16550A")}};
    TPortMap map = Map();
    map.Refresh();

    // 1 is the user's, 3 is held back by an empty key of the user's.
    EXPECT_EQ(map.DevicePath(1), QStringLiteral("/dev/ttyS9"));
    EXPECT_EQ(map.DevicePath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(map.DevicePath(3), QString());
    EXPECT_EQ(map.DevicePath(4), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(map.Description(2), QStringLiteral("USB serial"));
    EXPECT_EQ(map.Description(1), QStringLiteral("16550A"));
    EXPECT_EQ(map.ComNumbers(), (QList<int>{1, 2, 4}));

    const QByteArray text = IniText();
    const QMap<QByteArray, QByteArray> expected{
        {"COM1", "/dev/ttyS9"}, {"COM2", "/dev/ttyUSB0"}, {"COM3", ""}, {"COM4", "/dev/ttyUSB1"}};
    EXPECT_EQ(PortKeys(text), expected) << text.constData();
    EXPECT_TRUE(text.contains("Baud rate")) << text.constData();

    // Stored: a later run gives the same numbers, and a refresh adds nothing twice.
    TPortMap later = Map();
    EXPECT_EQ(later.DevicePath(4), QStringLiteral("/dev/ttyUSB1"));
    later.Refresh();
    later.Refresh();
    EXPECT_EQ(IniText(), text);

    // An unplugged device keeps its number; a newcomer takes the next free one.
    devices = {{QStringLiteral("/dev/ttyACM0"), QString()}};
    later.Refresh();
    EXPECT_EQ(later.DevicePath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(later.DevicePath(5), QStringLiteral("/dev/ttyACM0"));
}

TEST_F(PortMapTest, AKeyNamingADeviceThroughALinkCountsAsNamingIt)
{
    const QString node = home.file(QStringLiteral("ttyNode"));
    const QString link = home.file(QStringLiteral("by-id-link"));
    WriteText(node, "");
    ASSERT_TRUE(QFile::link(node, link));
    WriteText(Ini(), "[ports]\nCOM5=" + QFile::encodeName(link) + "\n");
    devices = {{node, QString()}};
    TPortMap map = Map();
    map.Refresh();
    EXPECT_EQ(map.ComNumbers(), QList<int>{5});
    EXPECT_EQ(map.DevicePath(5), link);
}

TEST_F(PortMapTest, NumbersStopAtFifty)
{
    QByteArray text = "[ports]\n";
    for (int n = 1; n <= 50; ++n)
        text += "COM" + QByteArray::number(n) + "=/dev/user" + QByteArray::number(n) + '\n';
    text += "COM51=/dev/ignored\n";
    WriteText(Ini(), text);
    devices = {{QStringLiteral("/dev/ttyUSB0"), QString()}};
    TPortMap map = Map();
    map.Refresh();
    EXPECT_EQ(PortKeys(IniText()).size(), 51);
    EXPECT_FALSE(PortKeys(IniText()).values().contains("/dev/ttyUSB0"));
    EXPECT_EQ(map.DevicePath(51), QString());
    EXPECT_EQ(map.DevicePath(0), QString());
    EXPECT_EQ(map.ComNumbers().size(), 50);
}

TEST_F(PortMapTest, ANumberThatCannotBeStoredStillHoldsForThisRun)
{
    const QString ini = home.file(QStringLiteral("missing-dir/Tolvane.ini"));
    devices = {{QStringLiteral("/dev/ttyUSB0"), QString()}};
    TPortMap map(ini, [this] { return devices; });
    map.Refresh();
    EXPECT_EQ(map.DevicePath(1), QStringLiteral("/dev/ttyUSB0"));

    // Once the file can be written the number is stored.
    ASSERT_TRUE(QDir(home.dir()).mkdir(QStringLiteral("missing-dir")));
    map.Refresh();
    EXPECT_EQ(PortKeys(ReadFile(ini)).value("COM1"), "/dev/ttyUSB0");
}

TEST_F(PortMapTest, WithoutAFileNumbersLiveInMemory)
{
    devices = {{QStringLiteral("/dev/ttyUSB0"), QString()},
               {QStringLiteral("/dev/ttyUSB1"), QString()}};
    TPortMap map(QString(), [this] { return devices; });
    EXPECT_EQ(map.DevicePath(1), QString());
    map.Refresh();
    EXPECT_EQ(map.DevicePath(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(map.DevicePath(2), QStringLiteral("/dev/ttyUSB1"));
}

} // namespace
