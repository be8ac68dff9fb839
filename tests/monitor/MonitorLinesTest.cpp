// Serial line settings and connection control of a monitor frame, with real ports: pty pairs
// named in the settings file for serial, loopback TCP between two monitors.

#include "app/GetIpAddress.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/StringGrid.h"
#include "controls/TerminalView.h"
#include "monitor/LineSettingPopups.h"
#include "monitor/ReceiveViews.h"
#include "ports/SerialPort.h"
#include "ports/StatusLightController.h"
#include "ports/WinsockPort.h"
#include "tests/monitor/MonitorFixture.h"
#include "tests/support/PtyPair.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// One menu action as the tests compare it: its caption ("-" for a separator), its tag and its
// check mark.
struct Item
{
    QString caption;
    int tag;
    bool checked;
};

// Collects the actions in menu order; separators get "-" as their caption, so they can be compared
// too.
QList<Item> Items(const QMenu *menu)
{
    QList<Item> items;
    for (const QAction *action : menu->actions())
        items.append({action->isSeparator() ? u"-"_s : action->text(),
                      TLineSettingPopups::Tag(action), action->isChecked()});
    return items;
}

QStringList Captions(const QMenu *menu)
{
    QStringList captions;
    for (const Item &item : Items(menu))
        captions.append(item.caption);
    return captions;
}

