// Work held back until the window's first picture is painted.

#include "app/AfterFirstPaint.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its own paints, so that a test sees whether work ran before or after one.
class TCountingWidget : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        ++paints;
    }
};

TEST(AfterFirstPaint, RunsOnceAfterTheFirstPaintIsDone)
{
    TCountingWidget window;
    window.resize(120, 80);
    int runs = 0;
    int paintsWhenRun = -1;
    RunAfterFirstPaint(window, [&] {
        ++runs;
        paintsWhenRun = window.paints;
    });
    QApplication::processEvents();
    EXPECT_EQ(runs, 0); // nothing painted yet

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 1; }));
    EXPECT_GE(paintsWhenRun, 1);

    window.repaint();
    window.update();
    QTest::qWait(20);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstPaint, NothingRunsWhenTheWindowGoesFirst)
{
    int runs = 0;
    auto window = std::make_unique<QWidget>();
    RunAfterFirstPaint(*window, [&] { ++runs; });
    // The paint posts the work; the window goes before the event loop gets to it.
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QApplication::sendEvent(window.get(), &paint);
    window.reset();
    QTest::qWait(20);
    EXPECT_EQ(runs, 0);
}

} // namespace
