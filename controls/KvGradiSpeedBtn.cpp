/*
 * A speed button drawn through the base control's off-screen image. DrawButton corrects the state,
 * picks the colour set using the pointer's presence, then draws the banded up face or the flat
 * down face, the icon, the caption and a gray overlay when disabled. While FDragging holds, the
 * mouse handlers move FState between bsUp, bsDown and bsExclusive. A release over the button
 * toggles Down for a group member and then clicks. Group rules run through UpdateExclusive, which
 * calls ButtonPressed on every peer to raise a second down button and copy AllowAllUp.
 */
#include "controls/KvGradiSpeedBtn.h"

#include "controls/AccessibleNotice.h"
#include "controls/GdiCanvas.h"
#include "controls/GradiPaint.h"
#include "controls/KvGradiClrs.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

using TButtonState = TkvGradiSpeedButton::TButtonState;

namespace {

// Reports a change of Down as a checked-state change. It builds no event unless
// AccessibleListening reports a listener.
void NoticeDownChange(TkvGradiSpeedButton *button)
{
    if (!AccessibleListening())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(button, changed);
    NotifyAccessible(&event);
}

} // namespace

TkvGradiSpeedButton::TkvGradiSpeedButton(QWidget *parent)
    : TkvGradiControl(clBtnFace, parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(23, 22);
}

TkvGradiSpeedButton::TkvGradiSpeedButton(const QString &caption, QWidget *parent)
    : TkvGradiSpeedButton(parent)
{
    setText(caption);
}

// Peers are direct children of the same parent with the same nonzero GroupIndex, so buttons inside
// nested widgets never share a group. GroupIndex 0 or no parent gives an empty list.
QList<TkvGradiSpeedButton *> TkvGradiSpeedButton::GroupPeers() const
{
    QList<TkvGradiSpeedButton *> peers;
    if (FGroupIndex == 0 || !parentWidget())
        return peers;
    const auto siblings = parentWidget()->findChildren<TkvGradiSpeedButton *>(
        QString(), Qt::FindDirectChildrenOnly);
    for (TkvGradiSpeedButton *b : siblings)
        if (b != this && b->FGroupIndex == FGroupIndex)
            peers.append(b);
    return peers;
}

void TkvGradiSpeedButton::UpdateExclusive()
{
    for (TkvGradiSpeedButton *peer : GroupPeers())
        peer->ButtonPressed(this);
}

void TkvGradiSpeedButton::ButtonPressed(TkvGradiSpeedButton *sender)
{
    // Another button of the group went down, or changed the group's settings.
    if (sender->FDown && FDown) {
        FDown = false;
        FState = TButtonState::bsUp;
        update();
        NoticeDownChange(this);
    }
    // Every peer takes the sender's AllowAllUp, so setting it on one button sets it for the whole
    // group.
    FAllowAllUp = sender->FAllowAllUp;
}

void TkvGradiSpeedButton::SetGroupIndex(int value)
{
    if (value == FGroupIndex)
        return;
    FGroupIndex = value;
    // Down cannot hold at GroupIndex 0, so leaving a group raises the button. No accessibility
    // notice is sent here.
    if (value == 0 && FDown) {
        FDown = false;
        FState = TButtonState::bsUp;
        update();
    }
    // On joining a group, this button's AllowAllUp is copied to the new peers, and if it is down,
    // any down peer is raised.
    UpdateExclusive();
}

void TkvGradiSpeedButton::SetAllowAllUp(bool value)
{
    if (value == FAllowAllUp)
        return;
    FAllowAllUp = value;
    UpdateExclusive();
}

void TkvGradiSpeedButton::SetDown(bool value)
{
    if (FGroupIndex == 0)
        value = false;
    if (value == FDown)
        return;
    // Example: buttons A and B in group 1, with A down and AllowAllUp off. A.SetDown(false)
    // returns here and A stays down. B.SetDown(true) passes, and UpdateExclusive then raises A.
    if (FDown && !FAllowAllUp)
        return;
    FDown = value;
    NoticeDownChange(this);
    if (value) {
        FState = TButtonState::bsExclusive;
        update();
        UpdateExclusive();
    } else {
        FState = TButtonState::bsUp;
        repaint();
    }
}

void TkvGradiSpeedButton::SetRoundDegree(int value)
{
    // No equality check is made. The value is clamped at paint time to half the smaller side.
    FRoundDegree = value;
    update();
}

void TkvGradiSpeedButton::SetFontRotate(int value)
{
    if (value == FFontRotate)
        return;
    FFontRotate = value;
    update();
}

void TkvGradiSpeedButton::Click()
{
    // A clicked receiver may delete the button, so the guard keeps TriggerAction from running on a
    // destroyed object.
    QPointer<TkvGradiSpeedButton> self(this);
    emit clicked(FDown);
    if (self)
        TriggerAction();
}