// The match is exact, mnemonic ampersands included; it returns null when nothing matches, and
// callers that trigger the result directly rely on the caption being there.
QAction *ItemCalled(const QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// A TCP port on the loopback that nothing listens on right now.
quint16 FreeTcpPort()
{
    // The probe closes when the function returns, which frees the port again; 0 means listening
    // failed, and callers check for that.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

void HideMenus(TfrmMonitor &frame)
{
    for (QMenu *menu : frame.findChildren<QMenu *>())
        menu->hide();
}

} // namespace

using LineMenus = MonitorFixture;

TEST_F(LineMenus, ItemsAndTagsAsDesigned)
{
    // A frame of tag 0, whose settings are read and written in section comport0.
    auto frame = MakeMonitor(0);
    const TLineSettingPopups &pop = *frame->LinePopups;

    QStringList ports;
    for (int n = 1; n <= 9; ++n)
        ports.append(u"COM &"_s + QString::number(n));
    // The designed port menu: twelve numbered ports, each with its own mnemonic, then a separator
    // and "COM close".
    ports << u"COM 1&0"_s << u"CO&M 11"_s << u"C&OM 12"_s << u"-"_s << u"COM close"_s;
    EXPECT_EQ(Captions(pop.popComNumber), ports);
    const QList<Item> comItems = Items(pop.popComNumber);
    // The twelve port items are tagged with their port numbers, from 1 to 12.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(comItems[i].tag, i + 1);
    // The closing item carries tag 0, the same value that is stored when no port is chosen.
    EXPECT_EQ(comItems.last().tag, 0);

    EXPECT_EQ(Captions(pop.popBaudRate),
              QStringList({u"150"_s, u"300"_s, u"600"_s, u"1200"_s, u"2400"_s, u"4800"_s, u"9600"_s,
                           u"19200"_s, u"38400"_s, u"57600"_s, u"115200"_s}));

    // The tags are what is stored in the settings file; 1.5 stop bits is tagged 5, not 1.5.
    const struct
    {
        QMenu *menu;
        QList<std::pair<QString, int>> items;
    } tagged[] = {
        {pop.popDataBits, {{u"5 Bit"_s, 5}, {u"6 Bit"_s, 6}, {u"7 Bit"_s, 7}, {u"8 Bit"_s, 8}}},
        {pop.popParity,
         {{u"None"_s, 0}, {u"Odd"_s, 1}, {u"Even"_s, 2}, {u"Mark"_s, 3}, {u"Space"_s, 4}}},
        {pop.popStopBits, {{u"1 Stop bit"_s, 1}, {u"2 Stop bit"_s, 2}, {u"1.5 Stop bit"_s, 5}}},
    };
    for (const auto &t : tagged) {
        QList<std::pair<QString, int>> got;
        for (const Item &item : Items(t.menu))
            got.append({item.caption, item.tag});
        EXPECT_EQ(got, t.items) << t.menu->objectName().toStdString();
    }

    // Among the line-setting menus only "1 Stop bit" has a mark, and keeps it whatever is picked.
    for (QMenu *menu :
         {pop.popComNumber, pop.popBaudRate, pop.popDataBits, pop.popParity, pop.popStopBits}) {
        for (const Item &item : Items(menu))
            EXPECT_EQ(item.checked, item.caption == u"1 Stop bit"_s) << item.caption.toStdString();
    }
    // Picking "2 Stop bit" after "1 Stop bit" moves the label to 2, yet the check mark stays where
    // it was.
    for (const char16_t *pick : {u"1 Stop bit", u"2 Stop bit"})
        ItemCalled(pop.popStopBits, QString::fromUtf16(pick))->trigger();
    EXPECT_TRUE(ItemCalled(pop.popStopBits, u"1 Stop bit"_s)->isChecked());
    EXPECT_EQ(Find<QLabel>(*frame, "labStopBits")->text(), u"2"_s);
}

// Values picked without a port: shown and stored as given.
TEST_F(LineMenus, PickedValuesAreShownAndStored)
{
    // Tag 1 makes the frame read and write section comport1, which the `IniValue` checks below
    // use.
    auto frame = MakeMonitor(1);
    const TLineSettingPopups &pop = *frame->LinePopups;
    const struct
    {
        QMenu *menu;
        const char16_t *item;
        QLabel *label;
        const char16_t *shown;
        const char16_t *key;
        const char16_t *stored;
    } cases[] = {
        {pop.popBaudRate, u"9600", Find<QLabel>(*frame, "labBaudRate"), u"9600", u"Baud rate",
         u"9600"},
        {pop.popBaudRate, u"115200", Find<QLabel>(*frame, "labBaudRate"), u"115200", u"Baud rate",
         u"115200"},
        {pop.popStopBits, u"1.5 Stop bit", Find<QLabel>(*frame, "labStopBits"), u"1.5",
         u"Stop bits", u"5"},
        {pop.popParity, u"Space", Find<QLabel>(*frame, "labParities"), u"space", u"Parity", u"4"},
        {pop.popDataBits, u"7 Bit", Find<QLabel>(*frame, "labDataBits"), u"7", u"Data bits", u"7"},
    };
    // Each pick must both change the label and store the item's tag; for example, "Space" shows
    // "space" and stores 4.
    for (const auto &c : cases) {
        ItemCalled(c.menu, QString::fromUtf16(c.item))->trigger();
        EXPECT_EQ(c.label->text(), QString::fromUtf16(c.shown));
        EXPECT_EQ(IniValue(u"comport1"_s, QString::fromUtf16(c.key)), QString::fromUtf16(c.stored));
    }
    // The port object takes the stop-bit tag 5 even though no port was open.
    EXPECT_EQ(frame->Link().portCom->StopBits(), 5);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(LineMenus, BaudRateIsPickedWithTheLeftButtonOnly)
{
    auto frame = MakeMonitor(0);
    QMenu *menu = frame->LinePopups->popBaudRate;
    // The menu is popped up by hand, so the test clicks on its items without going through a
    // label.
    menu->popup(frame->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QPoint at = menu->actionGeometry(ItemCalled(menu, u"300"_s)).center();

    // A right click on "300" picks nothing: the label keeps 115200 and the menu stays open.
    QTest::mouseClick(menu, Qt::RightButton, {}, at);
    EXPECT_EQ(Find<QLabel>(*frame, "labBaudRate")->text(), u"115200"_s);
    EXPECT_TRUE(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    EXPECT_EQ(Find<QLabel>(*frame, "labBaudRate")->text(), u"300"_s);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Baud rate"_s), u"300"_s);

    // The other menus take either button.
    QMenu *parity = frame->LinePopups->popParity;
    parity->popup(frame->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parity));
    // On the parity menu a right click does pick: "Odd" shows as "odd".
    QTest::mouseClick(parity, Qt::RightButton, {},
                      parity->actionGeometry(ItemCalled(parity, u"Odd"_s)).center());
    EXPECT_EQ(Find<QLabel>(*frame, "labParities")->text(), u"odd"_s);
}

TEST_F(LineMenus, UnknownStoredParityIsWrittenBackAndChangesNothing)
{
    // A parity of 7 is not among the tags 0 to 4, so the label is left blank and the port keeps no
    // parity.
    WriteIni("[comport0]\nParity=7\n");
    auto frame = MakeMonitor(0);
    EXPECT_EQ(Find<QLabel>(*frame, "labParities")->text(), QString());
    EXPECT_EQ(frame->Link().portCom->Parity(), TParity::pNone);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Parity"_s), u"7"_s);
    // The unknown value is written back unchanged, and the other line keys follow it in the order
    // the frame writes them.
    EXPECT_EQ(
        SectionKeys(u"comport0"_s),
        QStringList({u"Parity"_s, u"Port num"_s, u"Baud rate"_s, u"Data bits"_s, u"Stop bits"_s}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A settings file that refuses the write of "Port num" is reported, and the menu comes up all the
// same, so that a port can still be chosen.
TEST_F(LineMenus, LabelMenuComesUpWhenTheSettingsFileRefusesWrites)
{
    auto frame = MakeMonitor(0);
    // Replacing the settings file with a directory of the same name makes every write of the
    // settings fail.
    ASSERT_TRUE(QFile::remove(home.file(u"Tolvane.ini"_s)));
    ASSERT_TRUE(QDir(home.dir()).mkdir(u"Tolvane.ini"_s));
    QTest::mouseClick(Find<QLabel>(*frame, "labBaudRate"), Qt::LeftButton, {}, QPoint(3, 3));
    // A label click stores the port number first, so exactly one error is expected, and it names
    // the settings file.
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(u"Tolvane.ini"_s)) << errors[0].toStdString();
    EXPECT_TRUE(frame->LinePopups->popBaudRate->isVisible());
    // The port menu was still rebuilt, ending in the item "Close Port".
    EXPECT_EQ(Captions(frame->LinePopups->popComNumber).last(), u"Close Port"_s);
    HideMenus(*frame);
}

// Monitor A on COM7, one end of a pty pair; COM8 is a second pair, COM9 names no device.
class SerialLines : public MonitorFixture
{
protected:
    // COM7 and COM8 name the A ends of two pty pairs, COM9 names a path with no device behind it,
    // and the frame starts on COM7.
    void SetUp() override
    {
        ASSERT_TRUE(pty.isReady());
        ASSERT_TRUE(spare.isReady());
        WriteIni("[ports]\nCOM7=" + pty.deviceA().toUtf8() + "\nCOM8=" + spare.deviceA().toUtf8()
                 + "\nCOM9=/dev/tolvane-no-such-device\n[comport0]\nPort num=7\n");
        frame = MakeMonitor(0);
        peer = std::make_unique<PtyPeer>(pty.deviceB());
        ASSERT_TRUE(peer->isOpen());
        // The label's tooltip carries the reason when the port did not open.
        ASSERT_TRUE(frame->Link().portCom->Open())
            << Find<QLabel>(*frame, "labPortNumber")->toolTip().toStdString();
    }

    void TearDown() override
    {
        // `frame` is null when `SetUp` stopped at an assertion before building it.
        if (frame)
            HideMenus(*frame);
    }

    // Serial state as the buttons and lights show it.
    void ExpectOpen(bool open)
    {
        // Port state, the open button, the modem button and the status lights must all agree with
        // the expected state.
        EXPECT_EQ(frame->Link().portCom->Open(), open);
        EXPECT_EQ(Find<TkvGradiSpeedButton>(*frame, "btnOpen")->Down(), open);
        EXPECT_EQ(Find<TkvGradiButton>(*frame, "btnModemCmd")->isEnabled(), open);
        EXPECT_EQ(frame->Link().apdLights->Monitoring(), open);
    }

    PtyPair pty;
    PtyPair spare;
    std::unique_ptr<TfrmMonitor> frame;
    std::unique_ptr<PtyPeer> peer;
};

TEST_F(SerialLines, OpenButtonClosesAndReopensTheSamePort)
{
    ExpectOpen(true);
    EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->toolTip(), pty.deviceA());

    // Closing with the open button keeps the port number: the label still shows 7, the button
    // stays enabled, and 7 stays stored.
    QTest::mouseClick(Find<TkvGradiSpeedButton>(*frame, "btnOpen"), Qt::LeftButton);
    ExpectOpen(false);
    EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"7"_s);
    EXPECT_TRUE(Find<TkvGradiSpeedButton>(*frame, "btnOpen")->isEnabled());
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"7"_s);

    QTest::mouseClick(Find<TkvGradiSpeedButton>(*frame, "btnOpen"), Qt::LeftButton);
    ExpectOpen(true);
    EXPECT_EQ(frame->Link().portCom->ComNumber(), 7);
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    ASSERT_TRUE(peer->write("hi"));
    // Two received bytes move the next grid column from 1 to 3, proving that the reopened port
    // receives data.
    EXPECT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 3; }));
}

