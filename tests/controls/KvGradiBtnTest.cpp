/*
 * Google Test cases for TkvGradiButton. They cover its painting: the face bands, edge lines,
 * default and marked looks, gray states, caption placement and the pressed face. They also cover
 * its behaviour under mouse, keyboard, dialog keys, accelerators, modal results, actions and
 * menus. Most fixture tests paint a 75x25 button and compare chosen pixels with exact colours, or
 * compare whole paintings. Tests that need focus or real input events call ShowActive first. One
 * free test checks that GradiBand fills exactly the pixels that a TGdiCanvas pen line covers.
 */
#include "controls/KvGradiBtn.h"

#include "LookTestSupport.h"
#include "controls/GdiCanvas.h"
#include "controls/GradiPaint.h"
#include "controls/KvGradiSets.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using looktest::At;
using looktest::CaptionFont;
using looktest::Gray;
using looktest::Paint;
using looktest::Rgb;

namespace {

// A window holding one button with the given colour set; shown on demand.
class GradiButtonTest : public ::testing::Test
{
protected:
    // The 75x25 geometry fixes every pixel coordinate used below: for example, column 74 and row
    // 24 are the outer border, and column 73 and row 23 carry the shadow.
    GradiButtonTest()
    {
        window.resize(200, 100);
        // The button starts with aboutColors; colors2 is kept for the tests that switch to the
        // second colour set.
        aboutColors = NewAboutGradiColors1(&window);
        colors2 = NewMonitorGradiColors2(&window);
        // The button has the window as its Qt parent, so the window's destructor deletes it; the
        // raw pointer is never deleted here.
        button = new TkvGradiButton(&window);
        button->SetColors(aboutColors);
        button->setFont(CaptionFont());
        button->setGeometry(10, 10, 75, 25);
    }

    // Call this before any test that sends mouse or key events or checks focus, because those need
    // a visible, active window.
    void ShowActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The painting with the caption, magenta where the caption leaves it unchanged.
    QImage CaptionOnly(const QString &caption)
    {
        // The caption is painted once without and once with the text; pixels left unchanged become
        // magenta, so any non-magenta pixel is ink from the caption.
        const auto [blank, with] = looktest::PaintWithoutAndWithCaption(*button, caption);
        QImage diff = with;
        for (int y = 0; y < diff.height(); ++y)
            for (int x = 0; x < diff.width(); ++x)
                if (with.pixel(x, y) == blank.pixel(x, y))
                    diff.setPixel(x, y, qRgb(255, 0, 255));
        return diff;
    }

    QRect CaptionBox(const QString &caption) { return looktest::CaptionBox(*button, caption); }

