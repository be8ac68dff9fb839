/*
 * Covers the low-level painting helpers the controls rely on: TGradiStepper's band colours,
 * ClampByte, GrayImage, conversion between TColor and QColor, and TGdiCanvas's line, rectangle and
 * rounded-rectangle drawing on an RGB32 image. Bands drives a stepper once per band to collect the
 * colours a gradient face would get. The rounded-rectangle test compares the canvas with an
 * independent pixel model across sizes, corners, fills and offsets, so any change to the corner
 * rule fails as a full-image mismatch.
 */
#include "LookTestSupport.h"
#include "controls/ColorConv.h"
#include "controls/GdiCanvas.h"
#include "controls/GradiPaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

using looktest::At;
using looktest::Rgb;

namespace {

// The colours of n bands from begin toward end over a face of the given size.
std::vector<Rgb> Bands(Rgb begin, Rgb end, int size, int n)
{
    const auto [r0, g0, b0] = begin;
    const auto [r1, g1, b1] = end;
    // The stepper takes the face size, not the band count, so n may differ from size.
    TGradiStepper colour(QColor(r0, g0, b0), QColor(r1, g1, b1), size);
    std::vector<Rgb> bands;
    for (int i = 0; i < n; ++i) {
        // Read before Step, so the first band is the begin colour itself.
        bands.emplace_back(colour.Color().red(), colour.Color().green(), colour.Color().blue());
        colour.Step();
    }
    return bands;
}

TEST(GradiStepper, AboutOkButtonStepsDownOnePerBandPastTheEndColour)
{
    // 75 x 25 button with the default colours: 23 bands; red and green end below 244 and 239.
    const auto bands = Bands({255, 252, 238}, {244, 239, 213}, 25, 23);
    // Each band adds the step to the already truncated value, so fractions are lost every time and
    // the run passes the end colour; band 22 reaches 233, 230, 216.
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(bands[i], Rgb(255 - i, 252 - i, 238 - i)) << "band " << i;
    EXPECT_EQ(bands.back(), Rgb(233, 230, 216));
}

TEST(GradiStepper, MonitorSet2On39PixelsEndsAt219)
{
    // Each band drops one level, so 37 bands fall 36 levels, from 255 to 219.
    const auto bands = Bands({255, 255, 255}, {246, 246, 246}, 39, 37);
    EXPECT_EQ(bands.front(), Rgb(255, 255, 255));
    EXPECT_EQ(bands.back(), Rgb(219, 219, 219));
}

TEST(GradiStepper, IncrementBelowOneNeverRaisesAChannel)
{
    // A rise of 20 over 40 pixels is 0.5 per band; truncation drops it each time, so the channels
    // stay at 0.
    for (const Rgb &band : Bands({0, 0, 0}, {20, 20, 20}, 40, 38))
        EXPECT_EQ(band, Rgb(0, 0, 0));
}

TEST(GradiStepper, SendItemBandsDropByFiveAndStopAtZero)
{
    const auto bands = Bands({90, 90, 90}, {0, 0, 0}, 21, 21);
    for (int i = 0; i < 21; ++i) {
        // 90 - 90/21 = 85.71 truncates to 85, and 85 - 4.29 gives 80.71, truncated to 80, so the
        // drop is 5 per band until the clamp at 0.
        const int v = std::max(0, 90 - 5 * i);
        EXPECT_EQ(bands[i], Rgb(v, v, v)) << "band " << i;
    }
}

TEST(GradiStepper, ZeroSizeFaceKeepsTheBeginColour)
{
    // With size zero the colour never moves off the begin value.
    const auto bands = Bands({10, 20, 30}, {200, 200, 200}, 0, 3);
    EXPECT_EQ(bands.back(), Rgb(10, 20, 30));
}

TEST(ClampByte, TruncatesTowardZeroThenClamps)
{
    struct Case
    {
        float in;
        int out;
    };
    // Truncation, not rounding: 0.99 gives 0 and 254.9 gives 254, while negatives and NaN become 0
    // and anything above 255 becomes 255.
    const Case cases[] = {
        {-4.28f, 0},   {-0.5f, 0},    {0.99f, 0},    {85.71f, 85},
        {254.9f, 254}, {255.0f, 255}, {300.0f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(ClampByte(c.in), c.out) << c.in;
}

TEST(GrayImage, WeightsBlueGreenRedAndDividesByTheDivisor)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    image.setPixel(1, 0, qRgb(234, 117, 0));
    image.setPixel(2, 0, qRgb(0, 0, 255));
    QImage light = image;
    GrayImage(light, 120);
    EXPECT_EQ(At(light, 0, 0), looktest::Gray(229));
    EXPECT_EQ(At(light, 1, 0), looktest::Gray(124));
    EXPECT_EQ(At(light, 2, 0), looktest::Gray(25));
    QImage dark = image;
    // A larger divisor gives a darker result: white turns 229 at 120 but 162 at 170.
    GrayImage(dark, 170);
    EXPECT_EQ(At(dark, 0, 0), looktest::Gray(162));
}

TEST(ColorConv, SystemColoursTakeTheMatchingPaletteRole)
{
    QPalette palette;
    struct Case
    {
        TColor color;
        QPalette::ColorRole role;
    };
    const Case cases[] = {
        {clBtnFace, QPalette::Button},      {clWindow, QPalette::Base},
        {clWindowText, QPalette::Text},     {clBtnText, QPalette::ButtonText},
        {clHighlight, QPalette::Highlight}, {clHighlightText, QPalette::HighlightedText},
        {clBtnHighlight, QPalette::Light},  {clBtnShadow, QPalette::Dark}};
    // Each role gets a distinct colour, so a wrong mapping picks a visibly different value.
    int shade = 10;
    for (const Case &c : cases) {
        palette.setColor(QPalette::Active, c.role, QColor(shade, 255 - shade, 200));
        shade += 7;
    }
    for (const Case &c : cases)
        EXPECT_EQ(TColorToQColor(c.color, palette), palette.color(QPalette::Active, c.role))
            << c.color;
}

TEST(ColorConv, PlainColoursAreRedInTheLowByte)
{
    // Plain TColor values hold red in the low byte, then green, then blue.
    EXPECT_EQ(TColorToQColor(15662335, QPalette()), QColor(255, 252, 238));
    // QColorToTColor packs the channels the same way in reverse.
    EXPECT_EQ(QColorToTColor(QColor(255, 175, 96)), 6336511);
    // A system colour the system does not know is black.
    EXPECT_EQ(TColorToQColor(TColor(0xFF000063), QPalette()), QColor(0, 0, 0));
}

class CanvasTest : public ::testing::Test
{
protected:
    CanvasTest()
        : image(8, 8, QImage::Format_RGB32),
          canvas(image)
    {
        image.fill(Qt::white);
        canvas.SetPen(Qt::black);
    }
    bool Ink(int x, int y) const { return image.pixel(x, y) == qRgb(0, 0, 0); }

    QImage image;
    TGdiCanvas canvas;
};

TEST_F(CanvasTest, LineLeavesOutItsEndPoint)
{
    // A line leaves out its end point, so (1, 1) to (5, 1) inks columns 1 to 4 only.
    canvas.Line(1, 1, 5, 1);
    EXPECT_TRUE(Ink(1, 1));
    EXPECT_TRUE(Ink(4, 1));
    EXPECT_FALSE(Ink(5, 1));
    canvas.Line(2, 6, 2, 6); // empty
    EXPECT_FALSE(Ink(2, 6));
}

TEST_F(CanvasTest, RoundRectWithFourPixelCornersCutsOnePixel)
{
    // Right and bottom are exclusive, so the box spans 0 to 7, and a corner size of 4 cuts a
    // single pixel at each corner.
    canvas.RoundRect(0, 0, 8, 8, 4, 4, false);
    EXPECT_FALSE(Ink(0, 0));
    EXPECT_TRUE(Ink(1, 0));
    EXPECT_TRUE(Ink(0, 1));
    EXPECT_FALSE(Ink(1, 1));
    EXPECT_FALSE(Ink(7, 7));
    EXPECT_TRUE(Ink(6, 7));
    EXPECT_TRUE(Ink(7, 4));
    EXPECT_FALSE(Ink(4, 4));
}

// Every pixel of a rounded rectangle follows the rule: inside when its centre lies within the
// shape, outline when a side neighbour does not, for any size, corner, fill and placement
// (also partly outside the image).
TEST(CanvasRoundRect, EveryPixelFollowsTheCentreRule)
{
    const auto expected = [](int x1, int y1, int w, int h, int a, int b, bool filled) {
        QImage image(14, 12, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The model clamps each corner size to the box and uses half of it as the ellipse radius.
        const double rx = std::clamp(a, 0, w) / 2.0;
        const double ry = std::clamp(b, 0, h) / 2.0;
        const auto inside = [&](int u, int v) {
            if (u < 0 || v < 0 || u >= w || v >= h)
                return false;
            if (rx <= 0 || ry <= 0)
                return true;
            // For a pixel in a corner strip, cu and cv are the ellipse centre; -1 marks the
            // straight middle, which is always inside.
            const double cu = u < rx ? rx : (u >= w - rx ? w - rx : -1);
            const double cv = v < ry ? ry : (v >= h - ry ? h - ry : -1);
            if (cu < 0 || cv < 0)
                return true;
            // Pixel centres, at +0.5, are tested against a unit ellipse.
            const double du = (u + 0.5 - cu) / rx;
            const double dv = (v + 0.5 - cv) / ry;
            return du * du + dv * dv <= 1.0;
        };
        for (int v = 0; v < h; ++v) {
            for (int u = 0; u < w; ++u) {
                const int x = x1 + u;
                const int y = y1 + v;
                // Pixels off the image are skipped, so boxes partly outside compare only their
                // visible part.
                if (!inside(u, v) || x < 0 || y < 0 || x >= image.width() || y >= image.height())
                    continue;
                // A pixel is outline when any of its four side neighbours falls outside the shape;
                // otherwise it is filled only when filled is set.
                if (!inside(u - 1, v) || !inside(u + 1, v) || !inside(u, v - 1)
                    || !inside(u, v + 1))
                    image.setPixel(x, y, qRgb(0, 0, 0));
                else if (filled)
                    image.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
        return image;
    };
    for (const QPoint at : {QPoint(0, 0), QPoint(3, 2), QPoint(-2, -3), QPoint(6, 5)}) {
        for (int w = 1; w <= 12; ++w) {
            for (int h = 1; h <= 11; h += 2) {
                for (int a = 0; a <= 13; a += 1) {
                    for (const bool filled : {false, true}) {
                        // The corner height is derived from a and w, covering many pairings
                        // without another loop; values up to 13 include zero and sizes larger than
                        // the box.
                        const int b = (a * 3 + w) % 14;
                        QImage image(14, 12, QImage::Format_RGB32);
                        image.fill(Qt::white);
                        TGdiCanvas canvas(image);
                        canvas.SetPen(Qt::black);
                        canvas.SetBrush(Qt::red);
                        // Right and bottom are passed as exclusive coordinates, x + w and y + h.
                        canvas.RoundRect(at.x(), at.y(), at.x() + w, at.y() + h, a, b, filled);
                        ASSERT_EQ(image, expected(at.x(), at.y(), w, h, a, b, filled))
                            << at.x() << "," << at.y() << " " << w << "x" << h << " corner " << a
                            << "x" << b << (filled ? " filled" : "");
                    }
                }
            }
        }
    }
}

TEST_F(CanvasTest, RectangleOutlineStopsBeforeItsRightAndBottomEdges)
{
    canvas.SetBrush(Qt::red);
    // The outline covers 1 to 4 on each axis, and the brush fills the inside.
    canvas.Rectangle(1, 1, 5, 5, true);
    EXPECT_TRUE(Ink(4, 4));
    EXPECT_FALSE(Ink(5, 4));
    EXPECT_EQ(At(image, 2, 2), Rgb(255, 0, 0));
}

} // namespace
