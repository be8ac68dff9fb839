/*
 * A character-cell view that collects writes in a TCrtLayout and turns them into pixels only when
 * something needs the picture: a paint, Picture, Text, or a change of size or font. SyncBounds
 * matches the layout and image to the widget geometry, RenderPending hands pending screen changes
 * to the text record and then the renderer, and RealizeImage creates the image lazily while the
 * view is blank. A selection is two (col, row) points, shifted by scrolls, drawn inverted on a
 * copy of the image and copied to the clipboard as text and raw bytes.
 */
#include "controls/KvCrt.h"

#include "controls/AccessibleFactory.h"
#include "controls/ColorConv.h"
#include "controls/KoreanFixedFont.h"
#include "core/CodePage.h"
#include "core/HexText.h"

#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

// The public constructor passes false as the layout's scrolls setting.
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
    // Focus only from a click, so that a selection can be copied with the keyboard.
    setFocusPolicy(Qt::ClickFocus);
    // ApplyFont below hands this font's metrics to the layout and renderer.
    QFont font = KoreanFixedFont(12);
    font.setStyleStrategy(QFont::NoAntialias);
    setFont(font);
    ApplyFont();
    resize(100, 100);
    // Called directly so the layout knows the 100 by 100 size before any write, without waiting
    // for an event.
    SyncBounds();
}

TkvCrt::~TkvCrt() = default;

// Every accessor goes through this so the grid matches the current geometry before it is used; it
// is const and works through the mutable members.
TCrtLayout &TkvCrt::Layout() const
{
    SyncBounds();
    return FLayout;
}

void TkvCrt::SyncBounds() const
{
    const QRect bounds = geometry();
    // The whole rectangle is compared, so a move alone also reaches BoundsChanged, but the image
    // is only rebuilt when the size differs.
    if (bounds == FBounds)
        return;
    // Cells waiting on a view without a picture are drawn on one of the old size, as below.
    if (FBlank)
        RenderPending();
    // FBounds changes only after the call above, so any image RealizeImage makes inside it still
    // has the old size.
    FBounds = bounds;
    if (!FBlank && FImage.size() != bounds.size()) {
        // Cells already laid out belong to the old grid and image: paint them first.
        RenderPending();
        QImage image(bounds.size(), QImage::Format_RGB32);
        image.fill(TColorToQColor(FLayout.Color()));
        if (!FImage.isNull()) {
            // The old picture keeps its top-left corner in the new image, row by row, and anything
            // past the new size is cut off: shrinking from 200 to 150 pixels wide copies 150 × 4 =
            // 600 bytes per row.
            const int width = std::min(FImage.width(), image.width()) * int(sizeof(QRgb));
            for (int y = 0; y < std::min(FImage.height(), image.height()); ++y)
                std::memcpy(image.scanLine(y), FImage.constScanLine(y), size_t(width));
        }
        FImage = std::move(image);
    }
    FLayout.BoundsChanged(bounds.width(), bounds.height());
}

void TkvCrt::RealizeImage() const
{
    // Runs at most once, since FBlank never becomes true again. With empty bounds the image stays
    // null, and SyncBounds creates one when a size arrives.
    if (!FBlank)
        return;
    FBlank = false;
    if (FBounds.isEmpty())
        return;
    FImage = QImage(FBounds.size(), QImage::Format_RGB32);
    FImage.fill(TColorToQColor(FLayout.Color()));
}

namespace {

// A fill and nothing after it leaves a view that has drawn nothing in its plain colour.
bool OnlyFillPending(const TCrtScreen &screen)
{
    if (!screen.FillPending() || screen.ScrollRows() > 0)
        return false;
    for (int row = screen.FirstRow(); row <= screen.LastRow(); ++row) {
        if (screen.RowPending(row))
            return false;
    }
    return true;
}

} // namespace

