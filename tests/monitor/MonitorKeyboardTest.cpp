// The controls made for the mouse, worked from the keyboard: Tab reaches each line-setting
// label, the auto-send interval and the send item buttons in the order of the layout, the one
// with focus is framed, and Enter, Space and the context-menu key do what a left click does.
// Screen readers see the labels as buttons with a menu.

#include "controls/KvColorPanel.h"
#include "controls/KvGradiSpeedBtn.h"
#include "monitor/LineSettingPopups.h"
#include "tests/monitor/MonitorFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh frame; `TearDown` closes any menu a test left open.
class Keyboard : public MonitorFixture
{
protected:
    void SetUp() override { frame = MakeMonitor(0); }

    void TearDown() override { HideMenus(); }

    void HideMenus()
    {
        for (QMenu *menu : frame->findChildren<QMenu *>())
            menu->hide();
    }

    // Returns the first visible menu among the frame's children, or null when none is shown.
    QMenu *ShownMenu() const
    {
        for (QMenu *menu : frame->findChildren<QMenu *>()) {
            if (menu->isVisible())
                return menu;
        }
        return nullptr;
    }

    std::unique_ptr<TfrmMonitor> frame;
};

TEST_F(Keyboard, TabFollowsTheLayoutAndShowsWhereFocusIs)
{
    const QStringList order = {
        u"labPortNumber"_s, u"labBaudRate"_s,   u"labParities"_s,   u"labDataBits"_s,
        u"labStopBits"_s,   u"pnlInterval"_s,   u"btnSendItem01"_s, u"btnSendItem02"_s,
        u"btnSendItem03"_s, u"btnSendItem04"_s, u"btnSendItem05"_s, u"btnSendItem06"_s,
        u"btnSendItem07"_s, u"btnSendItem08"_s, u"btnSendItem09"_s,
    };
    // Not connected: the greyed auto-send switch is passed over.
    ASSERT_FALSE(Find<QWidget>(*frame, "btnAutoSend")->isEnabled());
    // The label's area is grabbed before it takes focus, so the pixel comparisons can show the
    // focus frame appear and go again.
    auto *first = Find<QLabel>(*frame, "labPortNumber");
    QWidget *panel = first->parentWidget();
    const QImage plain = panel->grab(first->geometry()).toImage();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), first);
    EXPECT_NE(panel->grab(first->geometry()).toImage(), plain) << "focus is shown";

    // Focus starts on `order[0]`, so each of the 14 Tab presses must land on the next name in the
    // list.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), order[i]) << "after " << i;
    }
    EXPECT_EQ(panel->grab(first->geometry()).toImage(), plain) << "the mark left with the focus";

    // A click of the mouse leaves the focus where it was.
    QWidget *focused = QApplication::focusWidget();
    // A left click on a label opens its menu; once the menu is hidden, the focus must still be on
    // the last tabbed control.
    QTest::mouseClick(Find<QLabel>(*frame, "labDataBits"), Qt::LeftButton, {}, QPoint(3, 3));
    HideMenus();
    EXPECT_EQ(QApplication::focusWidget(), focused);
}

TEST_F(Keyboard, EnterSpaceAndTheMenuKeyOpenTheMenuAtTheControl)
{
    const struct
    {
        const char *control;
        QMenu *menu;
    } controls[] = {
        {"labPortNumber", frame->LinePopups->popComNumber},
        {"labBaudRate", frame->LinePopups->popBaudRate},
        {"labParities", frame->LinePopups->popParity},
        {"labDataBits", frame->LinePopups->popDataBits},
        {"labStopBits", frame->LinePopups->popStopBits},
        {"pnlInterval", Find<QMenu>(*frame, "popAutoSend")},
    };
    for (const auto &c : controls) {
        // Every control is tried with four keys, so 24 rounds in all, each of which must open that
        // control's menu.
        for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Menu}) {
            SCOPED_TRACE(std::string(c.control) + " key "
                         + QKeySequence(key).toString().toStdString());
            auto *control = Find<QWidget>(*frame, c.control);
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, Qt::Key(key));
            EXPECT_EQ(ShownMenu(), c.menu);
            // Under the control, at its left edge (the screen may push it up or left).
            const QPoint at = control->mapToGlobal(QPoint(0, control->height()));
            EXPECT_LE(c.menu->pos().x(), at.x());
            EXPECT_LE(c.menu->pos().y(), at.y());
            // Both rectangles are grown by one pixel, so a menu that just touches the control
            // still counts as next to it.
            EXPECT_TRUE(c.menu->geometry()
                            .adjusted(-1, -1, 1, 1)
                            .intersects(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())
                                            .adjusted(-1, -1, 1, 1)))
                << "next to the control";
            HideMenus();
        }
    }
    // The port menu came up as after a click: rebuilt with the reopen tick.
    EXPECT_TRUE(
        TLineSettingPopups::IsReopenItem(frame->LinePopups->popComNumber->actions().value(0)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Keyboard, SendItemButtonsSwitchByKey)
{
    auto *third = Find<TkvGradiSpeedButton>(*frame, "btnSendItem03");
    third->setFocus(Qt::TabFocusReason);
    // Space selects the third send item and holds its button down.
    QTest::keyClick(third, Qt::Key_Space);
    EXPECT_EQ(frame->SendItemNo(), 3);
    EXPECT_TRUE(third->Down());
    // Pressed again, it stays the item shown.
    QTest::keyClick(third, Qt::Key_Return);
    EXPECT_EQ(frame->SendItemNo(), 3);
    EXPECT_TRUE(third->Down());
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnSendItem01")->Down());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(Keyboard, LabelsAreButtonsWithAMenuToScreenReaders)
{
    const struct
    {
        const char *control;
        QString name;
        QString value;
    } cases[] = {
        {"labPortNumber", u"Port number"_s, u"X"_s},
        {"labBaudRate", u"Baud rate"_s, u"115200"_s},
        {"labParities", u"Parity"_s, u"none"_s},
        {"labDataBits", u"Data bits"_s, u"8"_s},
        {"labStopBits", u"Stop bits"_s, u"1"_s},
        {"pnlInterval", u"Auto-send interval"_s, u"1초"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.control);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(
            Find<QWidget>(*frame, c.control));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_TRUE(face->state().hasPopup);
        EXPECT_TRUE(face->state().focusable);
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
        EXPECT_EQ(face->text(QAccessible::Value), c.value);
        ASSERT_NE(face->actionInterface(), nullptr);
        EXPECT_TRUE(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    }

    // The menu is opened through the accessibility action alone, without any key or mouse input.
    QAccessibleInterface *baud = QAccessible::queryAccessibleInterface(
        Find<QWidget>(*frame, "labBaudRate"));
    baud->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(WaitFor([&] { return ShownMenu() != nullptr; }));
    EXPECT_EQ(ShownMenu(), frame->LinePopups->popBaudRate);
}

} // namespace
