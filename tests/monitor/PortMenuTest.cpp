// The port menu of a monitor frame as a label click rebuilds it: ports that can be opened, ports
// that cannot with the reason, the tick that reopens a returning device, and "Close Port".

#include "controls/KvGradiSpeedBtn.h"
#include "monitor/LineSettingPopups.h"
#include "ports/SerialPort.h"
#include "tests/monitor/MonitorFixture.h"
#include "tests/support/PtyPair.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Walks the menu's actions in order and returns the first whose text begins with `caption`, or
// nullptr if none does. Matching a prefix lets a port entry be found whether or not a reason
// follows its name.
QAction *ItemStarting(const QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions()) {
        if (action->text().startsWith(caption))
            return action;
    }
    return nullptr;
}

// Hides every QMenu under the frame, so a menu popped up by a label click does not stay open
// between steps or after the test.
void HideMenus(TfrmMonitor &frame)
{
    for (QMenu *menu : frame.findChildren<QMenu *>())
        menu->hide();
}

// COM7 is free, COM8 is held by another program.
class PortMenu : public MonitorFixture
{
protected:
    // The ini maps COM7 and COM8 to the A devices of two pty pairs. A `sleep` process gets COM8's
    // device as its standard input, so that device is held open by another program for up to 30 s.
    // The frame is made only after the holder has started.
    void SetUp() override
    {
        ASSERT_TRUE(free.isReady());
        ASSERT_TRUE(held.isReady());
        WriteIni("[ports]\nCOM7=" + free.deviceA().toUtf8() + "\nCOM8=" + held.deviceA().toUtf8()
                 + "\n");
        holder.setStandardInputFile(held.deviceA());
        holder.start(u"sleep"_s, {u"30"_s});
        ASSERT_TRUE(holder.waitForStarted());
        // The later checks read this monitor's settings from the "comport0" section.
        frame = MakeMonitor(0);
    }

    void TearDown() override
    {
        // `frame` stays null when an ASSERT in SetUp returned before it was made.
        if (frame)
            HideMenus(*frame);
        // Killing the holder and waiting for it to finish releases COM8's device before the pty
        // pairs go away.
        holder.kill();
        holder.waitForFinished();
    }

    // A left click on labBaudRate makes the frame rebuild popComNumber. The menus are then hidden
    // at once, so the test reads the rebuilt actions without an open popup.
    QMenu *Rebuilt()
    {
        QTest::mouseClick(Find<QLabel>(*frame, "labBaudRate"), Qt::LeftButton, {}, QPoint(3, 3));
        HideMenus(*frame);
        return frame->LinePopups->popComNumber;
    }

    PtyPair free;
    PtyPair held;
    QProcess holder;
    std::unique_ptr<TfrmMonitor> frame;
};

