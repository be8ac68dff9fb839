#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>

class QWidget;

// Puts controls that were made for the mouse (labels that open menus, painted buttons and
// panels) into the Tab chain: each takes focus from the keyboard, shows a dotted frame while it
// has it, and runs its command on Enter, Space or the context-menu key (Shift+F10 too). Mouse
// clicks do not give them focus, so the mouse works as before. Screen readers see each as a
// button; one that opens a menu says so.
class TKeyboardAccess : public QObject
{
    Q_OBJECT

public:
    explicit TKeyboardAccess(QObject *parent = nullptr);

    // Adds `widget` after the last one added in the Tab chain.
    void Add(QWidget *widget, const std::function<void()> &command, bool opensMenu);
    // Where a menu opened from the keyboard goes: under the widget, at its left edge.
    static QPoint MenuPoint(const QWidget *widget);
    // The property that marks a widget as a button that opens a menu, for its accessible.
    static constexpr const char *OpensMenuProperty = "opensMenu";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowMark(QWidget *widget);

    QHash<const QObject *, std::function<void()>> FCommands;
    QPointer<QWidget> FLast;
    QPointer<QWidget> FMark;
};
