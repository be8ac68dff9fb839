/*
 * Installs a TToolBarStyle wrapped around a fresh copy of the application's current style for each
 * test, then checks that it replaces only the two tool bar extension pictures while every other
 * standard icon stays the base style's. Pictures are compared as 16 × 16 ARGB32 images, and the
 * second test shows the wrapper's picture reaching the extension button of a real overflowing
 * QToolBar.
 */
#include "controls/ToolBarStyle.h"

#include "controls/Icons.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Rendering every icon to one size and one pixel format lets icons from different sources compare
// equal through QImage's operator== whenever their pixels match.
QImage Picture(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

class ToolBarStyle : public ::testing::Test
{
protected:
    ToolBarStyle()
    {
        QApplication::setStyle(
            new TToolBarStyle(QStyleFactory::create(QApplication::style()->name())));
    }
    ~ToolBarStyle() override { QApplication::setStyle(QStyleFactory::create(FBaseName)); }

    // Member initialisers run before the constructor body, so this holds the base style's name
    // before setStyle replaces the style; the destructor uses it to reinstall a fresh base.
    const QString FBaseName = QApplication::style()->name();
};

TEST_F(ToolBarStyle, KeepsTheBaseStyleAndDrawsOnlyTheExtensionButton)
{
    const QStyle *style = QApplication::style();
    const auto *wrapper = qobject_cast<const TToolBarStyle *>(style);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->baseStyle()->name(), FBaseName);

    EXPECT_EQ(Picture(style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)),
              Picture(QIcon(ToolBarExtensionImage(Qt::Horizontal))));
    EXPECT_EQ(Picture(style->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton)),
              Picture(QIcon(ToolBarExtensionImage(Qt::Vertical))));

    // Any other picture is the base style's own.
    std::unique_ptr<QStyle> base(QStyleFactory::create(FBaseName));
    for (const auto icon : {QStyle::SP_ArrowUp, QStyle::SP_MessageBoxWarning}) {
        const QImage own = Picture(base->standardIcon(icon));
        // Two null images would also compare equal, so this rules out a pass in which neither
        // style draws anything.
        EXPECT_FALSE(own.isNull()) << icon;
        EXPECT_EQ(Picture(style->standardIcon(icon)), own) << icon;
    }
}

TEST_F(ToolBarStyle, ATooNarrowToolBarShowsTheDrawnExtensionButton)
{
    QToolBar bar;
    // The main window's tool bar has a style sheet of its own, which puts a style over ours.
    bar.setStyleSheet(u"QToolBar { spacing: 0px; padding: 0px; }"_qs);
    bar.setIconSize(QSize(16, 16));
    for (int i = 0; i < 8; ++i) {
        auto *button = new QToolButton(&bar);
        button->setIcon(QIcon(ToolBarImage(i % 3)));
        bar.addWidget(button);
    }
    // Eight buttons with 16-pixel icons need more than the 60 pixels given, so the bar must
    // overflow; processEvents lets the layout run before the extension button is looked up.
    bar.resize(60, 24);
    bar.show();
    QApplication::processEvents();

    const auto *extension = bar.findChild<QToolButton *>(u"qt_toolbar_ext_button"_qs);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible());
    EXPECT_EQ(Picture(extension->icon()), Picture(QIcon(ToolBarExtensionImage(Qt::Horizontal))));
}

} // namespace