TEST_F(SerialLines, LeftClickOnAnyLabelClosesThePortAndShowsItsMenu)
{
    const struct
    {
        QLabel *label;
        QMenu *menu;
    } cases[] = {{Find<QLabel>(*frame, "labBaudRate"), frame->LinePopups->popBaudRate},
                 {Find<QLabel>(*frame, "Label6"), frame->LinePopups->popParity},
                 {Find<QLabel>(*frame, "labPortNumber"), frame->LinePopups->popComNumber},
                 {Find<QLabel>(*frame, "Label8"), frame->LinePopups->popStopBits}};
    for (const auto &c : cases) {
        // The designed port menu has 14 actions and captions such as "COM &7"; after a rebuild the
        // captions read "COM7", so either form selects COM7 again.
        ItemCalled(frame->LinePopups->popComNumber,
                   frame->LinePopups->popComNumber->actions().size() == 14 ? u"COM &7"_s
                                                                           : u"COM7"_s)
            ->trigger();
        ASSERT_TRUE(frame->Link().portCom->Open());
        EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"7"_s);

        // A left press and release on any line label closes the port before showing that label's
        // menu.
        QTest::mousePress(c.label, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(c.label, Qt::LeftButton, {}, QPoint(3, 3));
        ExpectOpen(false);
        EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"X"_s);
        EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnOpen")->isEnabled());
        // No port is remembered any more: the label shows X, 0 is stored and the open button is
        // greyed.
        EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"0"_s);
        EXPECT_TRUE(c.menu->isVisible()) << c.label->objectName().toStdString();

        // The rebuilt port menu: the pty pairs with their devices beside them, then "Close Port".
        QMenu *ports = frame->LinePopups->popComNumber;
        const QStringList captions = Captions(ports);
        // There are at least COM7 and COM8, then the separator and "Close Port".
        ASSERT_GE(captions.size(), 4);
        EXPECT_TRUE(captions.contains(u"COM7"_s));
        EXPECT_TRUE(captions.contains(u"COM8"_s));
        // COM9 is left out of the rebuilt menu because its path names no device.
        EXPECT_FALSE(captions.contains(u"COM9"_s));
        EXPECT_EQ(captions.mid(captions.size() - 2), QStringList({u"-"_s, u"Close Port"_s}));
        EXPECT_EQ(TLineSettingPopups::Tag(ports->actions().last()), 0);
        EXPECT_EQ(ItemCalled(ports, u"COM7"_s)->toolTip(), pty.deviceA());
        // Rebuilt items keep the port number as their tag, and each tooltip gives the device path
        // behind the item.
        EXPECT_EQ(TLineSettingPopups::Tag(ItemCalled(ports, u"COM8"_s)), 8);
        HideMenus(*frame);
    }

    // The port stays closed until a number is picked again; "Close Port" stores none.
    ItemCalled(frame->LinePopups->popComNumber, u"COM8"_s)->trigger();
    ExpectOpen(true);
    EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"8"_s);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"8"_s);
    // "Close Port" closes the port and stores 0, just as a label click does.
    ItemCalled(frame->LinePopups->popComNumber, u"Close Port"_s)->trigger();
    ExpectOpen(false);
    EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"X"_s);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"0"_s);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(SerialLines, RightClickShowsTheLabelsMenuWithoutRebuild)
{
    const QPoint at(3, 3);
    // A context-menu event sent straight to the label shows the data-bits menu without closing the
    // port.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at,
                            Find<QLabel>(*frame, "labDataBits")->mapToGlobal(at));
    QApplication::sendEvent(Find<QLabel>(*frame, "labDataBits"), &event);
    EXPECT_TRUE(frame->LinePopups->popDataBits->isVisible());
    ExpectOpen(true);
    // The port menu was not rebuilt, so its first caption is still the designed "COM &1".
    EXPECT_EQ(Captions(frame->LinePopups->popComNumber).first(), u"COM &1"_s);

    // A right press is no left press.
    QTest::mousePress(Find<QLabel>(*frame, "Label4"), Qt::RightButton, {}, at);
    QTest::mouseRelease(Find<QLabel>(*frame, "Label4"), Qt::RightButton, {}, at);
    ExpectOpen(true);
}