void TkvGradiSpeedButton::CorrectState()
{
    // Disabled overrides any state. On re-enabling, a down group button returns to bsExclusive and
    // any other button to bsUp. bsDown and bsExclusive on an enabled button are left alone.
    if (!isEnabled())
        FState = TButtonState::bsDisabled;
    else if (FState == TButtonState::bsDisabled)
        FState = FDown && FGroupIndex != 0 ? TButtonState::bsExclusive : TButtonState::bsUp;
}

void TkvGradiSpeedButton::FillGradient(QImage &image, const TkvGradiColors &s)
{
    TGdiCanvas canvas(image);
    const int w = image.width();
    const int h = image.height();
    // Example: RoundDegree 3 on the default 23x22 button gives d = 3. RoundDegree 20 is cut to 22
    // / 2 = 11.
    const int d = std::clamp(FRoundDegree, 0, std::min(w, h) / 2);
    TGradiStepper colour = Stepper(s, w, h);
    // Each band takes the stepper's current colour and then advances it, so the colour runs left
    // to right or top to bottom in the order the bands are drawn.
    auto band = [&](int x1, int y1, int x2, int y2) {
        GradiBand(canvas, x1, y1, x2, y2, colour.Color());
        colour.Step();
    };
    // Bands at both ends are shortened so that the face follows the cut corners.
    if (VerticalGradi()) {
        // Example with d = 3 and h = 22: column 1 spans y 2 to 20, column 2 spans 1 to 21, and
        // column 3 spans 0 to 22. Column 0 gets no band.
        for (int i = 1; i <= d; ++i)
            band(i, d - i, i, h - (d - i));
        for (int x = d + 1; x <= w - d - 1; ++x)
            band(x, 0, x, h);
        // Mirrors the first loop. With w = 23, t is 0 at x = 20 and grows to 3 at x = 23,
        // shortening the last columns like the first ones.
        for (int x = w - d; x <= w; ++x) {
            const int t = d - (w - x);
            band(x, t, x, h - t);
        }
    } else {
        for (int i = 1; i <= d; ++i)
            band(d - i, i, w - (d - i), i);
        for (int y = d + 1; y <= h - d - 1; ++y)
            band(0, y, w, y);
        for (int y = h - d; y <= h; ++y) {
            const int t = d - (h - y);
            band(t, y, w - t, y);
        }
    }
}

void TkvGradiSpeedButton::DrawUpFace(QImage &image, const TkvGradiColors &s)
{
    FillGradient(image, s);
    TGdiCanvas canvas(image);
    const int w = image.width();
    const int h = image.height();
    const int d = std::clamp(FRoundDegree, 0, std::min(w, h) / 2);
    // First the border, then bright lines along the top and left with a diagonal across the
    // top-left cut, then shadow lines along the right and bottom with a diagonal across the
    // bottom-right cut. The other two cuts get no diagonal.
    canvas.SetPen(Rgb(s.clrOutBorder()));
    canvas.RoundRect(0, 0, w, h, 2 * d, 2 * d, false);
    canvas.SetPen(Rgb(s.clrOutBright()));
    canvas.Line(d, 1, w - d, 1);
    canvas.Line(1, d, 1, h - d);
    canvas.Line(1, d, d, 1);
    canvas.SetPen(Rgb(s.clrOutShadow()));
    canvas.Line(w - 2, d, w - 2, h - d);
    canvas.Line(d, h - 2, w - d, h - 2);
    canvas.Line(w - d, h - 2, w - 1, h - d - 1);
}

void TkvGradiSpeedButton::DrawDownFace(QImage &image, const TkvGradiColors &s)
{
    TGdiCanvas canvas(image);
    const int w = image.width();
    const int h = image.height();
    const int d = std::clamp(FRoundDegree, 0, std::min(w, h) / 2);
    // The pressed face is a single clrDown area inside the border, with no bands or edge lines.
    canvas.SetPen(Rgb(s.clrOutBorder()));
    canvas.SetBrush(Rgb(s.clrDown()));
    canvas.RoundRect(0, 0, w, h, 2 * d, 2 * d, true);
}

void TkvGradiSpeedButton::PaintStandard(QImage &image)
{
    QPainter p(&image);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(0, 0, image.width(), image.height());
    option.text = text();
    // bsDown and bsExclusive both look sunken. Only bsExclusive adds State_On, so a latched button
    // looks different from one held by the pointer.
    if (FState == TButtonState::bsDown || FState == TButtonState::bsExclusive)
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    if (FState == TButtonState::bsExclusive)
        option.state |= QStyle::State_On;
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
}

