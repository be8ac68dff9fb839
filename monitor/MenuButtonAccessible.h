#pragma once

#include <QAccessibleWidget>

// A label or panel that works as a button opening a menu, as screen readers see it: role
// button with a pop-up, named by its accessible name; its value is the text it shows. Pressing
// it is the keyboard's command (a Space key sent to it).
class TMenuButtonAccessible : public QAccessibleWidget
{
public:
    explicit TMenuButtonAccessible(QWidget *widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};