TEST_F(SerialLines, PortHeldByTheOtherMonitorIsLeftOut)
{
    // A second frame with tag 1 opens its own port menu; the rebuild must not offer COM7, which
    // frame A holds.
    auto right = MakeMonitor(1);
    QTest::mouseClick(Find<QLabel>(*right, "labPortNumber"), Qt::LeftButton, {}, QPoint(3, 3));
    const QStringList captions = Captions(right->LinePopups->popComNumber);
    EXPECT_FALSE(captions.contains(u"COM7"_s)) << captions.join(u' ').toStdString();
    EXPECT_TRUE(captions.contains(u"COM8"_s)) << captions.join(u' ').toStdString();
    HideMenus(*right);
    // The probe leaves Monitor A's port as it was.
    ExpectOpen(true);
    ASSERT_TRUE(peer->write("x"));
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    EXPECT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 2; }));
}

TEST_F(SerialLines, PortThatFailsToOpenShowsXWithTheReason)
{
    // The designed caption is used, since this menu was never rebuilt.
    ItemCalled(frame->LinePopups->popComNumber, u"COM &9"_s)->trigger();
    ExpectOpen(false);
    EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"X"_s);
    // The failure does not raise an error; its reason, naming the device path, goes to the label's
    // tooltip instead.
    EXPECT_TRUE(
        Find<QLabel>(*frame, "labPortNumber")->toolTip().contains(u"/dev/tolvane-no-such-device"_s))
        << Find<QLabel>(*frame, "labPortNumber")->toolTip().toStdString();
    // A port that failed to open is not remembered: 0 is stored, just as after "Close Port".
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"0"_s);
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnOpen")->isEnabled());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(SerialLines, StopBitsOneAndAHalfOnTheOpenPort)
{
    // Setting 1.5 stop bits on an open port shows "1.5", stores tag 5 and keeps the port open.
    ItemCalled(frame->LinePopups->popStopBits, u"1.5 Stop bit"_s)->trigger();
    EXPECT_EQ(Find<QLabel>(*frame, "labStopBits")->text(), u"1.5"_s);
    EXPECT_EQ(frame->Link().portCom->StopBits(), 5);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Stop bits"_s), u"5"_s);
    ExpectOpen(true);
}