    QWidget window;
    TkvGradiColors *aboutColors = nullptr;
    TkvGradiColors *colors2 = nullptr;
    TkvGradiButton *button = nullptr;
};

TEST_F(GradiButtonTest, AboutOkButtonFaceBandsAndEdgeLines)
{
    // Row y of the face is (255,252,238) minus (y-1) per channel. Row 12 therefore gives
    // (244,241,227), which later tests use as the up face at (20,12).
    const QImage image = Paint(*button);
    // Rows 1 and 23 carry the first and last band under the bright and shadow lines.
    for (int y = 2; y <= 22; ++y)
        for (int x : {2, 37, 72})
            EXPECT_EQ(At(image, x, y), Rgb(255 - (y - 1), 252 - (y - 1), 238 - (y - 1)))
                << x << "," << y;
    EXPECT_EQ(At(image, 1, 1), Rgb(255, 255, 255));
    EXPECT_EQ(At(image, 72, 1), Rgb(255, 255, 255));
    EXPECT_EQ(At(image, 1, 22), Rgb(255, 255, 255));
    // At (73,1) the top bright line and the right shadow line meet, and the shadow colour wins
    // because it is drawn after the bright line.
    EXPECT_EQ(At(image, 73, 1), Rgb(203, 191, 154)); // shadow drawn last
    EXPECT_EQ(At(image, 1, 23), Rgb(203, 191, 154));
    EXPECT_EQ(At(image, 73, 23), Rgb(203, 191, 154));
    // These are the midpoints of all four outer border sides, each Gray(88).
    for (auto [x, y] : {std::pair(0, 12), std::pair(74, 12), std::pair(37, 0), std::pair(37, 24)})
        EXPECT_EQ(At(image, x, y), Gray(88)) << x << "," << y;
}

TEST_F(GradiButtonTest, MonitorSendButtonBandsWithBlackEdges)
{
    // With the second colour set on a 57x39 button, the bands run from row 2 to row 36 as
    // Gray(255-(y-1)).
    button->SetColors(colors2);
    button->resize(57, 39);
    const QImage image = Paint(*button);
    for (int y = 2; y <= 36; ++y)
        EXPECT_EQ(At(image, 30, y), Gray(255 - (y - 1))) << y;
    // The last band row is 36, which gives 255-35 = 220.
    EXPECT_EQ(At(image, 30, 36), Gray(220));
    // The inner lines (rows 1 and 37, columns 1 and 55) and the outer border (column 0, row 38)
    // are all black with this set.
    for (auto [x, y] : {std::pair(30, 1), std::pair(1, 20), std::pair(55, 20), std::pair(30, 37),
                        std::pair(0, 20), std::pair(30, 38)})
        EXPECT_EQ(At(image, x, y), Gray(0)) << x << "," << y;
}

TEST_F(GradiButtonTest, VerticalBandsStepFromLeftToRight)
{
    // Vertical bands take their step from the column, not the row: column 2 is (255,252,238) and
    // column 12 is ten steps lower.
    button->SetVerticalGradi(true);
    const QImage image = Paint(*button);
    // 75 wide: bands on columns 2..73, one step per column.
    EXPECT_EQ(At(image, 2, 12), Rgb(255, 252, 238));
    EXPECT_EQ(At(image, 3, 12), Rgb(254, 251, 237));
    EXPECT_EQ(At(image, 12, 12), Rgb(245, 242, 228));
}

TEST_F(GradiButtonTest, SystemColourPaintsAsTheCurrentButtonFace)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, QColor(12, 34, 56));
    button->setPalette(palette);
    // Using the system button-face colour at both ends gives a flat face in the palette's Button
    // colour, so (12,34,56) appears unchanged.
    aboutColors->SetClrBegin(clBtnFace);
    aboutColors->SetClrEnd(clBtnFace);
    EXPECT_EQ(At(Paint(*button), 20, 12), Rgb(12, 34, 56));
}

TEST_F(GradiButtonTest, SettingAColourEndsTheParentColourAlsoThroughTheSharedBase)
{
    EXPECT_TRUE(button->ParentColor());
    // SetColor is called through the base-class pointer, so the test proves that the call still
    // clears ParentColor on the button.
    TkvGradiControl *control = button; // as code handling both kinds of button sees it
    control->SetColor(RgbColor(200, 100, 50));
    EXPECT_EQ(button->Color(), RgbColor(200, 100, 50));
    EXPECT_FALSE(button->ParentColor());
}

TEST_F(GradiButtonTest, DefaultDrawsItsWholeFrameInTheDefaultColour)
{
    // In the default state the outer border, the inner left line, the right shadow column and the
    // bottom row all take clrDefault.
    aboutColors->SetClrDefault(RgbColor(10, 200, 30));
    button->SetDefault(true);
    const QImage image = Paint(*button);
    for (auto [x, y] : {std::pair(0, 12), std::pair(1, 12), std::pair(73, 12), std::pair(37, 23)})
        EXPECT_EQ(At(image, x, y), Rgb(10, 200, 30)) << x << "," << y;
}

TEST_F(GradiButtonTest, MarkTriangleInTheTopRightCorner)
{
    // The marked corner triangle has a fill of (255,175,96) at (69,5) and a border of (234,117,0)
    // at (64,3) and (71,8).
    button->SetMarked(true);
    const QImage image = Paint(*button);
    EXPECT_EQ(At(image, 75 - 6, 5), Rgb(255, 175, 96));
    EXPECT_EQ(At(image, 75 - 11, 3), Rgb(234, 117, 0));
    EXPECT_EQ(At(image, 75 - 4, 8), Rgb(234, 117, 0));
}

