/*
 * Draws the gradient button into an off-screen image and runs its press logic. FMouseDown,
 * FKeyDown and FSysPressed record mouse, keyboard and real-press state, and Pressed() combines
 * them with FMouseIn to choose the up or down face. Every path that clicks goes through Click(),
 * and QPointer guards stop work after a handler deletes the button. WatchWindow puts an event
 * filter on the top-level window at show and reparent time, so Enter and Escape left unused there
 * reach Default and Cancel buttons.
 */
#include "controls/KvGradiBtn.h"

#include "controls/GdiCanvas.h"
#include "controls/GradiPaint.h"
#include "controls/KvGradiClrs.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Any of these held with Enter, Space or Escape stops the key from pressing the button.
constexpr Qt::KeyboardModifiers ShiftCtrlAlt = Qt::ShiftModifier | Qt::ControlModifier
    | Qt::AltModifier;

} // namespace

TkvGradiButton::TkvGradiButton(QWidget *parent)
    : TkvGradiControl(clWindow, parent)
{
    // A press gives focus but Tab does not; SetTabStop switches to StrongFocus.
    setFocusPolicy(Qt::ClickFocus);
    resize(75, 25);
}

TkvGradiButton::TkvGradiButton(const QString &caption, QWidget *parent)
    : TkvGradiButton(parent)
{
    setText(caption);
}

TkvGradiButton::~TkvGradiButton()
{
    // Removes the filter that WatchWindow put on the window; the QPointer is empty if that window
    // is already gone.
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
}

void TkvGradiButton::SetMarked(bool value)
{
    // An unchanged value returns without a repaint.
    if (value == FMarked)
        return;
    FMarked = value;
    update();
}

void TkvGradiButton::SetGrayed(bool value)
{
    if (value == FGrayed)
        return;
    FGrayed = value;
    update();
}

bool TkvGradiButton::TabStop() const
{
    return focusPolicy() == Qt::StrongFocus;
}

void TkvGradiButton::SetTabStop(bool value)
{
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TkvGradiButton::SetColor(TColor value)
{
    // An explicit colour switches the corners from the parent's background to this colour.
    FParentColor = false;
    TkvGradiControl::SetColor(value);
}

void TkvGradiButton::SetParentColor(bool value)
{
    FParentColor = value;
    update();
}

void TkvGradiButton::Click()
{
    // A clicked() handler may delete the button; self then becomes null and nothing more is
    // touched.
    QPointer<TkvGradiButton> self(this);
    emit clicked();
    if (!self)
        return;
    TriggerAction();
    // A ModalResult of 0 means the click leaves the dialog alone.
    if (!self || FModalResult == 0)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(window())) {
        // A modal dialog is closed with the result; a modeless one only records it.
        if (dialog->isModal())
            dialog->done(FModalResult);
        else
            dialog->setResult(FModalResult);
    }
}

void TkvGradiButton::FillGradient(QImage &image, const TkvGradiColors &s)
{
    TGdiCanvas canvas(image);
    const int w = image.width();
    const int h = image.height();
    // The stepper spans the width for vertical bands and the height otherwise, taking one step per
    // band drawn.
    TGradiStepper colour = Stepper(s, w, h);
    if (VerticalGradi()) {
        for (int x = 2; x <= w - 2; ++x) {
            GradiBand(canvas, x, 0, x, h, colour.Color());
            colour.Step();
        }
    } else {
        // Horizontal bands cover rows 1 to h - 2, so a 25-pixel button gets 23 bands; rows 0 and h
        // - 1 are left to the border.
        for (int y = 1; y <= h - 2; ++y) {
            GradiBand(canvas, 0, y, w, y, colour.Color());
            colour.Step();
        }
    }
}

void TkvGradiButton::DrawUpFace(QImage &image, const TkvGradiColors &s)
{
    // A Default button draws its border, bright and shadow lines all in clrDefault.
    const QColor border = Rgb(FDefault ? s.clrDefault() : s.clrOutBorder());
    const QColor bright = Rgb(FDefault ? s.clrDefault() : s.clrOutBright());
    const QColor shadow = Rgb(FDefault ? s.clrDefault() : s.clrOutShadow());
    FillGradient(image, s);
    TGdiCanvas canvas(image);
    const int w = image.width();
    const int h = image.height();
    canvas.SetPen(border);
    // Rounding the corners leaves the pixels outside them in the corner colour filled earlier.
    canvas.RoundRect(0, 0, w, h, 2, 2, false);
    canvas.SetPen(bright);
    canvas.Line(1, 1, w - 1, 1);
    canvas.Line(1, 1, 1, h - 1);
    canvas.SetPen(shadow);
    canvas.Line(w - 2, 1, w - 2, h - 1);
    canvas.Line(1, h - 2, w - 1, h - 2);
}