TEST_F(SerialLines, WinSockModeLeavesTheSerialPortReceiving)
{
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    // The TCP mode greys the serial controls and moves the lights and the terminal to the socket
    // port, but the serial port itself stays open.
    Find<QRadioButton>(*frame, "radWinSock")->click();
    EXPECT_TRUE(frame->Link().portCom->Open());
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnOpen")->isEnabled());
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnOpen")->Down());
    EXPECT_FALSE(Find<TkvGradiButton>(*frame, "btnModemCmd")->isEnabled());
    EXPECT_FALSE(frame->Link().apdLights->Monitoring());
    EXPECT_EQ(frame->Link().apdLights->ComPort(), frame->Link().portSock);
    EXPECT_EQ(Find<TAdTerminal>(*frame, "apdTerminal")->ComPort(), frame->Link().portSock);
    EXPECT_TRUE(Find<QWidget>(*frame, "pnlComState")->isHidden());
    EXPECT_EQ(Find<QLabel>(*frame, "labSockMessage")->text(), QString());
    EXPECT_TRUE(Find<TkvGradiButton>(*frame, "btnConnectToServer")->isEnabled());

    ASSERT_TRUE(peer->write("abc"));
    // The serial port still receives in TCP mode: three bytes bring the next column to 4.
    EXPECT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 4; }));

    // Back in serial mode, the open state, the state panel, the lights and the terminal all return
    // to the serial port.
    Find<QRadioButton>(*frame, "radComPort")->click();
    ExpectOpen(true);
    EXPECT_FALSE(Find<QWidget>(*frame, "pnlComState")->isHidden());
    EXPECT_EQ(frame->Link().apdLights->ComPort(), frame->Link().portCom);
    EXPECT_EQ(Find<TAdTerminal>(*frame, "apdTerminal")->ComPort(), frame->Link().portCom);
}

