#pragma once

#include "ports/CustomComPort.h"
#include "ports/TerminalEngine.h"

#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <iterator>

// The VT100 terminal view of a monitor: 27 columns by 20 rows, silver on black, no
// scroll-back. It shows what its port receives (the port's input buffer keeps every byte
// for the frame's own reader) and works half duplex: typed keys are shown here and handed
// out by KeyBytes; whoever owns the port decides whether they go out.
class TAdTerminal : public QWidget
{
    Q_OBJECT

public:
    explicit TAdTerminal(QWidget *parent = nullptr);
    ~TAdTerminal() override;

    // Attaches to `port` (nullptr: none), detaching from the previous one.
    void SetComPort(TApdCustomComPort *port);
    TApdCustomComPort *ComPort() const { return FPort; }
    // Blanks the screen and homes the cursor.
    void ClearAll();

    // Shows bytes as if received.
    void WriteBytes(const QByteArray &bytes);
    // How received bytes are read and typed text is written from now on.
    void SetCodePage(TCodePage codePage) { FEngine.SetCodePage(codePage); }
    const TTerminalEngine &Engine() const { return FEngine; }

    // Selection of screen cells in reading order, from where a drag began to where it is. It
    // stays on the same cells while the screen changes under it. Ctrl+Shift+C copies it:
    // Ctrl+C belongs to the line.
    bool HasSelection() const { return FHasSelection; }
    void Select(int fromRow, int fromCol, int toRow, int toCol);
    void SelectAll();
    void ClearSelection();
    // The screen text under the selection: each row's trailing blanks dropped, rows joined by
    // line ends.
    QString SelectedText() const;
    void CopySelection() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The bytes of a typed key.
    void KeyBytes(const QByteArray &bytes);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What a cell with characters draws, colours already swapped for reverse and cursor.
    struct TGlyphKey
    {
        TTermCellLook look; // width holds the cells drawn: 1 or 2
        friend bool operator==(const TGlyphKey &, const TGlyphKey &) = default;
        friend size_t qHash(const TGlyphKey &key, size_t seed = 0) noexcept
        {
            const TTermCellLook &l = key.look;
            return qHashMulti(seed, qHashRange(std::begin(l.chars), std::end(l.chars)), l.width,
                              l.fg, l.bg, l.attrs);
        }
    };
    struct TCursor
    {
        int row = -1;
        int col = -1;
        bool focused = false;
    };

    static QFont TerminalFont();
    QByteArray BytesOfKey(const QKeyEvent *event);
    void Render();
    void RequestUpdate();
    void DrawCell(QPainter &painter, int row, int col, const TCursor &cursor);
    const QImage &Glyph(const TGlyphKey &key);
    QPoint CellAt(const QPointF &pos) const;

    TTerminalEngine FEngine;
    QPointer<TApdCustomComPort> FPort;
    QMetaObject::Connection FDataConnection;
    QFont FFont;
    // FFont with bold, italic, underline and strike-out, indexed by those TTermCellLook bits.
    std::array<QFont, 64> FFonts;
    // Drawn cells by look: a flood repeats few of them, and a copy costs far less than text.
    QHash<TGlyphKey, QImage> FGlyphs;
    // Where glyphs are drawn before they are copied into the cache: an image keeps the paint
    // engine it was painted with, so cached pictures are never painted on themselves.
    QImage FGlyphScratch;
    int FCellWidth = 8;
    int FCellHeight = 16;
    int FAscent = 12;
    QImage FImage;
    bool FFullRedraw = true;
    // A flood brings data far more often than a screen can show it: repaints wait for the
    // next frame time instead of following every chunk.
    QElapsedTimer FSincePaint;
    QTimer FUpdateTimer;
    // Selection ends as (column, row).
    QPoint FSelAnchor;
    QPoint FSelEnd;
    bool FHasSelection = false;
    bool FDragging = false;
};