TEST_F(GradiButtonTest, DisabledAndGrayedLooksAreTheUpFaceTurnedGray)
{
    // Each expected image is the enabled up painting passed through GrayImage. The divisor is 120
    // for disabled alone and 170 whenever grayed, whether the button is enabled or not.
    const QImage up = Paint(*button);
    struct Case
    {
        bool enabled;
        bool grayed;
        int divisor;
    };
    for (const Case c : {Case{false, false, 120}, Case{false, true, 170}, Case{true, true, 170}}) {
        button->setEnabled(c.enabled);
        button->SetGrayed(c.grayed);
        QImage expected = up;
        GrayImage(expected, c.divisor);
        EXPECT_EQ(Paint(*button), expected) << c.enabled << c.grayed;
    }
    // This spot check shows that, with divisor 120, the white bright line turns into Gray(229).
    button->setEnabled(false);
    button->SetGrayed(false);
    EXPECT_EQ(At(Paint(*button), 5, 1), Gray(229)); // the white bright line
}

TEST_F(GradiButtonTest, DisabledCaptionIsTheMarkBorderColourTurnedGray)
{
    button->setEnabled(false);
    // Every pixel the caption inks must be Gray(124). The count check makes sure the caption
    // really drew, so the loop cannot pass on an empty diff.
    const QImage caption = CaptionOnly(QStringLiteral("O.K."));
    int inked = 0;
    for (int y = 0; y < caption.height(); ++y)
        for (int x = 0; x < caption.width(); ++x)
            if (caption.pixel(x, y) != qRgb(255, 0, 255)) {
                EXPECT_EQ(At(caption, x, y), Gray(124)) << x << "," << y;
                ++inked;
            }
    EXPECT_GT(inked, 10);
}

TEST_F(GradiButtonTest, BarSplitsAPlacedCaptionOntoASecondLine13PixelsLower)
{
    // With CapX 28 and CapY 7, "Send|Data" must equal "Send" drawn at CapY 7 laid over "Data"
    // drawn at CapY 20, which is 13 pixels lower. Where both lines ink the same pixel, the first
    // line wins.
    button->SetColors(colors2);
    button->resize(57, 39);
    button->SetCapX(28);
    button->SetCapY(7);
    const QImage both = CaptionOnly(QStringLiteral("Send|Data"));
    const QImage first = CaptionOnly(QStringLiteral("Send"));
    button->SetCapY(20);
    const QImage second = CaptionOnly(QStringLiteral("Data"));
    const QRgb none = qRgb(255, 0, 255);
    for (int y = 0; y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x) {
            const QRgb expected = first.pixel(x, y) != none ? first.pixel(x, y)
                                                            : second.pixel(x, y);
            ASSERT_EQ(both.pixel(x, y), expected) << x << "," << y;
        }
    // CapY goes back to 7 so that the caption box is measured for the split caption at its
    // first-line position.
    button->SetCapY(7);
    EXPECT_GE(CaptionBox(QStringLiteral("Send|Data")).left(), 28);
    EXPECT_GE(CaptionBox(QStringLiteral("Send|Data")).bottom(), 20);
}

TEST_F(GradiButtonTest, CentredCaptionKeepsTheBarOnOneLine)
{
    // With no CapX or CapY set, the caption is centred on the 120x39 button. The bar keeps
    // "Send|Data" on one line: the box is no taller than a line, centred within 3 pixels of row
    // 20, and wider than "SendData".
    button->resize(120, 39);
    const QRect box = CaptionBox(QStringLiteral("Send|Data"));
    EXPECT_LE(box.height(), QFontMetrics(CaptionFont()).height());
    EXPECT_NEAR(box.center().y(), 20, 3);
    EXPECT_GT(box.width(), CaptionBox(QStringLiteral("SendData")).width());
}