// Monitor A listens on the "Tcp port" of its section; Monitor B connects to it by address.
class TcpLines : public MonitorFixture
{
protected:
    void SetUp() override
    {
        // Only section comport0 gets the free port, so monitor A uses it and monitor B keeps 23,
        // as the checks below expect.
        port = FreeTcpPort();
        ASSERT_NE(port, 0);
        WriteIni("[comport0]\nTcp port=" + QByteArray::number(port) + "\n");
        a = MakeMonitor(0);
        b = MakeMonitor(1);
        EXPECT_EQ(a->Link().portSock->WsPort(), port);
        EXPECT_EQ(b->Link().portSock->WsPort(), 23);
    }

    void StartServer()
    {
        Find<QRadioButton>(*a, "radWinSock")->click();
        // Right after switching to TCP the message is still empty; server mode is then ticked and
        // must open a listening port.
        EXPECT_EQ(Find<QLabel>(*a, "labSockMessage")->text(), QString());
        Find<QCheckBox>(*a, "chkServerMode")->click();
        ASSERT_TRUE(a->Link().portSock->Open()) << errors.join(u'\n').toStdString();
        EXPECT_EQ(a->Link().portSock->ListenPort(), port);
    }

    // Monitor B connects through its address dialog, answered with `address`.
    void Connect(const std::optional<QString> &address)
    {
        Find<QRadioButton>(*b, "radWinSock")->click();
        // The dialog is replaced by the given answer; `std::nullopt` stands for a cancelled
        // dialog.
        b->AskAddress = [address](QWidget *) { return address; };
        QTest::mouseClick(Find<TkvGradiButton>(*b, "btnConnectToServer"), Qt::LeftButton);
    }

    QString Local() const { return u"127.0.0.1:"_s + QString::number(port); }

    quint16 port = 0;
    std::unique_ptr<TfrmMonitor> a;
    std::unique_ptr<TfrmMonitor> b;
};