// The rebuild is retried until COM8 carries a reason after two spaces, because the holder may not
// have opened the device yet when the frame was made.
TEST_F(PortMenu, ListsEveryPortAndDisablesThoseThatCannotBeOpened)
{
    // sleep has the device open once it runs.
    ASSERT_TRUE(WaitFor([&] { return ItemStarting(Rebuilt(), u"COM8  "_s) != nullptr; }))
        << "the held port is not shown with its reason";
    QMenu *menu = frame->LinePopups->popComNumber;
    const QList<QAction *> items = menu->actions();
    // Seven is the least count: the tick, Remote port…, a separator, COM7, COM8, a separator and
    // Close Port.
    ASSERT_GE(items.size(), 7);

    EXPECT_TRUE(TLineSettingPopups::IsReopenItem(items[0]));
    EXPECT_EQ(items[0]->text(), u"Reopen when it returns"_s);
    EXPECT_TRUE(items[0]->isCheckable());
    // No "Reopen on return" key is written in SetUp, so the tick starts on.
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_TRUE(TLineSettingPopups::IsRemoteItem(items[1]));
    EXPECT_EQ(items[1]->text(), u"Remote port…"_s);
    EXPECT_FALSE(items[1]->isCheckable());
    EXPECT_TRUE(items[2]->isSeparator());

    QAction *seven = ItemStarting(menu, u"COM7"_s);
    ASSERT_NE(seven, nullptr);
    // A port that can be opened shows its bare name, with no reason after it.
    EXPECT_EQ(seven->text(), u"COM7"_s);
    EXPECT_TRUE(seven->isEnabled());
    QAction *eight = ItemStarting(menu, u"COM8"_s);
    ASSERT_NE(eight, nullptr);
    EXPECT_FALSE(eight->isEnabled());
    // The reason names the device path, the holding program and its process id.
    EXPECT_EQ(
        eight->text(),
        u"COM8  %1: in use by sleep (process %2)"_s.arg(held.deviceA()).arg(holder.processId()));
    EXPECT_LT(items.indexOf(seven), items.indexOf(eight)) << "ports in the order of their numbers";

    // A real separator, as the style draws one: no text for it to show.
    EXPECT_EQ(items.last()->text(), u"Close Port"_s);
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    // Every menu of the frame is checked, not only the port menu, for separators that carry text.
    for (const QMenu *any : frame->findChildren<QMenu *>()) {
        for (const QAction *action : any->actions()) {
            if (action->isSeparator()) {
                EXPECT_TRUE(action->text().isEmpty()) << any->objectName().toStdString();
            }
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Choosing COM7 opens the port. Toggling the tick then changes only the stored reopen flag: the
// port stays open and "Port num" keeps 7.
TEST_F(PortMenu, ReopenTickIsStoredAndLeavesThePortAlone)
{
    QMenu *menu = Rebuilt();
    ItemStarting(menu, u"COM7"_s)->trigger();
    ASSERT_TRUE(frame->Link().portCom->Open());

    QAction *tick = menu->actions().first();
    ASSERT_TRUE(TLineSettingPopups::IsReopenItem(tick));
    // The tick was on, so one trigger turns it off, and "0" is written to the ini.
    tick->trigger();
    EXPECT_FALSE(frame->Link().ReopenOnReturn());
    EXPECT_EQ(IniValue(u"comport0"_s, u"Reopen on return"_s), u"0"_s);
    EXPECT_TRUE(frame->Link().portCom->Open()) << "the tick is no port choice";
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"7"_s);

    // A fresh rebuild reads the stored flag back, so the tick now shows off.
    EXPECT_FALSE(Rebuilt()->actions().first()->isChecked());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The device goes away: the label says the monitor waits for it, and it comes back open.
TEST_F(PortMenu, LabelShowsTheWaitForAVanishedDevice)
{
    // Killing the pty pair removes COM7's device. The label turns to "wait" with a tooltip naming
    // the device. After the restart, the port is open again and the tooltip is the bare device
    // path.
    ItemStarting(Rebuilt(), u"COM7"_s)->trigger();
    ASSERT_TRUE(frame->Link().portCom->Open());
    auto *label = Find<QLabel>(*frame, "labPortNumber");
    free.kill();
    ASSERT_TRUE(WaitFor([&] { return label->text() == u"wait"_s; }));
    EXPECT_TRUE(label->toolTip().startsWith(u"Waiting for "_s + free.deviceA()))
        << label->toolTip().toStdString();
    ASSERT_TRUE(free.restart());
    ASSERT_TRUE(WaitFor([&] { return label->text() == u"7"_s; }));
    EXPECT_TRUE(frame->Link().portCom->Open());
    EXPECT_EQ(label->toolTip(), free.deviceA());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// While the monitor waits for a vanished device, auto-send that is on stays on and can be
// released; released, it stays off when the device is back.
TEST_F(PortMenu, AutoSendCanBeSwitchedOffWhileTheDeviceIsAway)
{
    // The loop runs twice: in the first pass auto-send is left on through the outage, in the
    // second it is released while waiting. SCOPED_TRACE tags each failure with its pass.
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "released while waiting" : "left on");
        ItemStarting(Rebuilt(), u"COM7"_s)->trigger();
        ASSERT_TRUE(frame->Link().portCom->Open());
        SetText(*frame, u"A"_s);
        auto *button = Find<TkvGradiSpeedButton>(*frame, "btnAutoSend");
        auto *timer = Find<QTimer>(*frame, "tmrAutoSend");
        // The click latches the button down and starts tmrAutoSend.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(button->Down());
        ASSERT_TRUE(timer->isActive());

        free.kill();
        // A non-empty AwaitedDevice marks the state of waiting for the vanished device.
        ASSERT_TRUE(WaitFor([&] { return !frame->Link().AwaitedDevice().isEmpty(); }));
        EXPECT_TRUE(button->Down());
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(button->isEnabled()) << "the switch that is on can be released";
        // While waiting, sending by hand is off, but the latched auto-send button stays enabled so
        // it can be released.
        EXPECT_FALSE(Find<QAction>(*frame, "actSendData")->isEnabled());
        if (release) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(button->Down());
            EXPECT_FALSE(timer->isActive());
            // Released while away, the button is both up and greyed, and the timer has stopped.
            EXPECT_FALSE(button->isEnabled()) << "off and not connected: greyed as before";
        }

        ASSERT_TRUE(free.restart());
        ASSERT_TRUE(WaitFor([&] { return frame->Link().portCom->Open(); }));
        // After the device returns, the button and timer keep the state chosen while it was away.
        EXPECT_EQ(button->Down(), !release);
        EXPECT_EQ(timer->isActive(), !release);
        EXPECT_TRUE(button->isEnabled());
        // The left-on pass switches auto-send off, so both passes end with the timer stopped and
        // the second pass starts from off.
        if (!release)
            QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(timer->isActive());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
