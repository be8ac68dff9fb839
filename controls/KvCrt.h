#pragma once

#include "controls/CrtRenderer.h"
#include "controls/CrtText.h"
#include "core/CrtLayout.h"
#include "core/TColor.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

// What Copy puts on the clipboard: the bytes as text in the code page, or as hex ("41 42 0d").
enum class TCrtCopyForm { Text, Hex };

// Character-cell text view. Text is laid into fixed-width cells row by row (see
// TCrtLayout), wrapping at the right edge and starting a new row at a carriage return;
// the view keeps the picture and what each cell shows (with the data byte it stands for, when
// the writer said), never the stream of text.
//
// Writing only records the cells it changes; the off-screen image is brought up to date
// when it is painted (or asked for), so a flood of small writes costs no drawing at all
// beyond what the screen shows. The picture is the same as if every write had been drawn
// at once.
//
// Cell (c, r) has its top-left pixel at (c × CharWidth + 3, r × LineHeight + 4). A piece of
// text is drawn opaque in ColorBack, its box only as high as the font, so the lowest pixels
// of each row keep what was there.
class TkvCrt : public QWidget
{
    Q_OBJECT

public:
    explicit TkvCrt(QWidget *parent = nullptr);
    ~TkvCrt() override;

    // Colours of the text written from now on; assigning them changes nothing on screen.
    TColor ColorBack = clBlack;
    TColor ColorText = clSilver;

    // Background of the view; a change clears it.
    TColor Color() const;
    void SetColor(TColor color);

    void Clear();
    // An empty string does nothing at all.
    void Write(const QByteArray &s);
    void WriteLn(const QByteArray &s);
    // As Write, with the cells marked as standing for the data bytes of `source`.
    void Write(const QByteArray &s, const TCrtSource &source);
    // How text written from now on is read; what is drawn stays.
    void SetCodePage(TCodePage codePage);
    TCodePage CodePage() const;

    int CursorX() const;
    int CursorY() const;
    void SetCursorY(int value);
    int CharWidth() const;
    int LineHeight() const;
    int ManyCol() const;
    int ManyRow() const;
    // Passing over text that a flood would scroll out of the picture unseen (see TCrtLayout).
    qint64 CellsScrolledOut(qint64 cells) const;
    void SkipCells(qint64 cells);
    qint64 RowsShown() const;
    void SkipLines(qint64 lines);

    // The off-screen image as the screen shows it.
    QImage Picture() const;
    // What the picture shows, as text.
    const TCrtText &Text() const;

    // Selection, as in a terminal: the cells in reading order from where a drag began to where
    // it is, both included. It follows the picture when it scrolls; a clear drops it. Selected
    // cells show inverted; without a selection the picture is untouched.
    TCrtCopyForm CopyForm = TCrtCopyForm::Text;
    // Whether cells written without a source (labels, echoes) are copied as the bytes they show.
    bool CopyUnmarked = true;
    bool HasSelection() const;
    void Select(int fromRow, int fromCol, int toRow, int toCol);
    void SelectAll();
    void ClearSelection();
    // Selects the cells standing for data bytes [from, to); false when the picture shows none.
    bool SelectSources(qint64 from, qint64 to);
    // The bytes under the selection: the data bytes that made the cells (see TCrtText::Bytes).
    QByteArray SelectedBytes() const;
    // The selection in the copy form.
    QString SelectedText() const;
    // Puts the selection on the clipboard: the copy form as text, the bytes as
    // application/octet-stream. Nothing selected copies nothing.
    void CopySelection() const;
    // The cell under a point of the control, clamped to the grid; false when there is no grid.
    bool CellAt(const QPoint &pos, int &row, int &col) const;
    // The first data byte shown in a row, or -1.
    qint64 RowFirstSource(int row) const;

Q_SIGNALS:
    void SelectionChanged();

protected:
    TkvCrt(bool scrolls, QWidget *parent);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // The layout, brought in line with the control's current position and size.
    TCrtLayout &Layout() const;
    void RequestRepaint();

private:
    void SyncBounds() const;
    void RenderPending() const;
    // Makes the picture, in the view's colour, once the view first draws or shows something
    // other than that colour.
    void RealizeImage() const;
    void ApplyFont();
    // The selection's cells in reading order; false when nothing is selected.
    bool SelectionRange(qint64 &first, qint64 &last) const;
    QImage ShownImage(const QRect &area) const;

    // Geometry reaches a hidden widget without events, so every entry point compares it
    // with what the layout last saw: these follow the control lazily.
    mutable TCrtLayout FLayout;
    mutable QImage FImage;
    // No picture yet: the view shows its colour alone. Most views start that way and stay so
    // until data comes, and a picture of the view's size is fresh memory for each of them.
    mutable bool FBlank = true;
    mutable TCrtRenderer FRenderer;
    mutable TCrtText FText;
    mutable QRect FBounds;
    bool FRepaintRequested = false;
    // Selection ends as (row, col); rows move with the picture as it scrolls.
    mutable QPoint FSelAnchor;
    mutable QPoint FSelEnd;
    mutable bool FHasSelection = false;
    bool FDragging = false;
};
