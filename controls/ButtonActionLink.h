#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QAction;

// Couples a button to an action: the button is enabled while the action is, shows the
// action's text (while the button still shows the text it last took from the action) and
// its tool tip; Trigger() runs the action. The link ends when the action is destroyed.
class TButtonActionLink : public QObject
{
    Q_OBJECT

public:
    TButtonActionLink(QAbstractButton *button, QAction *action);

    QAction *Action() const { return FAction; }
    void Trigger();

private:
    void Update();

    QAbstractButton *FButton;
    QPointer<QAction> FAction;
    QString FLinkedText;
};
