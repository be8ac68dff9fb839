/*
 * Keeps a button in step with an action. The constructor copies the text once and subscribes to
 * both change signals. Update then copies the enabled state, the text and the tool tip.
 */
#include "controls/ButtonActionLink.h"

#include <QAbstractButton>
#include <QAction>

TButtonActionLink::TButtonActionLink(QAbstractButton *button, QAction *action)
    : QObject(button),
      FButton(button),
      FAction(action)
{
    // With no action the link stays inert: Update and Trigger both test FAction and do nothing.
    if (!action)
        return;
    FLinkedText = action->text();
    FButton->setText(FLinkedText);
    connect(action, &QAction::changed, this, &TButtonActionLink::Update);
    connect(action, &QAction::enabledChanged, this, &TButtonActionLink::Update);
    Update();
}

void TButtonActionLink::Trigger()
{
    if (FAction)
        FAction->trigger();
}

void TButtonActionLink::Update()
{
    if (!FAction)
        return;
    if (FButton->isEnabled() != FAction->isEnabled())
        FButton->setEnabled(FAction->isEnabled());
    const QString text = FAction->text();
    if (text != FLinkedText) {
        // Text that the link itself did not set is left on the button, but FLinkedText still
        // follows the action.
        if (FButton->text() == FLinkedText)
            FButton->setText(text);
        FLinkedText = text;
    }
    if (FButton->toolTip() != FAction->toolTip())
        FButton->setToolTip(FAction->toolTip());
}
