#include "monitor/MonitorLink.h"

#include "ports/SerialPort.h"
#include "ports/WinsockPort.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempHome.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Byte i of the flood; 251 is prime, so a lost or repeated stretch of any length that is not a
// multiple of it breaks the sequence.
char FloodByte(qint64 i)
{
    return char(i % 251);
}

// A settings file in a program directory of its own, naming one end of a pty pair COM7; the
// test holds the other end.
class MonitorLinkFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isReady());
        QFile file(IniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[ports]\nCOM7=" + pty.deviceA().toUtf8() + "\n");
    }

    QString IniFile() const { return home.file(u"Tolvane.ini"_s); }
    std::unique_ptr<TMonitorLink> MakeLink(const QString &section = u"comport0"_s)
    {
        return std::make_unique<TMonitorLink>(section, IniFile());
    }

    TempHome home;
    PtyPair pty;
};

using MonitorLink = MonitorLinkFixture;

TEST_F(MonitorLink, SerialPortOpensDeliversAndCloses)
{
    auto link = MakeLink();
    QSignalSpy states(link.get(), &TMonitorLink::PortStateChanged);
    QSignalSpy shown(link.get(), &TMonitorLink::PortNumberShown);
    link->SetPortNumber(7);
    ASSERT_TRUE(link->portCom->Open());
    EXPECT_TRUE(link->Connected());
    EXPECT_EQ(link->ActivePort(), link->portCom);
    EXPECT_FALSE(states.isEmpty());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().at(0).toString(), u"7"_s);

    QByteArray received;
    QObject::connect(link.get(), &TMonitorLink::DataReady, link.get(),
                     [&](const QByteArray &data) { received += data; });
    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.isOpen());
    ASSERT_TRUE(peer.write("hello\x00\xff"_ba));
    ASSERT_TRUE(WaitFor([&] { return received.size() >= 7; }));
    EXPECT_EQ(received, "hello\x00\xff"_ba);
    EXPECT_EQ(link->ReceivedBytes(), 7);
    EXPECT_EQ(link->ReceivePending(), 0);

    link->ClosePort();
    EXPECT_FALSE(link->portCom->Open());
    EXPECT_FALSE(link->Connected());
    EXPECT_EQ(link->PortNumber(), 7) << "closing keeps the number for Open";
    link->ReopenPort();
    EXPECT_TRUE(link->portCom->Open());
}

TEST_F(MonitorLink, PortThatWillNotOpenIsDroppedWithItsReason)
{
    auto link = MakeLink();
    QSignalSpy shown(link.get(), &TMonitorLink::PortNumberShown);
    link->SetPortNumber(9); // not in the map
    EXPECT_FALSE(link->portCom->Open());
    EXPECT_EQ(link->PortNumber(), 0);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().at(0).toString(), u"X"_s);
    EXPECT_FALSE(shown.last().at(1).toString().isEmpty());
    EXPECT_EQ(link->ReadSetting(u"Port num"_s, -1), 0);
}

TEST_F(MonitorLink, WaitingBytesAreGatheredAndFlushedInOrder)
{
    auto link = MakeLink();
    link->SetPortNumber(7);
    ASSERT_TRUE(link->portCom->Open());
    QList<QByteArray> chunks;
    QObject::connect(link.get(), &TMonitorLink::DataReady, link.get(),
                     [&](const QByteArray &data) { chunks.append(data); });
    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.write("abc"_ba));
    ASSERT_TRUE(WaitFor([&] { return link->ReceivedBytes() == 3; }));
    // Taken from the port, not yet shown: a flush shows it now, once.
    if (chunks.isEmpty()) {
        EXPECT_EQ(link->ReceivePending(), 3);
        link->FlushReceived();
    }
    EXPECT_EQ(chunks, QList<QByteArray>{"abc"_ba});
    link->FlushReceived();
    EXPECT_EQ(chunks.size(), 1);

    // Cleared right as they are taken from the port, before their gathering time is up.
    QObject::connect(link->portCom, &TApdCustomComPort::TriggerAvail, link.get(),
                     [&] { link->ClearReceived(); });
    ASSERT_TRUE(peer.write("def"_ba));
    ASSERT_TRUE(WaitFor([&] { return link->ReceivedBytes() == 6; }));
    EXPECT_EQ(link->ReceivePending(), 0);
    QTest::qWait(3 * TMonitorLink::ReceiveGatherMs);
    EXPECT_EQ(chunks.size(), 1) << "cleared bytes are never shown";
}

