/*
 * Presents a label or custom panel to screen readers as a button that may open a menu. The name
 * and description fall back to the tool tip when their accessible text is empty, and the value is
 * the label's text or the panel's caption. The pop-up flag comes from the widget's
 * OpensMenuProperty. Both the press and the show-menu actions post a Space key press to the
 * widget, so its own key handling does the work.
 */
#include "monitor/MenuButtonAccessible.h"

#include "controls/KvCustomPanel.h"
#include "monitor/KeyboardAccess.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

TMenuButtonAccessible::TMenuButtonAccessible(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::Button)
{
}

QString TMenuButtonAccessible::text(QAccessible::Text t) const
{
    const QWidget *w = widget();
    switch (t) {
    case QAccessible::Name:
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        return w->toolTip();
    case QAccessible::Value:
        if (const auto *label = qobject_cast<const QLabel *>(w))
            return label->text();
        if (const auto *panel = qobject_cast<const TkvCustomPanel *>(w))
            return panel->Caption();
        return {};
    case QAccessible::Description:
        if (!w->accessibleDescription().isEmpty())
            return w->accessibleDescription();
        return w->toolTip();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State TMenuButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // A widget without this property set reports no pop-up and so offers only the press action.
    s.hasPopup = widget()->property(TKeyboardAccess::OpensMenuProperty).toBool();
    s.focusable = widget()->focusPolicy() != Qt::NoFocus;
    return s;
}

QStringList TMenuButtonAccessible::actionNames() const
{
    // A disabled widget offers neither press nor show-menu, only the base class's actions.
    if (!widget()->isEnabled())
        return QAccessibleWidget::actionNames();
    QStringList names{pressAction()};
    if (state().hasPopup)
        names << showMenuAction();
    return names + QAccessibleWidget::actionNames();
}

void TMenuButtonAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() && actionName != showMenuAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // Queued: an assistive client's call returns before a menu takes over.
    QCoreApplication::postEvent(widget(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
}
