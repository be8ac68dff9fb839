/*
 * Paints and drives TkvGradiSpeedButton inside a test window to check its gradient bands, rounded
 * corners, caption placement, disabled look, grouping and click handling. The fixture owns a 300 x
 * 100 parent window with a marked button palette colour and two preset colour sets parented to it.
 * SendItem and OpenButton build the two button shapes used throughout; each button is a child of
 * the window and is freed with it. Tests that send mouse events call Show first so the window is
 * exposed before input is simulated, while paint-only tests render through Paint.
 */
#include "controls/KvGradiSpeedBtn.h"

#include "LookTestSupport.h"
#include "controls/GradiPaint.h"
#include "controls/KvGradiSets.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using looktest::At;
using looktest::CaptionFont;
using looktest::DiffBox;
using looktest::Gray;
using looktest::Paint;
using looktest::Rgb;
using TState = TkvGradiSpeedButton::TButtonState;

namespace {

class SpeedButtonTest : public ::testing::Test
{
protected:
    SpeedButtonTest()
    {
        window.resize(300, 100);
        colors2 = NewMonitorGradiColors2(&window);
        colors3 = NewMonitorGradiColors3(&window);
        QPalette palette = window.palette();
        // A colour no band produces, so pixels outside the rounded border can be told apart: they
        // read Rgb(1, 2, 3) where the button leaves the parent's face showing.
        palette.setColor(QPalette::Button, QColor(1, 2, 3));
        window.setPalette(palette);
    }

    // A send item button of the monitor: 23 x 21, set 3, corners of 2, group 1.
    TkvGradiSpeedButton *SendItem(int number, QWidget *parent = nullptr)
    {
        // Items sit 22 pixels apart but are 23 wide, so neighbours overlap by one column.
        auto *b = new TkvGradiSpeedButton(parent ? parent : &window);
        b->SetColors(colors3);
        b->setFont(CaptionFont());
        b->setGeometry(22 * (number - 1), 0, 23, 21);
        b->SetRoundDegree(2);
        // Group 1 without AllowAllUp makes the send items of one parent behave as exclusive radio
        // buttons.
        b->SetGroupIndex(1);
        return b;
    }

    // The monitor's open button: 41 x 23, set 2, corners of 1, a toggle in group 10.
    TkvGradiSpeedButton *OpenButton()
    {
        auto *b = new TkvGradiSpeedButton(QStringLiteral("Open"), &window);
        b->SetColors(colors2);
        b->setFont(CaptionFont());
        b->setGeometry(0, 40, 41, 23);
        b->SetCapX(7);
        b->SetCapY(4);
        b->SetRoundDegree(1);
        b->SetGroupIndex(10);
        // AllowAllUp lets a click raise the only down button, so this button toggles.
        b->SetAllowAllUp(true);
        return b;
    }

    QRect CaptionBox(TkvGradiSpeedButton *b) { return looktest::CaptionBox(*b, b->text()); }