TEST_F(GradiButtonTest, FirstAmpersandIsNotDrawn)
{
    // The first ampersand is not drawn, so "&Open" paints exactly like "Open".
    button->setText(QStringLiteral("&Open"));
    const QImage marked = Paint(*button);
    button->setText(QStringLiteral("Open"));
    EXPECT_EQ(marked, Paint(*button));
}

TEST_F(GradiButtonTest, PressedFaceIsFlatInsideTheBorder)
{
    // While pressed, the Gray(88) border stays, an inner black rectangle replaces the bright and
    // shadow lines, and the face is a flat Gray(249). The release at the end leaves the button up.
    ShowActive();
    QTest::mousePress(button, Qt::LeftButton);
    const QImage image = Paint(*button);
    EXPECT_EQ(At(image, 0, 12), Gray(88)); // outer border
    EXPECT_EQ(At(image, 1, 12), Gray(0));  // inner rectangle in clrDefault
    EXPECT_EQ(At(image, 73, 12), Gray(0));
    EXPECT_EQ(At(image, 37, 1), Gray(0));
    EXPECT_EQ(At(image, 37, 23), Gray(0));
    EXPECT_EQ(At(image, 20, 12), Gray(249)); // no bands
    QTest::mouseRelease(button, Qt::LeftButton);
}

