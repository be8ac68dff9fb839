#include "app/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

namespace {

// Lives as a child of the window it watches, so that it goes with it.
class TFirstPaintWatch : public QObject
{
public:
    TFirstPaintWatch(QWidget &window, std::function<void()> work)
        : QObject(&window),
          FWork(std::move(work))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The window's own paint comes before its children's: the work waits until the
            // whole picture is painted and flushed.
            QTimer::singleShot(0, this, [this] {
                FWork();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> FWork;
};

} // namespace

void RunAfterFirstPaint(QWidget &window, std::function<void()> work)
{
    new TFirstPaintWatch(window, std::move(work));
}

void ReleaseStartupMemory()
{
    // Building the window frees much of what it allocated (text layouts, font look-ups, the
    // font configuration's parse); glibc keeps such memory unless asked to give it back.
    malloc_trim(0);
}
