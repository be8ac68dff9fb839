/*
 * Holds the single process-wide spy and routes the controls' events to it and to Qt's
 * accessibility layer.
 */
#include "controls/AccessibleNotice.h"

#include <QAccessible>

namespace {

TAccessibleSpy Spy = nullptr;

} // namespace

bool AccessibleListening()
{
    return Spy || QAccessible::isActive();
}

void NotifyAccessible(QAccessibleEvent *event)
{
    if (Spy)
        Spy(event);
    QAccessible::updateAccessibility(event);
}

TAccessibleSpy SetAccessibleSpy(TAccessibleSpy spy)
{
    const TAccessibleSpy old = Spy;
    Spy = spy;
    return old;
}