TEST_F(TcpLines, ServerAndClientExchangeBytesUnderTheTelnetRules)
{
    StartServer();
    EXPECT_EQ(Find<QLabel>(*a, "labSockMessage")->text(),
              u"Server mode\r\nlistening on port %1"_s.arg(port));
    EXPECT_FALSE(Find<TkvGradiButton>(*a, "btnConnectToServer")->isEnabled());
    EXPECT_TRUE(a->Link().apdLights->Monitoring());

    Connect(Local());
    ASSERT_TRUE(
        WaitFor([&] { return b->Link().portSock->Open() && a->Link().portSock->PeerConnected(); }));
    EXPECT_TRUE(b->Link().apdLights->Monitoring());
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*b, "btnOpen")->isEnabled());
    EXPECT_EQ(Find<TAdTerminal>(*b, "apdTerminal")->ComPort(), b->Link().portSock);

    // 255 and CR, which the telnet rules escape on the wire, arrive as sent both ways.
    Find<QCheckBox>(*a, "chkGridMonitor")->setChecked(true);
    Find<QCheckBox>(*b, "chkGridMonitor")->setChecked(true);
    // Each "~hh" is one byte in hex, so four bytes go out: A, 255, CR and B, which bring the next
    // column to 5.
    SetText(*b, u"~41~ff~0d~42"_s);
    Find<QAction>(*b, "actSendData")->trigger();
    ASSERT_TRUE(WaitFor([&] { return a->ReceiveViews().SnapCol() == 5; }));
    EXPECT_EQ(Find<TStringGrid>(*a, "grdSnap")->Cell(1, 2), u"A"_s);
    // Bytes that are not printable appear in the grid as "(hh)".
    EXPECT_EQ(Find<TStringGrid>(*a, "grdSnap")->Cell(2, 2), u"(ff)"_s);
    EXPECT_EQ(Find<TStringGrid>(*a, "grdSnap")->Cell(3, 2), u"(0d)"_s);
    EXPECT_EQ(Find<TStringGrid>(*a, "grdSnap")->Cell(4, 2), u"B"_s);

    // In the other direction CR, NUL and two 255 bytes in a row must each arrive as exactly one
    // byte.
    SetText(*a, u"~0d~00~ff~ff"_s);
    Find<QAction>(*a, "actSendData")->trigger();
    ASSERT_TRUE(WaitFor([&] { return b->ReceiveViews().SnapCol() == 5; }));
    EXPECT_EQ(Find<TStringGrid>(*b, "grdSnap")->Cell(1, 2), u"(0d)"_s);
    EXPECT_EQ(Find<TStringGrid>(*b, "grdSnap")->Cell(2, 2), u"(00)"_s);
    EXPECT_EQ(Find<TStringGrid>(*b, "grdSnap")->Cell(3, 2), u"(ff)"_s);
    EXPECT_EQ(Find<TStringGrid>(*b, "grdSnap")->Cell(4, 2), u"(ff)"_s);

    // Keys typed into the terminal go out on the active port.
    Find<TAdTerminal>(*b, "apdTerminal")->setFocus();
    // A key typed in B's terminal goes out on B's socket and arrives at A as one byte.
    QTest::keyClick(Find<TAdTerminal>(*b, "apdTerminal"), Qt::Key_K);
    ASSERT_TRUE(WaitFor([&] { return a->ReceiveViews().SnapCol() == 2; }));
    EXPECT_EQ(Find<TStringGrid>(*a, "grdSnap")->Cell(1, 2), u"k"_s);

    // The server going away ends the client's connection: its lights and sending follow.
    Find<QCheckBox>(*a, "chkServerMode")->click();
    EXPECT_EQ(Find<QLabel>(*a, "labSockMessage")->text(), u"Client mode"_s);
    EXPECT_TRUE(Find<TkvGradiButton>(*a, "btnConnectToServer")->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !b->Link().portSock->Open(); }));
    EXPECT_FALSE(b->Link().apdLights->Monitoring());
    EXPECT_FALSE(Find<QAction>(*b, "actSendData")->isEnabled());

    // The port number is read, never written.
    EXPECT_EQ(IniValue(u"comport0"_s, u"Tcp port"_s), QString::number(port));
    EXPECT_FALSE(SectionKeys(u"comport1"_s).contains(u"Tcp port"_s));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(TcpLines, ConnectingWhereNothingListensShowsTwoLines)
{
    // The connection is refused because the freshly freed port has no listener.
    const QString address = u"127.0.0.1:"_s + QString::number(FreeTcpPort());
    Connect(address);
    // The window goes on while the port connects.
    EXPECT_FALSE(b->Link().portSock->Open());
    ASSERT_TRUE(WaitFor([&] { return !Find<QLabel>(*b, "labSockMessage")->text().isEmpty(); }));
    EXPECT_EQ(Find<QLabel>(*b, "labSockMessage")->text(), address + u"\r\nconnect failed"_s);
    EXPECT_FALSE(b->Link().portSock->Open());
    EXPECT_FALSE(b->Link().apdLights->Monitoring());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // Shown as two lines: the same as with a bare line feed.
    const QImage shown = Find<QLabel>(*b, "labSockMessage")->grab().toImage();
    Find<QLabel>(*b, "labSockMessage")->setText(address + u"\nconnect failed"_s);
    EXPECT_EQ(Find<QLabel>(*b, "labSockMessage")->grab().toImage(), shown);
    Find<QLabel>(*b, "labSockMessage")->setText(address + u" connect failed"_s);
    EXPECT_NE(Find<QLabel>(*b, "labSockMessage")->grab().toImage(), shown);
}

// A failure shown stays no longer than the next attempt, which may well succeed.
TEST_F(TcpLines, NextAttemptClearsTheFailure)
{
    // A first attempt fails while nothing listens; the second attempt clears the message at once,
    // and the server's address is shown once it connects.
    Connect(Local());
    ASSERT_TRUE(WaitFor([&] { return !Find<QLabel>(*b, "labSockMessage")->text().isEmpty(); }));
    StartServer();
    Connect(Local());
    EXPECT_EQ(Find<QLabel>(*b, "labSockMessage")->text(), QString());
    ASSERT_TRUE(WaitFor([&] { return b->Link().portSock->Open(); }));
    EXPECT_EQ(Find<QLabel>(*b, "labSockMessage")->text(), Local());
}

TEST_F(TcpLines, CancellingLeavesTheConnectionButSwitchesTheLightsOff)
{
    StartServer();
    Connect(Local());
    ASSERT_TRUE(WaitFor([&] { return b->Link().portSock->Open(); }));
    ASSERT_TRUE(b->Link().apdLights->Monitoring());

    // A cancelled dialog keeps the existing connection, switches B's lights off, and leaves the
    // server's address shown.
    Connect(std::nullopt);
    EXPECT_TRUE(b->Link().portSock->Open());
    EXPECT_TRUE(b->Link().portSock->PeerConnected());
    EXPECT_FALSE(b->Link().apdLights->Monitoring());
    EXPECT_EQ(Find<QLabel>(*b, "labSockMessage")->text(), Local()) << "still names the server";
}

