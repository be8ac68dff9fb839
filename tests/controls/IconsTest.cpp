/*
 * Checks the built-in pictures: each menu and tool bar image and both tool bar extension arrows
 * are 16 by 16, partly drawn, partly clear and unlike one another, and indexes past either end
 * give null pixmaps. The program icon must offer 16, 32 and 48 pixel squares with clear corners
 * and an opaque centre.
 */
#include "controls/Icons.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Part of the picture is drawn and part is left transparent.
bool IsPicture(const QPixmap &pixmap)
{
    // Converted so qAlpha reads a real alpha whatever format the pixmap holds.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int clear = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            opaque += alpha == 255;
            clear += alpha == 0;
        }
    // More than 20 opaque and 5 clear pixels out of 256 rule out both a blank and a wholly filled
    // square.
    return opaque > 20 && clear > 5;
}

TEST(Icons, MenuAndToolBarPicturesAreDistinct16PixelImages)
{
    QList<QImage> seen;
    auto check = [&](const QPixmap &pixmap, const char *what, int index) {
        EXPECT_EQ(pixmap.size(), QSize(16, 16)) << what << index;
        EXPECT_TRUE(IsPicture(pixmap)) << what << index;
        const QImage image = pixmap.toImage();
        // QImage compares pixel by pixel, so two pictures drawn alike are caught.
        EXPECT_FALSE(seen.contains(image)) << what << index;
        seen << image;
    };
    for (int i = 0; i < 5; ++i)
        check(MenuImage(i), "menu image ", i);
    for (int i = 0; i < 3; ++i)
        check(ToolBarImage(i), "tool bar image ", i);
    check(ToolBarExtensionImage(Qt::Horizontal), "tool bar extension, horizontal", 0);
    check(ToolBarExtensionImage(Qt::Vertical), "tool bar extension, vertical", 0);
    EXPECT_TRUE(MenuImage(5).isNull());
    EXPECT_TRUE(MenuImage(-1).isNull());
    EXPECT_TRUE(ToolBarImage(3).isNull());
    EXPECT_EQ(MenuImages().size(), 5);
}

TEST(Icons, ProgramIconComesInThreeSizes)
{
    const QIcon icon = ProgramIcon();
    for (int size : {16, 32, 48}) {
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        // A square picture with rounded, transparent corners.
        const QImage image = icon.pixmap(size, size).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
    }
}

} // namespace