void TkvGradiButton::DrawDownFace(QImage &image, const TkvGradiColors &s)
{
    TGdiCanvas canvas(image);
    const int w = image.width();
    const int h = image.height();
    // The pressed face has no gradient: the border, then a clrDown rectangle outlined in
    // clrDefault just inside it.
    canvas.SetPen(Rgb(s.clrOutBorder()));
    canvas.RoundRect(0, 0, w, h, 2, 2, false);
    canvas.SetPen(Rgb(s.clrDefault()));
    canvas.SetBrush(Rgb(s.clrDown()));
    canvas.Rectangle(1, 1, w - 1, h - 1, true);
}

bool TkvGradiButton::DrawButton(QImage &image)
{
    // Without a colour set nothing is drawn and PaintButton leaves the widget unpainted.
    if (!Colors())
        return false;
    // The set is picked from the focus and pointer state, so its linked sets take effect here.
    const TkvGradiColors &s = *ChooseGradiColors(Colors(), hasFocus(), FMouseIn);
    const int w = image.width();
    const int h = image.height();

    QColor corner;
    // The image is filled first so the pixels outside the rounded border show this colour.
    if (!FParentColor)
        corner = Rgb(Color());
    else if (const QWidget *p = parentWidget())
        corner = p->palette().color(p->backgroundRole());
    else
        corner = palette().color(QPalette::Window);
    image.fill(corner.rgb());

    const QString caption = StripFirstAmpersand(text());
    const bool disabled = !isEnabled();
    // A disabled button never shows pressed, even while a press is recorded.
    const bool pressed = !disabled && Pressed();
    QColor captionColour;
    if (pressed) {
        DrawDownFace(image, s);
        captionColour = Rgb(s.clrDownText());
    } else {
        DrawUpFace(image, s);
        // A disabled caption uses the mark border colour instead of clrText.
        captionColour = Rgb(disabled ? s.clrMarkBorder() : s.clrText());
    }

    TGdiCanvas canvas(image);
    DrawIcon(image);

    // When no images are set, the caption moves 1 pixel right while pressed.
    const int shift = pressed && !HasImages() ? 1 : 0;
    QRect focusArea(0, 0, w, h); // left, top, width, height as the caption step leaves it
    // A negative CapX centres the caption in CaptionArea, and the focus rectangle then follows
    // that area; otherwise it covers the whole button.
    if (CapX() < 0) {
        focusArea = CaptionArea(shift);
        canvas.TextCentred(focusArea.left(), focusArea.top(), focusArea.left() + focusArea.width(),
                           focusArea.top() + focusArea.height(), caption, font(), captionColour);
    } else {
        const int x = CapX() + shift;
        const qsizetype bar = caption.indexOf(QLatin1Char('|'));
        // Only the first bar splits; later ones stay in the second line's text.
        if (bar >= 0) {
            canvas.TextAt(x, CapY(), caption.left(bar), font(), captionColour);
            canvas.TextAt(x, CapY() + 13, caption.mid(bar + 1), font(), captionColour);
        } else {
            canvas.TextAt(x, CapY(), caption, font(), captionColour);
        }
    }

    if (FMarked) {
        canvas.SetPen(Rgb(s.clrMarkBorder()));
        canvas.SetBrush(Rgb(s.clrMarkFace()));
        // The triangle sits in the top-right corner: on a 75-pixel button its points are (64,3),
        // (71,3) and (71,10).
        canvas.Polygon({QPoint(w - 11, 3), QPoint(w - 4, 3), QPoint(w - 4, 10)});
    }

    // When a button is both grayed and disabled, the grayed level is used.
    if (disabled || FGrayed)
        GrayImage(image, FGrayed ? 170 : 120);

    if (FDrawFocus && hasFocus()) {
        TGdiCanvas focusCanvas(image);
        // Inset 3 pixels on each side: on a 75 by 25 button with a fixed caption, from (3,3) to
        // (72,22).
        focusCanvas.DrawFocusRect(focusArea.left() + 3, focusArea.top() + 3,
                                  focusArea.left() + focusArea.width() - 3,
                                  focusArea.top() + focusArea.height() - 3);
    }

    return true;
}

bool TkvGradiButton::CanFocus() const
{
    return isVisible() && isEnabled();
}

void TkvGradiButton::KeyboardClick()
{
    QPointer<TkvGradiButton> self(this);
    // The pressed look is painted at once, before Click runs its handlers.
    FKeyDown = true;
    repaint();
    Click();
    if (!self)
        return;
    FKeyDown = false;
    repaint();
}

bool TkvGradiButton::PressDown(const QMouseEvent *e)
{
    QPointer<TkvGradiButton> self(this);
    // Reported for every mouse button; only the left one goes on to press the button.
    emit mouseDown(e->button(), e->modifiers(), e->position().toPoint());
    // A handler may have deleted the button or opened a pop-up menu, which then owns the
    // rest of the press: the button must not stay pressed waiting for a release.
    return self && e->button() == Qt::LeftButton && !QApplication::activePopupWidget();
}

void TkvGradiButton::mousePressEvent(QMouseEvent *e)
{
    if (!PressDown(e))
        return;
    // A release inside the button now counts as a click.
    FSysPressed = true;
    FMouseDown = true;
    FMouseIn = true;
    repaint();
}

void TkvGradiButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The second press of a double click is a press of its own.
    if (!PressDown(e))
        return;
    FSysPressed = true;
    // During a keyboard press the second press is recorded but neither shown nor signalled.
    if (FKeyDown)
        return;
    FMouseDown = true;
    repaint();
    emit doubleClicked();
}

void TkvGradiButton::mouseMoveEvent(QMouseEvent *e)
{
    // While held the button follows the pointer across its edge.
    if (!FMouseDown)
        return;
    // Only crossing the edge matters; moves that stay on one side do nothing.
    const bool in = rect().contains(e->position().toPoint());
    if (in == FMouseIn)
        return;
    FMouseIn = in;
    // Coming back in repaints at once to show the pressed face; leaving waits for the next update.
    if (in)
        repaint();
    else
        update();
}

void TkvGradiButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A click needs a press that began on this button, a release inside it and no keyboard press
    // under way.
    const bool click = FSysPressed && rect().contains(e->position().toPoint()) && !FKeyDown;
    FSysPressed = false;
    if (click) {
        QPointer<TkvGradiButton> self(this);
        Click();
        if (!self)
            return;
    }
    // FMouseDown is cleared only after Click, so the face stays pressed while its handlers run.
    FMouseDown = false;
    repaint();
}

void TkvGradiButton::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && hasFocus() && !(e->modifiers() & ShiftCtrlAlt) && !FMouseDown && !FKeyDown) {
        // Enter presses the focused button, default or not, as a dialog's buttons do.
        e->accept();
        KeyboardClick();
        return;
    }
    if (e->key() != Qt::Key_Space) {
        // Other keys go to the base class and propagate normally.
        QWidget::keyPressEvent(e);
        return;
    }
    // Space only shows the press; the click comes when a key is released.
    if (hasFocus() && !(e->modifiers() & ShiftCtrlAlt) && !FMouseDown && !FKeyDown) {
        FKeyDown = true;
        repaint();
    }
}

void TkvGradiButton::keyReleaseEvent(QKeyEvent *e)
{
    // Auto-repeat releases are ignored, so holding Space gives a single click.
    if (e->isAutoRepeat() || !FKeyDown) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    // The release of any key ends a keyboard press.
    QPointer<TkvGradiButton> self(this);
    Click();
    if (!self)
        return;
    FKeyDown = false;
    repaint();
}

void TkvGradiButton::focusInEvent(QFocusEvent *e)
{
    TkvGradiControl::focusInEvent(e);
    update();
}

void TkvGradiButton::focusOutEvent(QFocusEvent *e)
{
    TkvGradiControl::focusOutEvent(e);
    // Clearing FKeyDown means a key released after focus is lost no longer clicks.
    FKeyDown = false;
    FMouseDown = false;
    update();
}

void TkvGradiButton::leaveEvent(QEvent *e)
{
    TkvGradiControl::leaveEvent(e);
    FMouseIn = false;
    update();
}

void TkvGradiButton::changeEvent(QEvent *e)
{
    TkvGradiControl::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button gets no release: drop a press under way.
        FSysPressed = false;
        FMouseDown = false;
        FKeyDown = false;
    }
    // Enabled and font changes alter the drawing, so they repaint.
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange)
        update();
}

void TkvGradiButton::WatchWindow()
{
    QWidget *w = window();
    // A top-level button has no window to watch.
    if (w == this)
        w = nullptr;
    if (w == FWatchedWindow)
        return;
    if (FWatchedWindow)
        FWatchedWindow->removeEventFilter(this);
    // The QPointer empties itself if the watched window is destroyed.
    FWatchedWindow = w;
    if (w)
        w->installEventFilter(this);
}

bool TkvGradiButton::event(QEvent *e)
{
    switch (e->type()) {
    // The shortcut event is consumed even when the button is busy or cannot take focus.
    case QEvent::Shortcut:
        // The caption's "&" character.
        if (!FKeyDown && !FMouseDown && CanFocus())
            KeyboardClick();
        return true;
    case QEvent::ParentChange:
    // Reparenting can change the top-level window, so watching is rechecked then and at each show.
    case QEvent::Show:
        WatchWindow();
        break;
    default:
        break;
    }
    return TkvGradiControl::event(e);
}

bool TkvGradiButton::eventFilter(QObject *watched, QEvent *e)
{
    // Enter and Escape that no control of the window used reach the window last.
    if (watched == FWatchedWindow && e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        // Enter applies only to a Default button and Escape only to a Cancel button.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && FDefault;
        const bool escape = key->key() == Qt::Key_Escape && FCancel;
        if ((enter || escape) && !(key->modifiers() & ShiftCtrlAlt) && CanFocus() && !FKeyDown
            && !FMouseDown) {
            key->accept();
            KeyboardClick();
            // Returning true keeps the window from handling the key; when several buttons watch
            // one window, the filter that runs first takes it.
            return true;
        }
    }
    return TkvGradiControl::eventFilter(watched, e);
}
