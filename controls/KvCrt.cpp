#include "controls/KvCrt.h"

#include "controls/AccessibleFactory.h"
#include "controls/ColorConv.h"
#include "controls/KoreanFixedFont.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

TkvCrt::TkvCrt(QWidget *parent)
    : TkvCrt(false, parent)
{
}

TkvCrt::TkvCrt(bool scrolls, QWidget *parent)
    : QWidget(parent),
      FLayout(scrolls)
{
    InstallAccessibleFactory();
    // The view paints every pixel itself: nothing beneath it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    QFont font = KoreanFixedFont(12);
    font.setStyleStrategy(QFont::NoAntialias);
    setFont(font);
    ApplyFont();
    resize(100, 100);
    SyncBounds();
}

TkvCrt::~TkvCrt() = default;

TCrtLayout &TkvCrt::Layout() const
{
    SyncBounds();
    return FLayout;
}

void TkvCrt::SyncBounds() const
{
    const QRect bounds = geometry();
    if (bounds == FBounds)
        return;
    FBounds = bounds;
    if (FImage.size() != bounds.size()) {
        // Cells already laid out belong to the old grid and image: paint them first.
        RenderPending();
        QImage image(bounds.size(), QImage::Format_RGB32);
        image.fill(TColorToQColor(FLayout.Color()));
        if (!FImage.isNull()) {
            const int width = std::min(FImage.width(), image.width()) * int(sizeof(QRgb));
            for (int y = 0; y < std::min(FImage.height(), image.height()); ++y)
                std::memcpy(image.scanLine(y), FImage.constScanLine(y), size_t(width));
        }
        FImage = std::move(image);
    }
    FLayout.BoundsChanged(bounds.width(), bounds.height());
}

void TkvCrt::RenderPending() const
{
    if (FLayout.Screen().HasPending() && !FImage.isNull()) {
        FText.Apply(FLayout.Screen());
        FRenderer.Apply(FLayout.Screen(), FImage);
    }
}

void TkvCrt::ApplyFont()
{
    SyncBounds();
    RenderPending(); // text already drawn keeps its old font, size and place
    FRenderer.SetFont(font());
    const QFontMetrics metrics(font());
    FLayout.FontChanged(metrics.averageCharWidth(), metrics.height(), metrics.leading());
}

void TkvCrt::RequestRepaint()
{
    // One request stands until the paint; a hidden view is painted in full when shown.
    if (!FRepaintRequested) {
        FRepaintRequested = true;
        update();
    }
}

TColor TkvCrt::Color() const
{
    return FLayout.Color();
}

void TkvCrt::SetColor(TColor color)
{
    Layout().SetColor(color);
    RequestRepaint();
}

void TkvCrt::Clear()
{
    Layout().Clear();
    RequestRepaint();
}

void TkvCrt::Write(const QByteArray &s)
{
    if (s.isEmpty())
        return;
    TCrtLayout &layout = Layout();
    layout.ColorBack = ColorBack;
    layout.ColorText = ColorText;
    layout.Write(s);
    RequestRepaint();
}

void TkvCrt::SetCodePage(TCodePage codePage)
{
    FLayout.SetCodePage(codePage);
}

TCodePage TkvCrt::CodePage() const
{
    return FLayout.CodePage();
}

void TkvCrt::WriteLn(const QByteArray &s)
{
    TCrtLayout &layout = Layout();
    layout.ColorBack = ColorBack;
    layout.ColorText = ColorText;
    layout.WriteLn(s);
    if (layout.Screen().HasPending())
        RequestRepaint();
}

int TkvCrt::CursorX() const
{
    return Layout().CursorX();
}

int TkvCrt::CursorY() const
{
    return Layout().CursorY();
}

void TkvCrt::SetCursorY(int value)
{
    Layout().SetCursorY(value);
    if (FLayout.Screen().HasPending())
        RequestRepaint();
}

int TkvCrt::CharWidth() const
{
    return Layout().CharWidth();
}

int TkvCrt::LineHeight() const
{
    return Layout().LineHeight();
}

int TkvCrt::ManyCol() const
{
    return Layout().ManyCol();
}

int TkvCrt::ManyRow() const
{
    return Layout().ManyRow();
}

QImage TkvCrt::Picture() const
{
    SyncBounds();
    RenderPending();
    return FImage;
}

const TCrtText &TkvCrt::Text() const
{
    SyncBounds();
    RenderPending();
    return FText;
}

void TkvCrt::paintEvent(QPaintEvent *event)
{
    SyncBounds();
    RenderPending();
    FRepaintRequested = false;
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), FImage, event->rect());
}

void TkvCrt::resizeEvent(QResizeEvent *event)
{
    SyncBounds();
    QWidget::resizeEvent(event);
}

void TkvCrt::moveEvent(QMoveEvent *event)
{
    SyncBounds();
    QWidget::moveEvent(event);
}

void TkvCrt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        ApplyFont();
        update();
    }
    QWidget::changeEvent(event);
}