void TkvCrt::RenderPending() const
{
    const TCrtScreen &screen = FLayout.Screen();
    if (!screen.HasPending())
        return;
    // A blank view gets an image only when something besides a fill waits, because a lone fill
    // shows just the colour that paintEvent already paints.
    if (FBlank) {
        if (FBounds.isEmpty())
            return;
        if (!OnlyFillPending(screen))
            RealizeImage();
    } else if (FImage.isNull()) {
        return;
    }
    if (FHasSelection && screen.FillPending()) {
        FHasSelection = false;
    } else if (FHasSelection && screen.ScrollRows() > 0) {
        // The selected cells moved up with the picture; what left it is no longer selected.
        FSelAnchor.ry() -= screen.ScrollRows();
        FSelEnd.ry() -= screen.ScrollRows();
        // The end with the smaller row is the first; on equal rows it is FSelEnd. A scroll of 2
        // moves a selection on rows 1 to 5 to rows -1 to 3, and the first end is then pinned to
        // (0, 0). If the later end goes above row 0, the selection is dropped.
        QPoint &first = FSelAnchor.y() < FSelEnd.y() ? FSelAnchor : FSelEnd;
        const QPoint &last = &first == &FSelAnchor ? FSelEnd : FSelAnchor;
        if (last.y() < 0)
            FHasSelection = false;
        else if (first.y() < 0)
            first = QPoint(0, 0);
    }
    // The text record takes the pending changes before the renderer applies them to the image.
    FText.Apply(FLayout.Screen());
    // Without a picture only the fill waits: the renderer just marks it done.
    FRenderer.Apply(FLayout.Screen(), FImage);
}