bool TkvGradiSpeedButton::DrawButton(QImage &image)
{
    // The whole image starts in Color, which stays visible in the corners outside the rounded
    // border.
    image.fill(Rgb(Color()).rgb());
    CorrectState();
    if (!Colors()) {
        PaintStandard(image);
        return true;
    }
    // The set returned by ChooseGradiColors is dereferenced, so for a non-null Colors() it must
    // never return null.
    const TkvGradiColors &s = *ChooseGradiColors(Colors(), false, FMouseIn);
    const QString caption = StripFirstAmpersand(text());

    // bsDisabled draws the up face too. Its gray look comes only from GrayImage at the end.
    const bool up = FState == TButtonState::bsUp || FState == TButtonState::bsDisabled;
    if (up)
        DrawUpFace(image, s);
    else
        DrawDownFace(image, s);
    DrawIcon(image);
    const QColor captionColour = Rgb(up ? s.clrText() : s.clrDownText());

    // Only a button held by the pointer moves its caption, and only without an image list.
    const int shift = FState == TButtonState::bsDown && !HasImages() ? 1 : 0;
    TGdiCanvas canvas(image);
    if (CapX() < 0) {
        const QRect area = CaptionArea(shift);
        if (FFontRotate > 0) {
            // The text routine centres the unturned text box, then turns about its corner.
            const QFontMetrics metrics(font());
            // Example: a 21-pixel-wide area and an 11-pixel-wide caption give x = area.left() + 5.
            const int x = area.left() + (area.width() - metrics.horizontalAdvance(caption)) / 2;
            const int y = area.top() + (area.height() - metrics.height()) / 2;
            canvas.TextRotated(x, y, FFontRotate, caption, font(), captionColour);
        } else {
            canvas.TextCentred(area.left(), area.top(), area.left() + area.width(),
                               area.top() + area.height(), caption, font(), captionColour);
        }
    } else if (FFontRotate > 0) {
        canvas.TextRotated(CapX() + shift, CapY(), FFontRotate, caption, font(), captionColour);
    } else {
        canvas.TextAt(CapX() + shift, CapY(), caption, font(), captionColour);
    }

    if (FState == TButtonState::bsDisabled)
        GrayImage(image, 120);
    return true;
}

bool TkvGradiSpeedButton::Over(const QPoint &pos) const
{
    // Decides whether a release counts as a click and whether a drag shows the button pressed.
    return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

void TkvGradiSpeedButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !isEnabled())
        return;
    // A down button keeps bsExclusive, and only an up button shows pressed. Non-left presses and
    // presses on a disabled button never start a drag.
    if (!FDown) {
        FState = TButtonState::bsDown;
        update();
    }
    FDragging = true;
}

void TkvGradiSpeedButton::mouseMoveEvent(QMouseEvent *e)
{
    if (!FDragging)
        return;
    // While dragging, a down button always shows bsExclusive. An up button shows bsDown over the
    // button and bsUp off it. It repaints only when the state changes.
    TButtonState state = FDown ? TButtonState::bsExclusive : TButtonState::bsUp;
    if (Over(e->position().toPoint()))
        state = FDown ? TButtonState::bsExclusive : TButtonState::bsDown;
    if (state != FState) {
        FState = state;
        update();
    }
}

void TkvGradiSpeedButton::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !FDragging)
        return;
    FDragging = false;
    const bool doClick = Over(e->position().toPoint());
    // An ungrouped button simply pops up. Down stays false for it.
    if (FGroupIndex == 0) {
        FState = TButtonState::bsUp;
        update();
    } else if (doClick) {
        // SetDown may refuse the change. Example: the only down button with AllowAllUp off stays
        // down, yet the release still clicks below.
        SetDown(!FDown);
        if (FDown)
            repaint();
    } else {
        if (FDown)
            FState = TButtonState::bsExclusive;
        repaint();
    }
    // Click comes after Down has changed, so clicked(Down) carries the new value.
    if (doClick)
        Click();
}

void TkvGradiSpeedButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Without a doubleClicked receiver, the second press acts as an ordinary press, so a quick
    // second click still toggles or clicks.
    if (isSignalConnected(QMetaMethod::fromSignal(&TkvGradiSpeedButton::doubleClicked)))
        emit doubleClicked();
    else
        mousePressEvent(e);
}

void TkvGradiSpeedButton::leaveEvent(QEvent *e)
{
    // Painted at once, as for every notice of this button.
    TkvGradiControl::leaveEvent(e);
    FMouseIn = false;
    repaint();
}

void TkvGradiSpeedButton::changeEvent(QEvent *e)
{
    TkvGradiControl::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // Disabling ends any drag, so a later release cannot click.
        if (!isEnabled())
            FDragging = false;
        CorrectState();
    }
    // Both a font change and an enable change alter the drawing (caption metrics and gray look),
    // so the button is painted at once.
    if (e->type() == QEvent::EnabledChange || e->type() == QEvent::FontChange)
        repaint();
}

bool TkvGradiSpeedButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        // The caption's "&" character clicks an enabled, visible button.
        if (isEnabled() && isVisible())
            Click();
        // The shortcut is consumed even when the button is disabled or hidden, so
        // QAbstractButton's own shortcut handling never sees it.
        return true;
    }
    return TkvGradiControl::event(e);
}
