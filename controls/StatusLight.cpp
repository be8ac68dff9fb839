/*
 * Draws a round light that is yellow when lit and gray otherwise, and tells screen readers of its
 * state at a limited rate. SetLit stores the state and repaints. While someone is listening,
 * NoticeLit either sends the notice at once or starts a single-shot timer for the rest of the
 * interval. SendLitNotice sends only when the state differs from the one last reported.
 */
#include "controls/StatusLight.h"

#include "controls/AccessibleFactory.h"
#include "controls/AccessibleNotice.h"

#include <QAccessible>
#include <QPainter>

namespace {

// Shortest gap, in milliseconds, between two notices to screen readers.
constexpr int NoticeIntervalMs = 250;

} // namespace

TApdStatusLight::TApdStatusLight(QWidget *parent)
    : QWidget(parent)
{
    InstallAccessibleFactory();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FNoticeTimer.setSingleShot(true);
    // When it fires, the timer reports whatever FLit is by then, so the last state is always the
    // one heard.
    FNoticeTimer.callOnTimeout(this, &TApdStatusLight::SendLitNotice);
}

void TApdStatusLight::SetLit(bool lit)
{
    if (lit == FLit)
        return;
    FLit = lit;
    update();
    // While nobody listens, the noticed state follows the light, so a later notice is not sent for
    // a change nobody heard.
    if (AccessibleListening())
        NoticeLit();
    else
        FNoticedLit = lit;
}

void TApdStatusLight::NoticeLit()
{
    // A pending notice picks up the newest FLit when it fires, so a further change needs no new
    // timer.
    if (FNoticeTimer.isActive())
        return;
    // Before the first notice the clock is invalid and counts as a full interval, so the first
    // change goes out at once. Example: 100 ms since the last notice starts the timer for 150 ms.
    const qint64 since = FSinceNotice.isValid() ? FSinceNotice.elapsed() : NoticeIntervalMs;
    if (since >= NoticeIntervalMs)
        SendLitNotice();
    else
        FNoticeTimer.start(int(NoticeIntervalMs - since));
}

void TApdStatusLight::SendLitNotice()
{
    // A flicker that ended where it began tells nothing.
    if (FLit == FNoticedLit || !AccessibleListening())
        return;
    FNoticedLit = FLit;
    FSinceNotice.start();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    NotifyAccessible(&event);
}

QSize TApdStatusLight::sizeHint() const
{
    return {13, 13};
}

void TApdStatusLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = FLit ? LitColor : NotLitColor;
    painter.setPen(QPen(fill.darker(160), 1));
    painter.setBrush(fill);
    // One pixel less than the shorter side keeps the 1-pixel pen inside the widget.
    const qreal side = std::min(width(), height()) - 1.0;
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    painter.drawEllipse(box);
}
