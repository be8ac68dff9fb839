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
    // The ini file lives inside the fresh TempHome, so no test sees another's numbers; it is
    // absent until a test writes it.
    QString Ini() const { return home.file(QStringLiteral("Tolvane.ini")); }

    // ASSERT_TRUE in a void helper returns only from the helper: a failed open marks the test
    // failed, but the test body goes on running.
    void WriteText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    QByteArray IniText() const { return ReadFile(Ini()); }

    // A missing or unreadable file reads as an empty array, so PortKeys of it gives an empty map
    // rather than an error.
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
            // Only a header that is exactly "[ports]" after trimming turns collecting on, and any
            // other header such as "[comport1]" turns it off. The split is at the first '='. For
            // example, " COM2 = /dev/ttyUSB0 " gives the key "COM2" and the value "/dev/ttyUSB0",
            // and "COM3=" is kept as an empty value.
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
        // The lambda captures this and returns devices as it stands at each call, not as it stood
        // at construction, so the map must not outlive the fixture.
        return TPortMap(Ini(), [this] { return devices; });
    }

    TempHome home;
    QList<TSerialDevice> devices;
};

TEST_F(PortMapTest, NewDevicesTakeTheLowestFreeNumbersAndKeepThem)
{
    // COM1 already names /dev/ttyS9, which is also in the device list, and COM3 is present but
    // empty. The [comport1] section must survive the rewrite.
    WriteText(Ini(),
              "; the user's own\n[ports]\nCOM1=/dev/ttyS9\nCOM3=\n\n[comport1]\nBaud rate=9600\n");
    devices = {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB serial")},
               {QStringLiteral("/dev/ttyUSB1"), QString()},
               {QStringLiteral("/dev/ttyS9"), QStringLiteral("16550A")}};
    TPortMap map = Map();
    // Numbers are assigned as follows: ttyS9 keeps 1, ttyUSB0 takes 2, number 3 is skipped as held
    // back, and ttyUSB1 takes 4.
    map.Refresh();

    // 1 is the user's, 3 is held back by an empty key of the user's.
    EXPECT_EQ(map.DevicePath(1), QStringLiteral("/dev/ttyS9"));
    EXPECT_EQ(map.DevicePath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(map.DevicePath(3), QString());
    EXPECT_EQ(map.DevicePath(4), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(map.Description(2), QStringLiteral("USB serial"));
    EXPECT_EQ(map.Description(1), QStringLiteral("16550A"));
    // Number 3 is absent: it has a key but no device.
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
    // Two more refreshes with the same devices must leave the file byte for byte as it was.
    EXPECT_EQ(IniText(), text);

    // An unplugged device keeps its number; a newcomer takes the next free one.
    devices = {{QStringLiteral("/dev/ttyACM0"), QString()}};
    // ttyUSB0 and ttyUSB1 are gone, but numbers 1 to 4 stay taken, so ttyACM0 gets 5.
    later.Refresh();
    EXPECT_EQ(later.DevicePath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(later.DevicePath(5), QStringLiteral("/dev/ttyACM0"));
}

TEST_F(PortMapTest, AKeyNamingADeviceThroughALinkCountsAsNamingIt)
{
    const QString node = home.file(QStringLiteral("ttyNode"));
    const QString link = home.file(QStringLiteral("by-id-link"));
    WriteText(node, "");
    // The key names the link and the device list names the node. The map must give no new number
    // and must keep the user's spelling as the path.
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
    // Numbers 1 to 50 are all taken, so ttyUSB0 finds no number. COM51 stays in the file, but the
    // map ignores it, as it ignores 0.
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
    // The folder does not exist, so the write fails, yet the number still holds in memory. Once
    // the folder exists, the next Refresh stores it.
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
    // Nothing is mapped before the first Refresh.
    EXPECT_EQ(map.DevicePath(1), QString());
    map.Refresh();
    EXPECT_EQ(map.DevicePath(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(map.DevicePath(2), QStringLiteral("/dev/ttyUSB1"));
}

TEST_F(PortMapTest, ARemotePortIsAKeyOfTheUsersOwn)
{
    WriteText(
        Ini(),
        "[ports]\nCOM1=/dev/ttyS0\nCOM9=rfc2217://ts1.example:2001\nCOM10=RFC2217://[::1]:7000\n"
        "COM11=rfc2217://nohost\n");
    devices = {{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB serial")}};
    TPortMap map = Map();
    map.Refresh();
    // A new device skips the remote numbers and the key is never rewritten.
    EXPECT_EQ(map.DevicePath(2), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(PortKeys(IniText()).value("COM9"), "rfc2217://ts1.example:2001");
    // Remote numbers count as in use even with no device behind them, the malformed 11 included.
    EXPECT_EQ(map.ComNumbers(), (QList<int>{1, 2, 9, 10, 11}));

    EXPECT_FALSE(map.IsRemote(1));
    EXPECT_FALSE(map.IsRemote(2));
    EXPECT_FALSE(map.IsRemote(3));
    EXPECT_FALSE(map.RemoteAddress(1).has_value());
    EXPECT_TRUE(map.IsRemote(9));
    EXPECT_EQ(map.RemoteAddress(9), (TRemoteAddress{QStringLiteral("ts1.example"), 2001}));
    EXPECT_EQ(map.RemoteAddress(10), (TRemoteAddress{QStringLiteral("::1"), 7000}));
    // Remote but malformed: the open says what is wrong rather than treating it as a device.
    EXPECT_TRUE(map.IsRemote(11));
    EXPECT_FALSE(map.RemoteAddress(11).has_value());
    EXPECT_TRUE(map.Description(9).contains(QStringLiteral("ts1.example")));
}

TEST(PortMapRemoteTest, RemoteAddressesParseStrictly)
{
    struct TCase
    {
        const char *FText;
        const char *FHost; // nullptr: not an address
        quint16 FPort;
    };
    // The host must be non-empty and the port must be 1 to 65535 and numeric. Only a bare "/" may
    // follow the port. User info, a path and other schemes are refused.
    const TCase cases[] = {
        {"rfc2217://192.168.1.20:4001", "192.168.1.20", 4001},
        {"rfc2217://host:1", "host", 1},
        {"rfc2217://host:65535/", "host", 65535},
        {"rfc2217://[fe80::1]:23", "fe80::1", 23},
        {" rfc2217://host:23 ", nullptr, 0}, // values are trimmed by the map, not here
        {"rfc2217://host", nullptr, 0},
        {"rfc2217://host:0", nullptr, 0},
        {"rfc2217://host:65536", nullptr, 0},
        {"rfc2217://host:port", nullptr, 0},
        {"rfc2217://user@host:23", nullptr, 0},
        {"rfc2217://host:23/dev/ttyS0", nullptr, 0},
        {"rfc2217://:23", nullptr, 0},
        {"telnet://host:23", nullptr, 0},
        {"/dev/ttyUSB0", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.FText);
        const auto address = TPortMap::ParseRemote(QString::fromLatin1(c.FText));
        if (!c.FHost) {
            EXPECT_FALSE(address.has_value());
            continue;
        }
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->FHost, QString::fromLatin1(c.FHost));
        EXPECT_EQ(address->FPort, c.FPort);
    }
}

} // namespace
