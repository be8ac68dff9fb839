#pragma once

#include "controls/KvGradiControl.h"
#include "core/TColor.h"

#include <QPointer>

// The program's push button, drawn entirely by the program: a face of colour bands between
// a rounded border with bright and shadow lines, an optional icon, a caption centred or at a
// fixed point (a "|" splits it onto a second line 13 pixels lower), an optional mark
// triangle, a flat pressed face and a gray look when disabled or grayed. Its colours come
// from a colour set; without one it paints nothing of its own.
//
// It takes the focus on a press (and by Tab only with SetTabStop). Space clicks on its
// release, Enter clicks the focused button or else a Default button and Escape a Cancel button of
// the same window when the focused control leaves the key unused, Alt with the caption's "&"
// character clicks it; a double click gives two clicks with doubleClicked() between them.
// ModalResult ends the modal QDialog the button lies on with that result after the click.
class TkvGradiButton : public TkvGradiControl
{
    Q_OBJECT

public:
    explicit TkvGradiButton(QWidget *parent = nullptr);
    explicit TkvGradiButton(const QString &caption, QWidget *parent = nullptr);
    ~TkvGradiButton() override;

    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; } // shows at the next paint
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    bool Marked() const { return FMarked; }
    void SetMarked(bool value);
    bool Grayed() const { return FGrayed; }
    void SetGrayed(bool value);
    bool DrawFocus() const { return FDrawFocus; }
    void SetDrawFocus(bool value) { FDrawFocus = value; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    bool TabStop() const;
    void SetTabStop(bool value);

    // The corners take the parent's background until a Color is set.
    void SetColor(TColor value) override;
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // The click of every path: clicked(), then the action, then the modal result.
    void Click();
    // Shown pressed: held by the mouse over it, or by a key.
    bool Pressed() const { return (FMouseIn && FMouseDown) || (!FMouseIn && FKeyDown); }

    QSize sizeHint() const override { return QSize(75, 25); }

signals:
    void doubleClicked();
    // Any mouse button going down on the button (before it shows pressed); a handler that
    // opens a pop-up menu with QMenu::popup() leaves the button up.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    bool DrawButton(QImage &image) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool CanFocus() const;
    bool PressDown(const QMouseEvent *e);
    void KeyboardClick();
    void WatchWindow();
    void DrawUpFace(QImage &image, const TkvGradiColors &s);
    void DrawDownFace(QImage &image, const TkvGradiColors &s);
    void FillGradient(QImage &image, const TkvGradiColors &s);

    QPointer<QWidget> FWatchedWindow;
    bool FParentColor = true;
    int FModalResult = 0;
    bool FGrayed = false;
    bool FDefault = false;
    bool FCancel = false;
    bool FMarked = false;
    bool FDrawFocus = false;
    bool FMouseDown = false;
    bool FKeyDown = false;
    bool FSysPressed = false; // pressed by the mouse as a plain button window would be
};