TEST_F(GradiButtonTest, HeldButtonFollowsThePointerAndClicksOnlyOverItself)
{
    ShowActive();
    QSignalSpy clicked(button, &TkvGradiButton::clicked);
    // Face samples (20,12): Gray(249) while drawn pressed, the row-12 band when drawn up.
    auto face = [&] { return At(Paint(*button), 20, 12); };
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(face(), Gray(249));
    // x = 120 is outside the 75-wide button, so the held button is drawn up there, and a release
    // there gives no click.
    QTest::mouseMove(button, QPoint(120, 10));
    EXPECT_EQ(face(), Rgb(244, 241, 227)); // band of row 12
    QTest::mouseMove(button, QPoint(10, 10));
    EXPECT_EQ(face(), Gray(249));
    QTest::mouseMove(button, QPoint(120, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_EQ(clicked.count(), 0);
    // A full click inside emits clicked once and moves the focus to the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(button->hasFocus()); // a press takes the focus
}

TEST_F(GradiButtonTest, PressedCaptionMovesOnePixelOnlyWithoutImages)
{
    ShowActive();
    // An empty image list with no image index draws no icon. Only whether SetImages got a list or
    // null decides the 1-pixel pressed shift, both for CapX 28 and for CapX -1.
    const QList<QPixmap> images;
    struct Case
    {
        bool withImages;
        int capX;
        int shift;
    };
    for (const Case c :
         {Case{false, 28, 1}, Case{true, 28, 0}, Case{false, -1, 1}, Case{true, -1, 0}}) {
        button->SetImages(c.withImages ? &images : nullptr); // no image index: no icon
        button->SetCapX(c.capX);
        button->SetCapY(7);
        const QRect up = CaptionBox(QStringLiteral("F5"));
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        const QRect pressed = CaptionBox(QStringLiteral("F5"));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
        // A null up box would mean the caption drew nothing, so the shift comparison would prove
        // nothing.
        ASSERT_FALSE(up.isNull());
        EXPECT_EQ(pressed, up.translated(c.shift, 0)) << c.withImages << " " << c.capX;
    }
}

TEST_F(GradiButtonTest, IconIsDrawnAtItsPlaceInEveryState)
{
    // The 4x4 red pixmap placed at (6,14) covers (6,14) through (9,17), and both corners are
    // checked.
    QPixmap red(4, 4);
    red.fill(Qt::red);
    const QList<QPixmap> images{red};
    button->SetImages(&images);
    button->SetImageIndex(0);
    button->SetIconX(6);
    button->SetIconY(14);
    EXPECT_EQ(At(Paint(*button), 6, 14), Rgb(255, 0, 0));
    EXPECT_EQ(At(Paint(*button), 9, 17), Rgb(255, 0, 0));
    // Index 1 is past the one-image list, so no icon is drawn.
    button->SetImageIndex(1); // outside the list
    EXPECT_NE(At(Paint(*button), 6, 14), Rgb(255, 0, 0));
}

TEST_F(GradiButtonTest, SpaceShowsPressedAndClicksOnRelease)
{
    // Space works like a mouse hold. The press draws the button pressed, a second press adds no
    // click, the release clicks and redraws the up band, and Shift+Space gives no click.
    ShowActive();
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    QSignalSpy clicked(button, &TkvGradiButton::clicked);
    QTest::keyPress(button, Qt::Key_Space);
    EXPECT_EQ(At(Paint(*button), 20, 12), Gray(249));
    QTest::keyPress(button, Qt::Key_Space, Qt::NoModifier); // auto-repeat changes nothing
    EXPECT_EQ(clicked.count(), 0);
    QTest::keyRelease(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(At(Paint(*button), 20, 12), Rgb(244, 241, 227));
    QTest::keyClick(button, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(GradiButtonTest, DialogKeysClickDefaultAndCancelButtonsUnlessAControlUsesThem)
{
    // The single-line edit does not use Return, but the multi-line memo does, so Return typed in
    // the memo must not click the default button.
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(100, 10, 80, 20);
    auto *memo = new QPlainTextEdit(&window);
    memo->setGeometry(100, 40, 80, 40);
    ShowActive();
    QSignalSpy clicked(button, &TkvGradiButton::clicked);

    struct Case
    {
        QWidget *focus;
        bool isDefault;
        bool isCancel;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    // Return or keypad Enter clicks the default button, Shift+Return does not, Escape clicks only
    // the cancel button, and Return on the focused default button clicks it.
    const Case cases[] = {
        {edit, true, false, Qt::Key_Return, Qt::NoModifier, 1},
        {edit, true, false, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {edit, true, false, Qt::Key_Return, Qt::ShiftModifier, 0},
        {edit, false, false, Qt::Key_Return, Qt::NoModifier, 0},
        {edit, false, true, Qt::Key_Escape, Qt::NoModifier, 1},
        {edit, true, false, Qt::Key_Escape, Qt::NoModifier, 0},
        {memo, true, false, Qt::Key_Return, Qt::NoModifier, 0},
        {button, true, false, Qt::Key_Return, Qt::NoModifier, 1},
    };
    for (const Case &c : cases) {
        button->SetDefault(c.isDefault);
        button->SetCancel(c.isCancel);
        c.focus->setFocus();
        // The spy is cleared before each case, so every count covers that case alone.
        clicked.clear();
        QTest::keyClick(c.focus, c.key, c.modifiers);
        EXPECT_EQ(clicked.count(), c.clicks) << c.focus->metaObject()->className() << " key "
                                             << c.key << " modifiers " << c.modifiers;
    }
    // A disabled default button is never clicked by Return.
    button->SetDefault(true);
    button->setEnabled(false);
    edit->setFocus();
    clicked.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(GradiButtonTest, AcceleratorClicks)
{
    button->setText(QStringLiteral("&Open"));
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(100, 10, 80, 20);
    ShowActive();
    edit->setFocus();
    QSignalSpy clicked(button, &TkvGradiButton::clicked);
    // Alt+O reaches the "&Open" button even though the edit has the focus.
    QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(GradiButtonTest, DoubleClickGivesTwoClicksWithDoubleClickedBetween)
{
    ShowActive();
    QStringList events;
    // The expected order is: the first click, then doubleClicked while the button is still drawn
    // pressed, then a second click on the final release.
    QObject::connect(button, &TkvGradiButton::clicked, [&] { events << QStringLiteral("click"); });
    QObject::connect(button, &TkvGradiButton::doubleClicked, [&] {
        // Drawn pressed before the notice.
        events << (At(Paint(*button), 20, 12) == Gray(249) ? QStringLiteral("double pressed")
                                                           : QStringLiteral("double up"));
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseDClick(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(events,
              QStringList({QStringLiteral("click"), QStringLiteral("double pressed"),
                           QStringLiteral("click")}));
}

TEST_F(GradiButtonTest, ModalResultEndsTheDialogAfterTheClick)
{
    QDialog dialog;
    auto *ok = new TkvGradiButton(QStringLiteral("O.K."), &dialog);
    ok->SetColors(aboutColors);
    ok->SetModalResult(1);
    int resultDuringClick = -1;
    // The click handler must see result 0, because the modal result is applied only after clicked
    // has been emitted; afterwards the dialog has result 1 and is hidden.
    QObject::connect(ok, &TkvGradiButton::clicked, [&] { resultDuringClick = dialog.result(); });
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(resultDuringClick, 0);
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(GradiButtonTest, ActionGivesEnabledTextAndToolTipAndRunsOnClick)
{
    // The button follows the action's enabled state, text and tooltip. Once the frame sets the
    // text directly, later text changes on the action no longer reach the button.
    QAction action(QStringLiteral("auto"));
    action.setToolTip(QStringLiteral("자동 전송"));
    action.setEnabled(false);
    button->SetAction(&action);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("auto"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("자동 전송"));
    action.setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    button->setText(QStringLiteral("F5")); // set by the frame: no longer the action's text
    action.setText(QStringLiteral("other"));
    EXPECT_EQ(button->text(), QStringLiteral("F5"));

    ShowActive();
    QSignalSpy triggered(&action, &QAction::triggered);
    // A click on the button triggers the linked action exactly once.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(GradiButtonTest, MenuOpenedOnMouseDownLeavesTheButtonUp)
{
    ShowActive();
    QMenu menu;
    menu.addAction(QStringLiteral("AT"));
    // A popup opened from mouseDown takes the mouse away, and the button must not stay drawn
    // pressed.
    QObject::connect(button, &TkvGradiButton::mouseDown,
                     [&] { menu.popup(button->mapToGlobal(QPoint(0, 0))); });
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_NE(At(Paint(*button), 20, 12), Gray(249));
    menu.close();
}

TEST_F(GradiButtonTest, DestroyedColourSetLeavesTheButtonWithoutItsOwnPainting)
{
    // Once the colour set is destroyed, Colors() becomes null and the button paints nothing of its
    // own, so the sample keeps the magenta background.
    auto colors = std::make_unique<TkvGradiColors>();
    button->SetColors(colors.get());
    colors.reset();
    EXPECT_EQ(button->Colors(), nullptr);
    const QImage image = Paint(*button);
    EXPECT_EQ(At(image, 20, 12), Rgb(255, 0, 255)); // untouched
}

// A band drawn as a fill covers exactly the pixels of the pen line it stands for: along a row
// or a column, reversed, slanted, of no length, and partly or wholly outside the image.
TEST(GradiBand, CoversThePixelsOfThePenLine)
{
    // The image is 12x9. The cases cover a row, a column, a single point, reversed ends, lines
    // crossing the edges, row 12 and column 13 lying wholly outside, and two slanted lines.
    const struct
    {
        int x1, y1, x2, y2;
    } cases[] = {
        {0, 3, 12, 3},  {2, 0, 2, 9},   {1, 1, 1, 1},   {9, 4, 2, 4}, {5, 8, 5, 1},  {-3, 2, 20, 2},
        {4, -5, 4, 30}, {0, 12, 9, 12}, {13, 0, 13, 9}, {1, 1, 8, 6}, {11, 0, 0, 8},
    };
    for (const auto &c : cases) {
        QImage line(12, 9, QImage::Format_RGB32);
        line.fill(Qt::black);
        // The band image is a copy of the black image, so both start out identical and only the
        // drawing can make them differ.
        QImage band = line;
        TGdiCanvas pen(line);
        pen.SetPen(QColor(10, 120, 230));
        pen.Line(c.x1, c.y1, c.x2, c.y2);
        TGdiCanvas fill(band);
        GradiBand(fill, c.x1, c.y1, c.x2, c.y2, QColor(10, 120, 230));
        // The whole images are compared, so a single extra or missing pixel fails the case.
        EXPECT_EQ(band, line) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

} // namespace
