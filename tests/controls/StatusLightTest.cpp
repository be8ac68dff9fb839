/*
 * Checks that the status light reports its lit state and, grabbed after each change, paints its
 * centre yellow when lit and in its NotLitColor otherwise.
 */
#include "controls/StatusLight.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QColor CentrePixel(TApdStatusLight &light)
{
    const QImage image = light.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(StatusLightTest, ShowsYellowWhenLitAndGrayOtherwise)
{
    TApdStatusLight light;
    // Sized to its hint first, so the grab has a real centre pixel to read.
    light.resize(light.sizeHint());
    EXPECT_FALSE(light.Lit());
    EXPECT_EQ(CentrePixel(light), TApdStatusLight::NotLitColor);

    light.SetLit(true);
    EXPECT_TRUE(light.Lit());
    EXPECT_EQ(CentrePixel(light), QColor(Qt::yellow));

    light.SetLit(false);
    EXPECT_FALSE(light.Lit());
    EXPECT_EQ(CentrePixel(light), TApdStatusLight::NotLitColor);
}

} // namespace
