/*
 * Checks the simpler panel controls by grabbing them as images and reading single pixels:
 * TkvPalette's shade calculation, the BorderThick ranges of TkvBox and TkvColorPanel, per-edge
 * colours on TkvColorPanel, TkvCBox's caption point, TkvBlackPanel's sunken frame with and without
 * a palette, and TkvFlat's border lines. Grab converts every capture to RGB32 so comparisons
 * through At do not depend on the widget's native format.
 */
#include "LookTestSupport.h"
#include "controls/KvBlackPnl.h"
#include "controls/KvCBox.h"
#include "controls/KvColorPanel.h"
#include "controls/KvFlat.h"
#include "controls/KvPal.h"

#include <gtest/gtest.h>

#include <memory>

using looktest::At;
using looktest::DiffBox;
using looktest::Gray;
using looktest::Rgb;

namespace {

QImage Grab(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(Palette, CalcShadesStepsInFifthsFromTheBrightest)
{
    struct Case
    {
        TColor brightest, darkest, bright, face, dark;
    };
    // The third case shows the step is truncated before it is added: blue (64 - 10) / 5 is 10.8,
    // truncated to 10, giving 20, 30, 40 rather than 20, 31, 42.
    const Case cases[] = {
        {11783167, 6467839, 10733311, 9683455, 8633599},
        {RgbColor(50, 60, 70), RgbColor(50, 60, 70), RgbColor(50, 60, 70), RgbColor(50, 60, 70),
         RgbColor(50, 60, 70)},
        // Darkest brighter than brightest: negative steps, the shades grow brighter.
        {RgbColor(10, 10, 10), RgbColor(60, 60, 64), RgbColor(20, 20, 20), RgbColor(30, 30, 30),
         RgbColor(40, 40, 40)},
    };
    for (const Case &c : cases) {
        TkvPalette palette;
        palette.SetABrightestColor(c.brightest);
        palette.SetEDarkestColor(c.darkest);
        palette.CalcShades();
        EXPECT_EQ(palette.BBrightColor(), c.bright) << c.brightest;
        EXPECT_EQ(palette.CFaceColor(), c.face) << c.brightest;
        EXPECT_EQ(palette.DDarkColor(), c.dark) << c.brightest;
        EXPECT_EQ(palette.EDarkestColor(), c.darkest);
    }
}

TEST(Palette, WritingAnEndColourRecomputesNothing)
{
    TkvPalette palette;
    palette.SetABrightestColor(11783167);
    palette.SetEDarkestColor(6467839);
    // The middle shades stay zero until CalcShades is called.
    EXPECT_EQ(palette.BBrightColor(), 0);
    // Index 4 reads the darkest colour.
    EXPECT_EQ(palette.GetByIndex(4), 6467839);
}

TEST(BorderThick, BoxTakesOneToSixAndColourPanelAnyValue)
{
    struct Case
    {
        int value;
        int box;
        int colourPanel;
    };
    // The box ignores values outside 1 to 6 and keeps its previous 3; the colour panel stores any
    // value, negative ones included.
    const Case cases[] = {{0, 3, 0}, {7, 3, 7}, {1, 1, 1}, {6, 6, 6}, {-2, 3, -2}};
    for (const Case &c : cases) {
        TkvBox box;
        box.SetBorderThick(3);
        box.SetBorderThick(c.value);
        EXPECT_EQ(box.BorderThick(), c.box) << c.value;
        TkvColorPanel panel;
        panel.SetBorderThick(c.value);
        EXPECT_EQ(panel.BorderThick(), c.colourPanel) << c.value;
    }
}

class ColorPanelTest : public ::testing::Test
{
protected:
    ColorPanelTest()
    {
        panel.resize(40, 30);
        // A white face makes the edge pixels stand out.
        panel.SetColor(clWhite);
    }
    TkvColorPanel panel;
};

TEST_F(ColorPanelTest, EachEdgeInItsOwnColour)
{
    panel.SetClrLeft(RgbColor(255, 0, 0));
    panel.SetClrTop(RgbColor(0, 255, 0));
    panel.SetClrRight(RgbColor(0, 0, 255));
    panel.SetClrBottom(RgbColor(9, 9, 9));
    const QImage image = Grab(panel);
    EXPECT_EQ(At(image, 0, 15), Rgb(255, 0, 0));
    EXPECT_EQ(At(image, 20, 0), Rgb(0, 255, 0));
    EXPECT_EQ(At(image, 0, 0), Rgb(0, 255, 0)); // top drawn after left
    EXPECT_EQ(At(image, 39, 15), Rgb(0, 0, 255));
    EXPECT_EQ(At(image, 20, 29), Rgb(9, 9, 9));
    EXPECT_EQ(At(image, 39, 29), Rgb(9, 9, 9));
    // At the default thickness each edge is one pixel wide, so the next column in is face.
    EXPECT_EQ(At(image, 1, 15), Rgb(255, 255, 255));
}

TEST_F(ColorPanelTest, NoneEdgesDrawNothing)
{
    // clNone on every edge draws no outline, leaving the whole panel the face colour.
    panel.SetEdgeColors(clNone);
    const QImage image = Grab(panel);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(At(image, x, y), Rgb(255, 255, 255)) << x << "," << y;
    // A single edge can be switched back on alone.
    panel.SetClrTop(clBlack);
    const QImage top = Grab(panel);
    EXPECT_EQ(At(top, 20, 0), Gray(0));
    EXPECT_EQ(At(top, 0, 15), Gray(255));
}

TEST_F(ColorPanelTest, ThickEdgesAreCentredOnTheOutermostPixels)
{
    panel.SetEdgeColors(clNone);
    panel.SetClrLeft(clBlack);
    // A 7-pixel edge centred on column 0 covers columns -3 to 3, so only columns 0 to 3 land
    // inside the widget.
    panel.SetBorderThick(7);
    const QImage image = Grab(panel);
    EXPECT_EQ(At(image, 3, 15), Gray(0));
    EXPECT_EQ(At(image, 4, 15), Gray(255));
    panel.SetBorderThick(1);
    EXPECT_EQ(At(Grab(panel), 1, 15), Gray(255));
}

TEST(CBox, CaptionPointIsOneBelowAndRightOfCapXCapY)
{
    TkvCBox box;
    box.resize(80, 20);
    QFont font = box.font();
    font.setStyleStrategy(QFont::NoAntialias);
    box.setFont(font);
    box.SetCaption(QStringLiteral("Tx"));
    auto captionBox = [&](int capX, int capY) {
        box.SetCapX(capX);
        box.SetCapY(capY);
        QImage with(box.size(), QImage::Format_ARGB32_Premultiplied);
        with.fill(Qt::transparent);
        box.render(&with, QPoint(), QRegion(), QWidget::RenderFlags()); // no background
        QImage empty(box.size(), QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return DiffBox(empty, with);
    };
    const QRect atOrigin = captionBox(0, -1); // drawn at (1, 0)
    const QRect inside = captionBox(5, 3);    // drawn at (6, 4)
    ASSERT_FALSE(atOrigin.isNull());
    // Moving the point by (5, 4) moves the drawn text by exactly (5, 4), so the one-pixel offset
    // holds at any point.
    EXPECT_EQ(inside, atOrigin.translated(5, 4));
    // Without a point: one line, vertically centred.
    const QRect centred = captionBox(-1, 7);
    // The caption must sit within three pixels of the 20-pixel height's middle, allowing for font
    // metrics.
    EXPECT_NEAR(centred.center().y(), 10, 3);
}

TEST(BlackPanel, SunkenDoubleFrameAroundBlack)
{
    TkvBlackPanel panel;
    panel.resize(30, 20);
    struct Case
    {
        int x, y;
        Rgb withoutPalette;
        Rgb withPalette;
    };
    // With a palette, its four shades replace the built-in greys one for one: dark on the outer
    // top and left, bright on the outer right and bottom, darkest on the inner top and left, face
    // on the inner right and bottom.
    const Case cases[] = {
        {0, 10, Gray(192), Rgb(30, 0, 0)},  // outer left: dark
        {10, 0, Gray(192), Rgb(30, 0, 0)},  // outer top: dark
        {29, 10, Gray(255), Rgb(10, 0, 0)}, // outer right: bright
        {10, 19, Gray(255), Rgb(10, 0, 0)}, // outer bottom: bright
        {1, 10, Gray(128), Rgb(40, 0, 0)},  // inner left: darkest
        {10, 1, Gray(128), Rgb(40, 0, 0)},  // inner top: darkest
        {28, 10, Gray(192), Rgb(20, 0, 0)}, // inner right: face
        {10, 18, Gray(192), Rgb(20, 0, 0)}, // inner bottom: face
        // Corners: the top line owns the top left, the right and bottom lines the rest.
        {0, 0, Gray(192), Rgb(30, 0, 0)},
        {29, 0, Gray(255), Rgb(10, 0, 0)},
        {0, 19, Gray(255), Rgb(10, 0, 0)},
        {29, 19, Gray(255), Rgb(10, 0, 0)},
        {1, 1, Gray(128), Rgb(40, 0, 0)},
        {28, 1, Gray(192), Rgb(20, 0, 0)},
        {1, 18, Gray(192), Rgb(20, 0, 0)},
        {28, 18, Gray(192), Rgb(20, 0, 0)},
        {10, 10, Gray(0), Gray(0)},
        {2, 2, Gray(0), Gray(0)},
        {27, 17, Gray(0), Gray(0)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(At(Grab(panel), c.x, c.y), c.withoutPalette) << c.x << "," << c.y;

    auto palette = std::make_unique<TkvPalette>();
    palette->SetBBrightColor(RgbColor(10, 0, 0));
    palette->SetCFaceColor(RgbColor(20, 0, 0));
    palette->SetDDarkColor(RgbColor(30, 0, 0));
    palette->SetEDarkestColor(RgbColor(40, 0, 0));
    panel.SetColorPalette(palette.get());
    for (const Case &c : cases)
        EXPECT_EQ(At(Grab(panel), c.x, c.y), c.withPalette) << c.x << "," << c.y;

    palette.reset(); // the box drops the link
    EXPECT_EQ(panel.ColorPalette(), nullptr);
    // Once the link is gone, the built-in grey returns.
    EXPECT_EQ(At(Grab(panel), 0, 10), Gray(192));
}

TEST(Flat, FilledBarWithSilverLinesOnItsBorderSides)
{
    TkvFlat flat;
    flat.resize(30, 16);
    flat.SetColor(clBlack);
    // With no border flags set, the whole bar is the fill colour.
    EXPECT_EQ(At(Grab(flat), 0, 8), Gray(0));
    // Only the flagged sides receive a silver line.
    flat.SetBorder(TBorder::brLeft | TBorder::brBottom);
    const QImage image = Grab(flat);
    EXPECT_EQ(At(image, 0, 8), Gray(192));
    EXPECT_EQ(At(image, 15, 15), Gray(192));
    EXPECT_EQ(At(image, 29, 15), Gray(0)); // bottom line stops before the last column
    EXPECT_EQ(At(image, 15, 0), Gray(0));
}

} // namespace
