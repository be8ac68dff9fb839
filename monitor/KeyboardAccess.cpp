/*
 * Makes mouse-only widgets usable from the keyboard. Add records a command for each widget, gives
 * it Tab focus, links it after the previously added widget and installs this object as its event
 * filter. The filter then shows one shared dotted frame on focus and runs the command on a command
 * key or a keyboard context-menu request. The first constructed instance installs an accessibility
 * factory for the whole process; it gives widgets carrying the opens-menu property a menu-button
 * interface.
 */
#include "monitor/KeyboardAccess.h"

#include "monitor/MenuButtonAccessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace {

// A dotted frame over a control that cannot draw its own focus; lets the mouse through.
class TFocusMark : public QWidget
{
public:
    explicit TFocusMark(QWidget *parent)
        : QWidget(parent)
    {
        // Passing mouse events through and taking no focus keep the frame from stealing clicks or
        // joining the Tab chain.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Focus"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(pen);
        // Shrinking the rectangle by one pixel keeps the right and bottom lines inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QAccessibleInterface *CreateMenuButtonAccessible(const QString &className, QObject *object)
{
    // Only for the object's own class, before any factory that knows a base of it.
    if (className != QLatin1StringView(object->metaObject()->className()))
        return nullptr;
    auto *widget = qobject_cast<QWidget *>(object);
    // Add always sets this property to true or false, so it is valid for every added widget and
    // only for those.
    if (!widget || !widget->property(TKeyboardAccess::OpensMenuProperty).isValid())
        return nullptr;
    return new TMenuButtonAccessible(widget);
}

bool IsCommandKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
        || key == Qt::Key_Menu;
}

} // namespace

TKeyboardAccess::TKeyboardAccess(QObject *parent)
    : QObject(parent)
{
    // The static initializer runs once per process, so later instances do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&CreateMenuButtonAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void TKeyboardAccess::Add(QWidget *widget, const std::function<void()> &command, bool opensMenu)
{
    FCommands.insert(widget, command);
    widget->setFocusPolicy(Qt::TabFocus);
    widget->setProperty(OpensMenuProperty, opensMenu);
    // A plain label's interface made before (by a change of its text) would stay in use.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
        made && made->role() != QAccessible::Button)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    widget->installEventFilter(this);
    // Each call links only one pair, so widgets A, B and C added in turn tab as A, B, C. If the
    // last widget was destroyed, FLast is null and the new widget starts a fresh chain.
    if (FLast)
        QWidget::setTabOrder(FLast, widget);
    FLast = widget;
}

QPoint TKeyboardAccess::MenuPoint(const QWidget *widget)
{
    return widget->mapToGlobal(QPoint(0, widget->height()));
}

void TKeyboardAccess::ShowMark(QWidget *widget)
{
    // All widgets share one frame. It is moved to the focused widget's parent because the widget's
    // geometry is in that parent's coordinates.
    if (!FMark)
        FMark = new TFocusMark(widget->parentWidget());
    else if (FMark->parentWidget() != widget->parentWidget())
        FMark->setParent(widget->parentWidget());
    FMark->setGeometry(widget->geometry());
    FMark->raise();
    FMark->show();
}

bool TKeyboardAccess::eventFilter(QObject *watched, QEvent *event)
{
    const auto found = FCommands.constFind(watched);
    if (found == FCommands.cend())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        ShowMark(widget);
        return false;
    case QEvent::FocusOut:
        if (FMark)
            FMark->hide();
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        if (FMark && FMark->isVisible() && widget->hasFocus())
            ShowMark(widget);
        return false;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is ignored, so holding Enter runs the command once. A disabled widget lets
        // the key pass on.
        if (!IsCommandKey(key->key()) || key->isAutoRepeat() || !widget->isEnabled())
            return false;
        // A copy: the command may rebuild what holds it.
        const std::function<void()> command = found.value();
        command();
        return true;
    }
    case QEvent::ContextMenu:
        // Shift+F10 and the like; a mouse's right button keeps its own behaviour.
        if (static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        if (widget->isEnabled()) {
            const std::function<void()> command = found.value();
            command();
        }
        // A keyboard request is consumed even when the widget is disabled, so no other context
        // menu opens for it.
        return true;
    default:
        return false;
    }
}
