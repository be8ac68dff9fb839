/*
 * Reports a status light as a read-only, unfocusable check box whose checked flag is read from the
 * light at each query.
 */
#include "controls/StatusLightAccessible.h"

#include "controls/StatusLight.h"

TStatusLightAccessible::TStatusLightAccessible(TApdStatusLight *light)
    : QAccessibleWidget(light, QAccessible::CheckBox)
{
}

QAccessible::State TStatusLightAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = static_cast<const TApdStatusLight *>(widget())->Lit();
    s.readOnly = true;
    s.focusable = false;
    return s;
}