TEST_F(TcpLines, SerialModeClosesTheTcpSideAndUnticksServerMode)
{
    StartServer();
    // Switching A back to serial closes its TCP side, unticks server mode and returns the socket
    // to client mode.
    Find<QRadioButton>(*a, "radComPort")->click();
    EXPECT_FALSE(a->Link().portSock->Open());
    EXPECT_FALSE(Find<QCheckBox>(*a, "chkServerMode")->isChecked());
    EXPECT_TRUE(Find<TkvGradiButton>(*a, "btnConnectToServer")->isEnabled());
    EXPECT_EQ(Find<QLabel>(*a, "labSockMessage")->text(), u"Client mode"_s);
    EXPECT_FALSE(Find<QWidget>(*a, "pnlComState")->isHidden());
    EXPECT_EQ(a->Link().apdLights->ComPort(), a->Link().portCom);
    EXPECT_EQ(Find<TAdTerminal>(*a, "apdTerminal")->ComPort(), a->Link().portCom);
    EXPECT_EQ(a->Link().portSock->WsMode(), TWsMode::wsClient);
    // Nothing listens any more.
    Connect(Local());
    ASSERT_TRUE(WaitFor([&] { return !Find<QLabel>(*b, "labSockMessage")->text().isEmpty(); }));
    EXPECT_EQ(Find<QLabel>(*b, "labSockMessage")->text(), Local() + u"\r\nconnect failed"_s);
}

TEST_F(TcpLines, ServerThatCannotListenIsReportedAndChangesNothingShown)
{
    QTcpServer holder;
    // Another listener holds the port, so A's attempt to listen fails and raises exactly one error
    // naming that port.
    ASSERT_TRUE(holder.listen(QHostAddress::Any, port));
    Find<QRadioButton>(*a, "radWinSock")->click();
    Find<QCheckBox>(*a, "chkServerMode")->click();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::number(port))) << errors[0].toStdString();
    // The failure leaves the socket closed, the message empty, the lights off and the connect
    // button greyed.
    EXPECT_FALSE(a->Link().portSock->Open());
    EXPECT_EQ(Find<QLabel>(*a, "labSockMessage")->text(), QString());
    EXPECT_FALSE(Find<TkvGradiButton>(*a, "btnConnectToServer")->isEnabled());
    EXPECT_FALSE(a->Link().apdLights->Monitoring());
}

// The real dialog as the main window sets it, owned by the monitor, answered by the keyboard.
TEST_F(TcpLines, AddressDialogOffersTheLoopbackEveryTime)
{
    StartServer();
    Find<QRadioButton>(*b, "radWinSock")->click();
    b->AskAddress = AskIpAddress;
    const struct
    {
        QString typed;
        Qt::Key key;
    } uses[] = {{Local(), Qt::Key_Return}, {u"10.1.2.3"_s, Qt::Key_Escape}};
    for (const auto &use : uses) {
        QString offered;
        QObject *owner = nullptr;
        // The timer fires inside the modal loop the click starts, so the lambda finds the open
        // dialog; its assertion leaves only the lambda.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmGetIpAddress *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            offered = dialog->edtIpAddress->text();
            owner = dialog->parent();
            QTest::keyClicks(dialog->edtIpAddress, use.typed);
            // Return accepts the typed address; Escape cancels, so the second round must leave B
            // connected to the first address.
            QTest::keyClick(dialog->edtIpAddress, use.key);
        });
        QTest::mouseClick(Find<TkvGradiButton>(*b, "btnConnectToServer"), Qt::LeftButton);
        EXPECT_EQ(offered, u"127.0.0.1"_s);
        EXPECT_EQ(owner, b.get());
        // Once closed, the dialog no longer exists among the monitor's children.
        EXPECT_TRUE(b->findChildren<TfrmGetIpAddress *>().isEmpty());
        ASSERT_TRUE(WaitFor([&] { return b->Link().portSock->Open(); }));
        EXPECT_EQ(b->Link().portSock->WsAddress(), Local());
    }
}
