// A COM number on a device server, chosen through "Remote port…" in the port menu: the serial
// side of the monitor works on it as on a local port. Against a real ser2net serving a pty.

#include "controls/StringGrid.h"
#include "controls/TerminalView.h"
#include "monitor/LineSettingPopups.h"
#include "monitor/ReceiveViews.h"
#include "ports/RemoteComPort.h"
#include "ports/StatusLightController.h"
#include "tests/monitor/MonitorFixture.h"
#include "tests/ports/Ser2netServer.h"
#include "tests/support/PtyPair.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTcpServer>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The termios of a device as another holder of it sees them.
std::optional<termios> Termios(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    termios tio{};
    const bool ok = ::tcgetattr(fd, &tio) == 0;
    ::close(fd);
    return ok ? std::optional<termios>(tio) : std::nullopt;
}

QAction *ItemStarting(const QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(caption))
            return action;
    }
    return nullptr;
}

class RemotePort : public MonitorFixture
{
protected:
    void TearDown() override
    {
        if (frame) {
            for (QMenu *menu : frame->findChildren<QMenu *>())
                menu->hide();
        }
    }

    // The port menu as a click on a line-setting label rebuilds it.
    QMenu *PortMenu()
    {
        QTest::mouseClick(Find<QLabel>(*frame, "labBaudRate"), Qt::LeftButton, {}, QPoint(3, 3));
        for (QMenu *menu : frame->findChildren<QMenu *>())
            menu->hide();
        return frame->LinePopups->popComNumber;
    }

    // Picks "Remote port…", answering the address dialog with `address`.
    void PickRemote(const std::optional<QString> &address)
    {
        frame->AskAddress = [address](QWidget *) { return address; };
        QAction *item = ItemStarting(PortMenu(), u"Remote port"_s);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(TLineSettingPopups::IsRemoteItem(item));
        item->trigger();
    }

    // The COM number the port map gives `url`, 0 if none.
    int NumberOf(const QString &url) const
    {
        for (int n = 1; n <= 50; ++n) {
            if (IniValue(u"ports"_s, u"COM"_s + QString::number(n)) == url)
                return n;
        }
        return 0;
    }

    std::unique_ptr<TfrmMonitor> frame;
};

TEST_F(RemotePort, MenuOpensAPortOnSer2netAndEveryMenuWorksOnIt)
{
    if (Ser2netServer::Program().isEmpty())
        GTEST_SKIP() << "ser2net is not installed";
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    Ser2netServer server(pty.deviceA());
    ASSERT_TRUE(server.IsRunning()) << "ser2net did not start";
    frame = MakeMonitor(0);

    PickRemote(u"127.0.0.1:%1"_s.arg(server.Port()));
    const int number = NumberOf(server.Url());
    ASSERT_NE(number, 0) << "stored in [ports]";
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), QString::number(number));
    auto *remote = qobject_cast<TRemoteComPort *>(frame->Link().portCom);
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(remote->Open()) << Find<QLabel>(*frame, "labPortNumber")->toolTip().toStdString();
    auto *label = Find<QLabel>(*frame, "labPortNumber");
    EXPECT_EQ(label->text(), QString::number(number));
    EXPECT_EQ(label->toolTip(), server.Url() + u"\nRFC 2217: the server controls the line"_s);
    // The lights, the terminal and the buttons are on it.
    EXPECT_EQ(frame->Link().apdLights->ComPort(), remote);
    EXPECT_EQ(Find<TAdTerminal>(*frame, "apdTerminal")->ComPort(), remote);
    EXPECT_TRUE(frame->Link().apdLights->Monitoring());
    EXPECT_TRUE(Find<QWidget>(*frame, "btnModemCmd")->isEnabled());
    // Listed as a port of its own next time.
    QAction *listed = ItemStarting(PortMenu(), u"COM%1"_s.arg(number));
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE(listed->isEnabled());
    EXPECT_EQ(listed->toolTip(), server.Url());
    listed->trigger();
    ASSERT_TRUE(frame->Link().portCom->Open());

    // The line settings from the menus reach the pty that ser2net holds.
    ItemStarting(frame->LinePopups->popBaudRate, u"9600"_s)->trigger();
    ItemStarting(frame->LinePopups->popStopBits, u"2 Stop bit"_s)->trigger();
    ItemStarting(frame->LinePopups->popParity, u"Even"_s)->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const std::optional<termios> tio = Termios(pty.deviceA());
    ASSERT_TRUE(tio.has_value());
    EXPECT_EQ(::cfgetospeed(&*tio), speed_t(B9600));
    EXPECT_NE(tio->c_cflag & CSTOPB, 0u);
    EXPECT_EQ(Find<QLabel>(*frame, "labBaudRate")->text(), u"9600"_s);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Baud rate"_s), u"9600"_s);

    // Bytes both ways, telnet's escape byte included.
    PtyPeer peer(pty.deviceB());
    ASSERT_TRUE(peer.isOpen());
    SetText(*frame, u"~41~ff~42"_s);
    Find<QAction>(*frame, "actSendData")->trigger();
    EXPECT_EQ(peer.read(3).toHex(), QByteArray("\x41\xff\x42").toHex());
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    ASSERT_TRUE(peer.write(QByteArray("Z\xff\x00", 3)));
    ASSERT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 4; }));
    auto *grid = Find<TStringGrid>(*frame, "grdSnap");
    EXPECT_EQ(grid->Cell(1, 2), u"Z"_s);
    EXPECT_EQ(grid->Cell(2, 2), u"(ff)"_s);
    EXPECT_EQ(grid->Cell(3, 2), u"(00)"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Without a server: a cancelled or malformed address stores nothing; a server that is not there
// leaves "X" with the reason; a local port chosen next is a local port again.
TEST_F(RemotePort, AddressesThatGiveNoPortAndTheWayBackToALocalPort)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    WriteIni("[ports]\nCOM7=" + pty.deviceA().toUtf8() + "\n");
    frame = MakeMonitor(0);

    PickRemote(std::nullopt);
    EXPECT_FALSE(ReadFile(u"Tolvane.ini"_s).contains("rfc2217")) << "cancelled";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    PickRemote(u"no port here"_s);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.value(0).contains(u"no port here"_s)) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(ReadFile(u"Tolvane.ini"_s).contains("rfc2217")) << "malformed";
    errors.clear();

    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString server = u"127.0.0.1:%1"_s.arg(probe.serverPort());
    const QString url = u"rfc2217://"_s + server;
    probe.close();
    PickRemote(server);
    const int number = NumberOf(url);
    ASSERT_NE(number, 0);
    EXPECT_NE(number, 7);
    EXPECT_FALSE(frame->Link().portCom->Open());
    auto *label = Find<QLabel>(*frame, "labPortNumber");
    EXPECT_EQ(label->text(), u"X"_s);
    EXPECT_TRUE(label->toolTip().contains(server + u": Connection refused"_s))
        << label->toolTip().toStdString();

    ItemStarting(PortMenu(), u"COM7"_s)->trigger();
    ASSERT_TRUE(frame->Link().portCom->Open());
    EXPECT_EQ(qobject_cast<TRemoteComPort *>(frame->Link().portCom), nullptr);
    EXPECT_EQ(Find<TAdTerminal>(*frame, "apdTerminal")->ComPort(), frame->Link().portCom);
    EXPECT_EQ(frame->Link().apdLights->ComPort(), frame->Link().portCom);
    EXPECT_EQ(label->text(), u"7"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