// A peer floods faster than the views take the bytes: the oldest waiting bytes are left out
// as the plan shapes them, and every byte is either shown or counted as skipped, in order.
TEST(MonitorLinkTcp, FloodIsSkippedAsPlannedAndEveryByteAccountedFor)
{
    TMonitorLink link(u"comport0"_s);
    link.SetSerialMode(false);
    link.portSock->SetWsMode(TWsMode::wsServer);
    link.portSock->SetWsPort(0);
    link.portSock->SetOpen(true);
    ASSERT_TRUE(link.portSock->Open());
    EXPECT_EQ(link.ActivePort(), link.portSock);

    QList<qsizetype> excesses;
    link.PlanSkip = [&](qsizetype excess) {
        excesses.append(excess);
        return TMonitorLink::TSkipPlan{excess - excess % 16, 10};
    };
    qint64 next = 0; // index of the next byte expected
    bool inOrder = true;
    qint64 skipped = 0;
    QObject::connect(
        &link, &TMonitorLink::Skipped, &link, [&](qint64 bytes, const QByteArray &head) {
            inOrder = inOrder && bytes % 16 == 0 && head.size() == 10 && head[0] == FloodByte(next);
            next += bytes;
            skipped += bytes;
        });
    QObject::connect(&link, &TMonitorLink::DataReady, &link, [&](const QByteArray &data) {
        for (const char c : data)
            inOrder = inOrder && c == FloodByte(next++);
        QThread::msleep(20); // a slow view
    });

    constexpr qint64 Total = 6 * 1024 * 1024;
    QByteArray flood(Total, Qt::Uninitialized);
    for (qint64 i = 0; i < Total; ++i)
        flood[i] = FloodByte(i);
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, link.portSock->ListenPort());
    ASSERT_TRUE(WaitFor([&] { return link.portSock->PeerConnected(); }));
    peer.write(flood);

    ASSERT_TRUE(WaitFor([&] { return link.ReceivedBytes() == Total; }, 60000))
        << link.ReceivedBytes();
    link.FlushReceived();
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(excesses.isEmpty());
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(link.ReceiveSkippedBytes(), skipped);
    EXPECT_EQ(next, Total);
    EXPECT_EQ(link.ReceivePending(), 0);
}

TEST(MonitorLinkTcp, PlanThatLeavesNothingOutSkipsNothing)
{
    TMonitorLink link(u"comport0"_s);
    link.SetSerialMode(false);
    link.portSock->SetWsMode(TWsMode::wsServer);
    link.portSock->SetWsPort(0);
    link.portSock->SetOpen(true);
    link.PlanSkip = [](qsizetype) { return TMonitorLink::TSkipPlan{0, 0}; };
    QSignalSpy skips(&link, &TMonitorLink::Skipped);
    qint64 shown = 0;
    QObject::connect(&link, &TMonitorLink::DataReady, &link, [&](const QByteArray &data) {
        shown += data.size();
        QThread::msleep(20);
    });
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, link.portSock->ListenPort());
    ASSERT_TRUE(WaitFor([&] { return link.portSock->PeerConnected(); }));
    peer.write(QByteArray(2 * 1024 * 1024, 'x'));
    ASSERT_TRUE(WaitFor([&] { return link.ReceivedBytes() == 2 * 1024 * 1024; }, 60000));
    link.FlushReceived();
    EXPECT_TRUE(skips.isEmpty());
    EXPECT_EQ(link.ReceiveSkippedBytes(), 0);
    EXPECT_EQ(shown, 2 * 1024 * 1024);
}