    void Show()
    {
        window.show();
        // ASSERT_TRUE inside a void helper returns from the helper only; the failure is still
        // recorded against the test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    TkvGradiColors *colors2 = nullptr;
    TkvGradiColors *colors3 = nullptr;
};

TEST_F(SpeedButtonTest, SendItemBandsFollowTheCutCorners)
{
    const QImage image = Paint(*SendItem(1));
    // The face is 21 high and banded from 90 toward 0 at 5 per row, so row 2 holds 85 and row 18
    // holds 5.
    for (int y = 2; y <= 18; ++y)
        EXPECT_EQ(At(image, 10, y), Gray(90 - 5 * (y - 1))) << y;
    // Row 1 is banded from x = 1 to 21; the bright line covers 2 to 20.
    EXPECT_EQ(At(image, 1, 1), Gray(90));
    EXPECT_EQ(At(image, 21, 1), Gray(90));
    // Away from the corners, the top row and left column carry the bright line's grey, and the
    // right column and bottom row a second line one level lower.
    EXPECT_EQ(At(image, 10, 1), Gray(61));
    EXPECT_EQ(At(image, 1, 10), Gray(61));
    EXPECT_EQ(At(image, 21, 10), Gray(60));
    EXPECT_EQ(At(image, 10, 19), Gray(60));
    EXPECT_EQ(At(image, 21, 19), Gray(60)); // diagonal of the bottom right corner
    // The one-pixel outline lies on the outermost rows and columns and is black for this set.
    for (auto [x, y] : {std::pair(1, 0), std::pair(0, 1), std::pair(10, 0), std::pair(0, 10),
                        std::pair(22, 10), std::pair(10, 20)})
        EXPECT_EQ(At(image, x, y), Gray(0)) << x << "," << y;
    // The corners outside the rounded border keep the button's colour (clBtnFace).
    for (auto [x, y] : {std::pair(0, 0), std::pair(22, 0), std::pair(0, 20), std::pair(22, 20)})
        EXPECT_EQ(At(image, x, y), Rgb(1, 2, 3)) << x << "," << y;
}

TEST_F(SpeedButtonTest, VerticalBandsStepAcross)
{
    auto *b = SendItem(1);
    // A vertical gradient steps along x, so the band depends on the column, not the row.
    b->SetVerticalGradi(true);
    const QImage image = Paint(*b);
    // 23 wide: steps of -90/23, so 90, 86, 82, ... by column.
    EXPECT_EQ(At(image, 3, 10), Gray(82));
    EXPECT_EQ(At(image, 4, 10), Gray(78));
}

TEST_F(SpeedButtonTest, DownSendItemIsFlatNearWhiteWithABlackCaptionAtItsPoint)
{
    auto *b = SendItem(1);
    b->setText(QStringLiteral("1"));
    b->SetCapX(8);
    b->SetCapY(5);
    // Measured before SetDown so the down state can be compared with the up caption position.
    const QRect up = CaptionBox(b);
    b->SetDown(true);
    // A grouped button put down by SetDown reports bsExclusive; bsDown is reserved for a press the
    // pointer still holds, as the next test shows.
    ASSERT_EQ(b->State(), TState::bsExclusive);
    const QImage image = Paint(*b);
    // Opposite inner corners share one grey: the down face is flat rather than banded.
    EXPECT_EQ(At(image, 3, 3), Gray(249));
    EXPECT_EQ(At(image, 20, 17), Gray(249));
    EXPECT_EQ(At(image, 0, 10), Gray(0));
    EXPECT_EQ(At(image, 1, 0), Gray(0));
    EXPECT_EQ(At(image, 0, 0), Rgb(1, 2, 3));
    EXPECT_EQ(CaptionBox(b), up); // no move while merely down
    const auto [blank, with] = looktest::PaintWithoutAndWithCaption(*b, QStringLiteral("1"));
    const QRect box = DiffBox(blank, with);
    // The caption's changed pixels start at or after the CapX, CapY point set above.
    EXPECT_GE(box.left(), 8);
    EXPECT_GE(box.top(), 5);
    // Only pixels the caption altered are checked, and every one of them must be black.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (with.pixel(x, y) != blank.pixel(x, y)) {
                EXPECT_EQ(At(with, x, y), Gray(0)) << x << "," << y;
            }
}

TEST_F(SpeedButtonTest, OnlyAButtonHeldByThePointerMovesItsCaption)
{
    Show();
    auto *b = OpenButton();
    b->show();
    const QRect up = CaptionBox(b);
    ASSERT_FALSE(up.isNull());
    // A press inside makes the state bsDown and shifts the caption one pixel to the right.
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(b->State(), TState::bsDown);
    EXPECT_EQ(CaptionBox(b), up.translated(1, 0));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    // After release the toggle stays down, yet the caption returns to its up place, so only the
    // held state moves it.
    ASSERT_TRUE(b->Down());
    EXPECT_EQ(CaptionBox(b), up);

    // An image list without a picture: no icon, and no move either.
    const QList<QPixmap> images;
    b->SetImages(&images);
    // This click raises the toggle left down above, so the next press starts from up.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(b->Down());
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(CaptionBox(b), up);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(SpeedButtonTest, DisabledButtonIsTheUpLookTurnedGray)
{
    auto *b = OpenButton();
    QImage expected = Paint(*b);
    // The up look is grayed with divisor 120 before disabling, so the disabled paint must equal it
    // pixel for pixel.
    GrayImage(expected, 120);
    b->setEnabled(false);
    EXPECT_EQ(Paint(*b), expected);
    EXPECT_EQ(b->State(), TState::bsDisabled);
    // SetDown while disabled is kept: re-enabling reports bsExclusive, not bsUp.
    b->SetDown(true);
    b->setEnabled(true);
    EXPECT_EQ(b->State(), TState::bsExclusive);
}

TEST_F(SpeedButtonTest, FontRotateTurnsTheCaptionCounterClockwise)
{
    auto *b = OpenButton();
    b->resize(41, 41);
    b->SetCapX(5);
    b->SetCapY(5);
    const QRect flat = CaptionBox(b);
    // A rotation of -900 yields the same caption box as no rotation.
    b->SetFontRotate(-900);
    EXPECT_EQ(CaptionBox(b), flat);
    // The point moves near the bottom because a turned caption rises from its point.
    b->SetCapY(38);
    b->SetFontRotate(900);
    const QRect turned = CaptionBox(b);
    // A quarter turn swaps width and height, within one pixel for rounding.
    EXPECT_NEAR(turned.width(), flat.height(), 1);
    EXPECT_NEAR(turned.height(), flat.width(), 1);
    EXPECT_LE(turned.bottom(), 38); // rises from its point
    EXPECT_GE(turned.left(), 5);
}

TEST_F(SpeedButtonTest, GroupWithoutAllowAllUpKeepsExactlyOneDown)
{
    Show();
    TkvGradiSpeedButton *items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = SendItem(i + 1);
        items[i]->show();
    }
    // A second parent for one more group-1 button; grouping goes by parent as well as index, so
    // this button's down state must survive the clicks below.
    auto *elsewhere = new QWidget(&window);
    elsewhere->setGeometry(0, 50, 30, 30);
    TkvGradiSpeedButton *other = SendItem(1, elsewhere);
    other->show();
    other->SetDown(true);

    items[0]->SetDown(true);
    QSignalSpy clicked(items[1], &TkvGradiSpeedButton::clicked);
    auto downs = [&] { return QList<bool>{items[0]->Down(), items[1]->Down(), items[2]->Down()}; };
    EXPECT_EQ(downs(), QList<bool>({true, false, false}));
    QTest::mouseClick(items[1], Qt::LeftButton);
    EXPECT_EQ(downs(), QList<bool>({false, true, false}));
    EXPECT_EQ(items[0]->State(), TState::bsUp);
    QTest::mouseClick(items[1], Qt::LeftButton); // raising the only down one is refused
    EXPECT_EQ(downs(), QList<bool>({false, true, false}));
    EXPECT_EQ(clicked.count(), 2); // but it still clicks
    // SetDown(false) is refused the same way as the click, keeping one button down.
    items[1]->SetDown(false);
    EXPECT_TRUE(items[1]->Down());
    // Putting another item down raises the previous one.
    items[2]->SetDown(true);
    EXPECT_EQ(downs(), QList<bool>({false, false, true}));
    EXPECT_TRUE(other->Down()); // another parent, another group
}

TEST_F(SpeedButtonTest, ToggleFlipsDownAndRunsTheActionAfterwards)
{
    Show();
    auto *b = OpenButton();
    b->show();
    QAction action(QStringLiteral("auto"));
    // Linking an action copies its text into the caption, and later its enabled state into the
    // button.
    b->SetAction(&action);
    EXPECT_EQ(b->text(), QStringLiteral("auto"));
    QList<bool> downWhenRun;
    // Records Down at trigger time, which shows the toggle flips before the action runs.
    QObject::connect(&action, &QAction::triggered, [&] { downWhenRun << b->Down(); });
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(downWhenRun, QList<bool>({true, false}));
    action.setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
}

TEST_F(SpeedButtonTest, ReleaseOutsideDoesNotClick)
{
    Show();
    auto *b = OpenButton();
    b->show();
    QSignalSpy clicked(b, &TkvGradiSpeedButton::clicked);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    // Dragging out while held drops the state back to bsUp; releasing there neither clicks nor
    // toggles.
    QTest::mouseMove(b, QPoint(80, 5));
    EXPECT_EQ(b->State(), TState::bsUp);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(80, 5));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(b->Down());
}

