#pragma once

#include "controls/kvGradiClrs.h"
#include "core/TColor.h"

#include <QAbstractButton>
#include <QList>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>

#include <optional>

class QAction;
class TButtonActionLink;

// The program's push button, drawn entirely by the program: a face of colour bands between
// a rounded border with bright and shadow lines, an optional icon, a caption centred or at a
// fixed point (a "|" splits it onto a second line 13 pixels lower), an optional mark
// triangle, a flat pressed face and a gray look when disabled or grayed. Its colours come
// from a colour set; without one it paints nothing of its own.
//
// It takes the focus on a press (and by Tab only with SetTabStop). Space clicks on its
// release, Enter clicks a Default button and Escape a Cancel button of the same window when
// the focused control leaves the key unused, Alt with the caption's "&" character clicks it;
// a double click gives two clicks with doubleClicked() between them. ModalResult ends the
// modal QDialog the button lies on with that result after the click.
class TkvGradiButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TkvGradiButton(QWidget *parent = nullptr);
    explicit TkvGradiButton(const QString &caption, QWidget *parent = nullptr);
    ~TkvGradiButton() override;

    TkvGradiColors *Colors() const { return FColors; }
    void SetColors(TkvGradiColors *colors);

    int CapX() const { return FCapX; }
    void SetCapX(int value);
    int CapY() const { return FCapY; }
    void SetCapY(int value);
    int IconX() const { return FIconX; }
    void SetIconX(int value);
    int IconY() const { return FIconY; }
    void SetIconY(int value);

    // The icon source; the list is copied (pixmaps are shared). nullptr = no image list, and
    // then a pressed button moves its caption 1 pixel to the right.
    void SetImages(const QList<QPixmap> *images);
    bool HasImages() const { return FImages.has_value(); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);

    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }  // shows at the next paint
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    bool Marked() const { return FMarked; }
    void SetMarked(bool value);
    bool Grayed() const { return FGrayed; }
    void SetGrayed(bool value);
    bool DrawFocus() const { return FDrawFocus; }
    void SetDrawFocus(bool value) { FDrawFocus = value; }
    bool VerticalGradi() const { return FVerticalGradi; }
    void SetVerticalGradi(bool value);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    bool TabStop() const;
    void SetTabStop(bool value);

    // The colour of the corners outside the border; by default the parent's background.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // Enabled follows the action, a click triggers it, its text and tool tip are shown.
    void SetAction(QAction *action);
    QAction *Action() const;

    // The click of every path: clicked(), then the action, then the modal result.
    void Click();

    // Draws the whole button at (0, 0) of the painter through one off-screen image.
    void PaintButton(QPainter &painter);

    QSize sizeHint() const override { return QSize(75, 25); }

signals:
    void doubleClicked();
    // Any mouse button going down on the button (before it shows pressed); a handler that
    // opens a pop-up menu with QMenu::popup() leaves the button up.
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool CanFocus() const;
    bool PressDown(const QMouseEvent *e);
    void KeyboardClick();
    void WatchWindow();
    QColor Rgb(TColor color) const;
    void DrawUpFace(QImage &image, const TkvGradiColors &s);
    void DrawDownFace(QImage &image, const TkvGradiColors &s);
    void FillGradient(QImage &image, const TkvGradiColors &s);

    QPointer<TkvGradiColors> FColors;
    QMetaObject::Connection FColorsGone;
    std::optional<QList<QPixmap>> FImages;
    TButtonActionLink *FActionLink = nullptr;
    QPointer<QWidget> FWatchedWindow;
    TColor FColor = clWindow;
    bool FParentColor = true;
    int FCapX = -1;
    int FCapY = -1;
    int FIconX = 5;
    int FIconY = 5;
    int FImageIndex = -1;
    int FModalResult = 0;
    bool FVerticalGradi = false;
    bool FGrayed = false;
    bool FDefault = false;
    bool FCancel = false;
    bool FMarked = false;
    bool FDrawFocus = false;
    bool FMouseIn = false;
    bool FMouseDown = false;
    bool FKeyDown = false;
    bool FSysPressed = false;  // pressed by the mouse as a plain button window would be
};