void TkvCrt::ApplyFont()
{
    SyncBounds();
    RenderPending(); // text already drawn keeps its old font, size and place
    FRenderer.SetFont(font());
    const QFontMetrics metrics(font());
    // The layout's cell size comes from the average character width, the line height and the
    // leading.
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
    // Goes through Layout() so the grid matches the geometry before the colour change.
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
    // The colours are copied into the layout on every write, so a change to ColorBack or ColorText
    // affects only later writes.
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
    // Unlike Write, an empty string is still passed on, and a repaint is requested only when the
    // layout left changes pending.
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
    // A repaint is requested only when moving the cursor left something to draw.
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

qint64 TkvCrt::CellsScrolledOut(qint64 cells) const
{
    return Layout().CellsScrolledOut(cells);
}

void TkvCrt::SkipCells(qint64 cells)
{
    // Skipping may queue a scroll or clear, so a repaint is requested only when changes are
    // pending.
    Layout().SkipCells(cells);
    if (FLayout.Screen().HasPending())
        RequestRepaint();
}

qint64 TkvCrt::RowsShown() const
{
    return Layout().RowsShown();
}

void TkvCrt::SkipLines(qint64 lines)
{
    Layout().SkipLines(lines);
    if (FLayout.Screen().HasPending())
        RequestRepaint();
}

QImage TkvCrt::Picture() const
{
    SyncBounds();
    RenderPending();
    RealizeImage();
    // Brings the picture fully up to date and creates the image even for a blank view, unless the
    // bounds are empty. With a selection it returns an inverted copy, otherwise FImage itself.
    return FHasSelection ? ShownImage(FImage.rect()) : FImage;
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
    // Cleared before drawing so that any write after this paint requests a new one.
    FRepaintRequested = false;
    QPainter painter(this);
    // A blank view without a selection paints only its colour and never needs an image.
    if (FBlank && !FHasSelection) {
        painter.fillRect(event->rect(), TColorToQColor(FLayout.Color()));
        return;
    }
    RealizeImage();
    // With a selection only the exposed rectangle is copied and inverted; otherwise that rectangle
    // is drawn straight from FImage.
    if (FHasSelection)
        painter.drawImage(event->rect().topLeft(), ShownImage(event->rect()));
    else
        painter.drawImage(event->rect().topLeft(), FImage, event->rect());
}

void TkvCrt::resizeEvent(QResizeEvent *event)
{
    SyncBounds();
    QWidget::resizeEvent(event);
}

void TkvCrt::moveEvent(QMoveEvent *event)
{
    // Needed because SyncBounds compares the full geometry, position included.
    SyncBounds();
    QWidget::moveEvent(event);
}

void TkvCrt::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Pending cells are drawn in the old font before the grid takes the new cell size, then
        // the whole view is repainted.
        ApplyFont();
        update();
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Selection

void TkvCrt::Write(const QByteArray &s, const TCrtSource &source)
{
    if (s.isEmpty())
        return;
    TCrtLayout &layout = Layout();
    layout.ColorBack = ColorBack;
    layout.ColorText = ColorText;
    layout.Write(s, &source);
    RequestRepaint();
}

bool TkvCrt::HasSelection() const
{
    Text(); // a clear or scroll still pending may drop or move it
    return FHasSelection;
}

bool TkvCrt::SelectionRange(qint64 &first, qint64 &last) const
{
    const TCrtText &text = Text();
    if (!FHasSelection || text.Cols() <= 0)
        return false;
    // Each end becomes a linear index, row × Cols + col, and the two are ordered so an upward drag
    // works. With 80 columns, anchor (col 5, row 2) and end (col 3, row 1) give 165 and 83, which
    // are swapped to first 83, last 165.
    first = qint64(FSelAnchor.y()) * text.Cols() + FSelAnchor.x();
    last = qint64(FSelEnd.y()) * text.Cols() + FSelEnd.x();
    if (first > last)
        std::swap(first, last);
    return true;
}

void TkvCrt::Select(int fromRow, int fromCol, int toRow, int toCol)
{
    const TCrtText &text = Text();
    // An empty grid clears the selection instead of selecting.
    if (text.Rows() <= 0 || text.Cols() <= 0) {
        ClearSelection();
        return;
    }
    const auto clampCell = [&text](int row, int col) {
        return QPoint(std::clamp(col, 0, text.Cols() - 1), std::clamp(row, 0, text.Rows() - 1));
    };
    // Both ends are clamped into the grid, so an out-of-range row or column selects up to the
    // nearest edge. SelectionChanged is emitted even when the range is unchanged.
    FSelAnchor = clampCell(fromRow, fromCol);
    FSelEnd = clampCell(toRow, toCol);
    FHasSelection = true;
    update();
    Q_EMIT SelectionChanged();
}

void TkvCrt::SelectAll()
{
    const TCrtText &text = Text();
    // On an empty grid this passes -1 as the last row and column, and Select clears.
    Select(0, 0, text.Rows() - 1, text.Cols() - 1);
}

void TkvCrt::ClearSelection()
{
    if (!FHasSelection)
        return;
    FHasSelection = false;
    update();
    Q_EMIT SelectionChanged();
}

bool TkvCrt::SelectSources(qint64 from, qint64 to)
{
    const TCrtText &text = Text();
    qint64 first = -1;
    qint64 last = -1;
    // Every cell is scanned in reading order, and only the first and last cells whose source lies
    // in [from, to) are kept. Cells between them are selected whatever their source, including
    // unmarked ones.
    for (int row = 0; row < text.Rows(); ++row) {
        for (int col = 0; col < text.Cols(); ++col) {
            const qint64 source = text.CellSource(row, col);
            if (source >= from && source < to) {
                const qint64 index = qint64(row) * text.Cols() + col;
                if (first < 0)
                    first = index;
                last = index;
            }
        }
    }
    if (first < 0)
        return false;
    // The linear indexes go back to (row, col) by division and remainder by Cols.
    Select(int(first / text.Cols()), int(first % text.Cols()), int(last / text.Cols()),
           int(last % text.Cols()));
    return true;
}

QByteArray TkvCrt::SelectedBytes() const
{
    qint64 first = 0;
    qint64 last = 0;
    if (!SelectionRange(first, last))
        return {};
    const TCrtText &text = Text();
    return text.Bytes(int(first / text.Cols()), int(first % text.Cols()), int(last / text.Cols()),
                      int(last % text.Cols()), CopyUnmarked);
}

QString TkvCrt::SelectedText() const
{
    const QByteArray bytes = SelectedBytes();
    if (CopyForm == TCrtCopyForm::Hex)
        return ByteCodesText(bytes);
    // If FromCodePage throws, the bytes become Latin-1 text, one character per byte.
    try {
        return FromCodePage(bytes, CodePage());
    } catch (const std::exception &) {
        return QString::fromLatin1(bytes); // the system lacks the code page's converter
    }
}

void TkvCrt::CopySelection() const
{
    if (!HasSelection())
        return;
    // The mime data is held by unique_ptr until it is released to the clipboard, which takes
    // ownership.
    auto mime = std::make_unique<QMimeData>();
    mime->setText(SelectedText());
    mime->setData(QStringLiteral("application/octet-stream"), SelectedBytes());
    QGuiApplication::clipboard()->setMimeData(mime.release());
}

bool TkvCrt::CellAt(const QPoint &pos, int &row, int &col) const
{
    const TCrtText &text = Text();
    if (text.Rows() <= 0 || text.Cols() <= 0)
        return false;
    const int x = pos.x() - TCrtScreen::OriginX;
    const int y = pos.y() - TCrtScreen::OriginY;
    // Points left of or above the origin map to cell 0. Other points are divided by the cell size,
    // kept at 1 or more to avoid dividing by zero, then clamped. With CharWidth 6, x = OriginX +
    // 20 gives column 3.
    col = std::clamp(x < 0 ? 0 : x / std::max(FLayout.CharWidth(), 1), 0, text.Cols() - 1);
    row = std::clamp(y < 0 ? 0 : y / std::max(FLayout.LineHeight(), 1), 0, text.Rows() - 1);
    return true;
}

qint64 TkvCrt::RowFirstSource(int row) const
{
    const TCrtText &text = Text();
    // Cells with a negative source are skipped, left to right.
    for (int col = 0; col < text.Cols(); ++col) {
        const qint64 source = text.CellSource(row, col);
        if (source >= 0)
            return source;
    }
    return -1;
}

QImage TkvCrt::ShownImage(const QRect &area) const
{
    // The area is copied first, then the low 24 bits of every pixel in each selected cell are
    // flipped, so alpha stays. For example, 0xFFFFFFFF becomes 0xFF000000.
    RealizeImage();
    QImage image = FImage.copy(area);
    qint64 first = 0;
    qint64 last = 0;
    if (!SelectionRange(first, last) || image.isNull())
        return image;
    // SelectionRange succeeding means Cols is above zero for the division below.
    const int cols = FText.Cols();
    const int charWidth = FLayout.CharWidth();
    const int lineHeight = FLayout.LineHeight();
    for (qint64 i = first; i <= last; ++i) {
        const int row = int(i / cols);
        const int col = int(i % cols);
        // Each cell is clipped to the area and shifted into the copy's coordinates; a cell outside
        // the area gives an empty rectangle and no loop steps.
        const QRect cell = QRect(col * charWidth + TCrtScreen::OriginX,
                                 row * lineHeight + TCrtScreen::OriginY, charWidth, lineHeight)
                               .intersected(area)
                               .translated(-area.topLeft());
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = cell.left(); x <= cell.right(); ++x)
                line[x] ^= 0x00FFFFFFu;
        }
    }
    return image;
}