TEST_F(SpeedButtonTest, GroupIndexZeroIsNeverDown)
{
    auto *b = OpenButton();
    b->SetGroupIndex(0);
    // Group 0 refuses SetDown, and moving a down button into group 0 raises it.
    b->SetDown(true);
    EXPECT_FALSE(b->Down());
    b->SetGroupIndex(10);
    b->SetDown(true);
    b->SetGroupIndex(0);
    EXPECT_FALSE(b->Down());
}

TEST_F(SpeedButtonTest, DoubleClickIsASecondPressUnlessSomeoneListens)
{
    Show();
    auto *b = OpenButton();
    b->SetGroupIndex(0);
    b->show();
    QSignalSpy clicked(b, &TkvGradiSpeedButton::clicked);
    // With no doubleClicked connection, the double click counts as another click, giving two
    // clicks in all.
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseDClick(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 2);

    int doubles = 0;
    // Once a slot listens, the double click emits doubleClicked instead of a second clicked.
    QObject::connect(b, &TkvGradiSpeedButton::doubleClicked, [&] { ++doubles; });
    clicked.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseDClick(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubles, 1);
}

TEST_F(SpeedButtonTest, WithoutAColourSetTheStandardLookIsDrawn)
{
    auto *b = OpenButton();
    const QImage gradient = Paint(*b);
    auto colors = std::make_unique<TkvGradiColors>();
    b->SetColors(colors.get());
    // Deleting the colour set nulls the button's pointer, and the button then paints a standard
    // look that differs from the gradient.
    colors.reset();
    EXPECT_EQ(b->Colors(), nullptr);
    EXPECT_NE(Paint(*b), gradient);
}

} // namespace
