#pragma once

#include <QAccessibleWidget>

class TkvGradiControl;

// A gradient push or speed button for screen readers: a button named by its caption (or
// its hint when it has none), pressed while held, checkable and checked when it is a
// speed button of a group that stays down, and pressed (or toggled) by its default action
// as a click of the mouse would.
class TGradiButtonAccessible : public QAccessibleWidget
{
public:
    explicit TGradiButtonAccessible(TkvGradiControl *button);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    TkvGradiControl *Button() const;
};