TEST(MonitorLinkTcp, KeysGoToTheActivePortOnlyWhileItIsOpen)
{
    TMonitorLink link(u"comport1"_s);
    // Serial mode with the serial port closed: nothing to send to, and no complaint.
    EXPECT_TRUE(link.SendKeyBytes("a"_ba));

    link.SetSerialMode(false);
    link.portSock->SetWsMode(TWsMode::wsServer);
    link.portSock->SetWsPort(0);
    link.portSock->SetOpen(true);
    QTcpSocket peer;
    QByteArray peerReceived;
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { peerReceived += peer.readAll(); });
    peer.connectToHost(QHostAddress::LocalHost, link.portSock->ListenPort());
    ASSERT_TRUE(WaitFor([&] { return link.portSock->PeerConnected(); }));
    EXPECT_TRUE(link.SendKeyBytes("hi\r"_ba));
    // A lone CR is padded with NUL on the telnet wire.
    ASSERT_TRUE(WaitFor([&] { return peerReceived.size() >= 4; }));
    EXPECT_EQ(peerReceived, "hi\r\0"_ba);

    link.Shutdown([](const std::exception &) {});
    EXPECT_FALSE(link.portSock->Open());
    EXPECT_TRUE(link.IsShutDown());
    EXPECT_TRUE(link.SendKeyBytes("x"_ba));
}

TEST_F(MonitorLink, LineSettingsAreStoredInTheSectionAndReadBack)
{
    {
        auto link = MakeLink(u"comport1"_s);
        link->SetPortNumber(7);
        link->SetBaudRate(9600);
        link->SetDataBits(7);
        link->SetParity(2);
        link->SetStopBits(5);
    }
    QFile file(IniFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[comport1]")) << text.constData();

    auto link = MakeLink(u"comport1"_s);
    QList<std::pair<QString, int>> shown;
    QObject::connect(link.get(), &TMonitorLink::LineSettingShown, link.get(),
                     [&](const QString &key, int value) {
                         shown.append({key, value});
                     });
    QStringList failures;
    link->LoadLineSettings(
        [&](const std::exception &e) { failures.append(QString::fromUtf8(e.what())); });
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_EQ(link->PortNumber(), 7);
    EXPECT_TRUE(link->portCom->Open());
    EXPECT_EQ(link->portCom->Baud(), 9600);
    EXPECT_EQ(link->portCom->DataBits(), 7);
    EXPECT_EQ(link->portCom->Parity(), TParity::pEven);
    EXPECT_EQ(link->portCom->StopBits(), 5);
    EXPECT_EQ(link->portSock->WsPort(), 23);
    const QList<std::pair<QString, int>> expected = {
        {u"Baud rate"_s, 9600}, {u"Data bits"_s, 7}, {u"Parity"_s, 2}, {u"Stop bits"_s, 5}};
    EXPECT_EQ(shown, expected);

    // Another monitor's section keeps its defaults.
    auto other = MakeLink(u"comport0"_s);
    other->LoadLineSettings([](const std::exception &) {});
    EXPECT_EQ(other->PortNumber(), 0);
    EXPECT_EQ(other->portCom->Baud(), 115200);
    EXPECT_EQ(other->portCom->DataBits(), 8);
}

TEST_F(MonitorLink, ProbeListsPortsThatOpenAndLeavesNoneChosen)
{
    auto link = MakeLink();
    link->SetPortNumber(7);
    ASSERT_TRUE(link->portCom->Open());
    link->ProbePorts();
    EXPECT_FALSE(link->portCom->Open()) << "the chosen port is closed first";

    QSignalSpy states(link.get(), &TMonitorLink::PortStateChanged);
    const TMonitorLink::TProbe probe = link->ProbePorts();
    // Other numbers may map to devices of the machine.
    EXPECT_TRUE(probe.FOpened.contains(7));
    EXPECT_FALSE(probe.FDevices.value(7).isEmpty());
    EXPECT_FALSE(probe.FWriteFailure);
    EXPECT_FALSE(link->portCom->Open());
    EXPECT_EQ(link->portCom->ComNumber(), 0);
    EXPECT_EQ(link->PortNumber(), 0);
    EXPECT_EQ(link->ReadSetting(u"Port num"_s, -1), 0);
    EXPECT_EQ(states.size(), 1) << "the probe opens and closes ports unseen";
}

} // namespace
