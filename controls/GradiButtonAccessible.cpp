/*
 * Answers screen-reader queries about a gradient button by reading the button's properties on each
 * call, so it keeps no state of its own. text() builds the name, description and accelerator from
 * the caption, the accessible properties and the hint. state() adds pressed and default for a push
 * button, or pressed, checkable and checked for a speed button; any other TkvGradiControl gets
 * only the base widget state. The press and toggle actions, offered only while the button is
 * enabled, run the button's own Click.
 */
#include "controls/GradiButtonAccessible.h"

#include "controls/GradiPaint.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"

#include <QKeySequence>

TGradiButtonAccessible::TGradiButtonAccessible(TkvGradiControl *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

TkvGradiControl *TGradiButtonAccessible::Button() const
{
    // The cast holds because the constructor takes only a TkvGradiControl.
    return static_cast<TkvGradiControl *>(widget());
}

QString TGradiButtonAccessible::text(QAccessible::Text t) const
{
    const TkvGradiControl *button = Button();
    switch (t) {
    case QAccessible::Name: {
        // An accessible name set on the button wins. Otherwise the caption is used with its first
        // "&" removed and its spaces collapsed, so "&Send|data" reads "Send data"; an empty result
        // falls back to the hint.
        if (!button->accessibleName().isEmpty())
            return button->accessibleName();
        // A "|" only breaks the caption onto two lines.
        QString caption = StripFirstAmpersand(button->text());
        caption.replace(u'|', u' ');
        caption = caption.simplified();
        return caption.isEmpty() ? button->toolTip() : caption;
    }
    case QAccessible::Description:
        if (!button->accessibleDescription().isEmpty())
            return button->accessibleDescription();
        return button->toolTip();
    case QAccessible::Accelerator: {
        // The mnemonic comes from the raw caption, so "&Send" gives the native text for Alt+S; a
        // caption without "&" gives an empty string.
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        return mnemonic.toString(QKeySequence::NativeText);
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State TGradiButtonAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    if (const auto *push = qobject_cast<const TkvGradiButton *>(Button())) {
        s.pressed = push->Pressed();
        s.defaultButton = push->Default();
    } else if (const auto *speed = qobject_cast<const TkvGradiSpeedButton *>(Button())) {
        using TButtonState = TkvGradiSpeedButton::TButtonState;
        s.pressed = speed->State() == TButtonState::bsDown;
        // Only a speed button with a nonzero group index can be checked, and checked follows Down.
        s.checkable = speed->GroupIndex() != 0;
        s.checked = speed->Down();
    }
    return s;
}

QStringList TGradiButtonAccessible::actionNames() const
{
    QStringList names;
    // A disabled button offers only the base widget's actions.
    if (Button()->isEnabled()) {
        names << pressAction();
        if (state().checkable)
            names << toggleAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void TGradiButtonAccessible::doAction(const QString &actionName)
{
    TkvGradiControl *button = Button();
    // Press and toggle take the same path: both run the button's click.
    if (actionName != pressAction() && actionName != toggleAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    if (!button->isEnabled())
        return;
    if (auto *push = qobject_cast<TkvGradiButton *>(button)) {
        push->Click();
    } else if (auto *speed = qobject_cast<TkvGradiSpeedButton *>(button)) {
        // As a click of the mouse: a group button flips Down first.
        if (speed->GroupIndex() != 0)
            speed->SetDown(!speed->Down());
        speed->Click();
    }
}

QStringList TGradiButtonAccessible::keyBindingsForAction(const QString &actionName) const
{
    // Only the press action gets the mnemonic; any other action, or a caption without one, falls
    // back to the base bindings.
    if (actionName == pressAction()) {
        const QString accelerator = text(QAccessible::Accelerator);
        if (!accelerator.isEmpty())
            return {accelerator};
    }
    return QAccessibleWidget::keyBindingsForAction(actionName);
}