void TkvCrt::mousePressEvent(QMouseEvent *event)
{
    int row = 0;
    int col = 0;
    // A left press on the grid starts a drag and drops any selection, with both ends on the
    // pressed cell, but nothing is selected yet.
    if (event->button() == Qt::LeftButton && CellAt(event->position().toPoint(), row, col)) {
        FDragging = true;
        ClearSelection();
        FSelAnchor = QPoint(col, row);
        FSelEnd = FSelAnchor;
    }
    QWidget::mousePressEvent(event);
}

void TkvCrt::mouseMoveEvent(QMouseEvent *event)
{
    int row = 0;
    int col = 0;
    if (FDragging && (event->buttons() & Qt::LeftButton)
        && CellAt(event->position().toPoint(), row, col)) {
        const QPoint end(col, row);
        // Select runs only when the cell under the pointer changes or no selection exists yet, so
        // moves within one cell do not emit SelectionChanged again.
        if (end != FSelEnd || !FHasSelection) {
            // A selection starts once the pointer leaves the cell it was pressed on.
            if (end != FSelAnchor || FHasSelection)
                Select(FSelAnchor.y(), FSelAnchor.x(), row, col);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void TkvCrt::mouseReleaseEvent(QMouseEvent *event)
{
    // Release only ends the drag; the selection stays.
    if (event->button() == Qt::LeftButton)
        FDragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TkvCrt::keyPressEvent(QKeyEvent *event)
{
    const bool shiftCopy = event->key() == Qt::Key_C
        && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+C copies as well as the platform's copy keys. Both are accepted and not passed
    // on, even when nothing is selected.
    if (event->matches(QKeySequence::Copy) || shiftCopy) {
        CopySelection();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
