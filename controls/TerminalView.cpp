/*
 * Paints a terminal engine's screen into a backing image and turns key presses into the bytes the
 * engine says each key sends. Received bytes go through WriteBytes into the engine, whose damage,
 * measured in cells, brings at most one repaint per frame time. Render then redraws only the
 * damaged cells into FImage from a cache of cell pictures, and leaves the rest for a later frame
 * once one paint has drawn too many new pictures. paintEvent copies the image to the screen and
 * inverts selected cells on a copy. SelectedText reads the engine's cells between the two
 * selection ends.
 */
#include "controls/TerminalView.h"

#include "controls/AccessibleFactory.h"
#include "controls/KoreanFixedFont.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int FontPixelSize = 12;
// Shortest gap between paints that RequestUpdate allows, about sixty paints a second.
constexpr qint64 FrameMs = 16;
// Most cell pictures one paint makes afresh (text drawn through the font, the costly part of a
// paint); damage left over is drawn at the next frame.
constexpr qsizetype NewGlyphsPerPaint = 16;
// Enough for every look of a busy screen; past it the cache starts afresh.
constexpr qsizetype MaxGlyphs = 4096;
// Only these bits change the font; Reverse and the cursor act through colours in DrawCell, so they
// are masked out of glyph keys.
constexpr quint8 FontAttrs = TTermCellLook::Bold | TTermCellLook::Italic | TTermCellLook::Underline
    | TTermCellLook::Strike;

// Reads red, green and blue straight from the value, with no palette lookup for system colours.
QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

} // namespace

TAdTerminal::TAdTerminal(QWidget *parent)
    : QWidget(parent),
      FFont(TerminalFont())
{
    InstallAccessibleFactory();
    const QFontMetrics metrics(FFont);
    // At least one pixel, so the divisions in CellAt never divide by zero.
    FCellWidth = std::max(1, metrics.horizontalAdvance(u'W'));
    FCellHeight = std::max(1, metrics.height());
    FAscent = metrics.ascent();
    // Every attribute combination gets its font once here, so Glyph only indexes FFonts with the
    // masked attribute bits.
    for (size_t attrs = 0; attrs < FFonts.size(); ++attrs) {
        QFont font = FFont;
        font.setBold(attrs & TTermCellLook::Bold);
        font.setItalic(attrs & TTermCellLook::Italic);
        font.setUnderline(attrs & TTermCellLook::Underline);
        font.setStrikeOut(attrs & TTermCellLook::Strike);
        FFonts[attrs] = font;
    }
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every exposed pixel from FImage, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The widget is exactly its cells: 27 columns of 7-pixel cells by 20 rows of 15 would give 189
    // by 300.
    setFixedSize(sizeHint());
    FUpdateTimer.setSingleShot(true);
    // Single shot, started only by RequestUpdate to run the deferred paint.
    connect(&FUpdateTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

TAdTerminal::~TAdTerminal() = default;

QFont TAdTerminal::TerminalFont()
{
    return KoreanFixedFont(FontPixelSize);
}

QSize TAdTerminal::sizeHint() const
{
    return QSize(FEngine.Cols() * FCellWidth, FEngine.Rows() * FCellHeight);
}

void TAdTerminal::SetComPort(TApdCustomComPort *port)
{
    // The same port again keeps its existing connection.
    if (FPort == port)
        return;
    // The old port's data must stop arriving before the new one is connected.
    disconnect(FDataConnection);
    FPort = port;
    if (port)
        FDataConnection = connect(port, &TApdCustomComPort::DataArrived, this,
                                  &TAdTerminal::WriteBytes);
}

void TAdTerminal::ClearAll()
{
    FEngine.Clear();
    update();
}

void TAdTerminal::WriteBytes(const QByteArray &bytes)
{
    FEngine.Feed(bytes);
    // Bytes that change nothing on screen cause no paint.
    if (FEngine.HasDamage())
        RequestUpdate();
}

void TAdTerminal::RequestUpdate()
{
    // A pending timer already covers this request, so a burst of chunks collapses into one paint.
    if (FUpdateTimer.isActive())
        return;
    // Before the first paint the timer is invalid and counts as a full frame. A paint 5 ms ago
    // starts the timer for 11 ms; one 20 ms ago paints at once.
    const qint64 since = FSincePaint.isValid() ? FSincePaint.elapsed() : FrameMs;
    if (since >= FrameMs)
        update();
    else
        FUpdateTimer.start(int(FrameMs - since));
}

bool TAdTerminal::event(QEvent *event)
{
    // Tab belongs to the line, not to focus navigation.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Handed straight to keyPressEvent and reported handled, because QWidget::event would
            // otherwise spend them on moving focus.
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

namespace {

// Meta and the keypad flag are not passed on; the keypad flag is read separately in BytesOfKey.
int TermMods(Qt::KeyboardModifiers modifiers)
{
    int mods = TermModNone;
    if (modifiers & Qt::ShiftModifier)
        mods |= TermModShift;
    if (modifiers & Qt::AltModifier)
        mods |= TermModAlt;
    if (modifiers & Qt::ControlModifier)
        mods |= TermModCtrl;
    return mods;
}

// Keys of the numeric keypad that send a sequence of their own in application keypad mode.
std::optional<TTermKey> KeypadKey(int key)
{
    // Digits map by offset from Kp0, so Key_7 gives Kp0 + 7; the engine's keypad digits must be
    // consecutive.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return TTermKey(int(TTermKey::Kp0) + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return TTermKey::KpMultiply;
    case Qt::Key_Plus:
        return TTermKey::KpPlus;
    case Qt::Key_Comma:
        return TTermKey::KpComma;
    case Qt::Key_Minus:
        return TTermKey::KpMinus;
    case Qt::Key_Period:
        return TTermKey::KpPeriod;
    case Qt::Key_Slash:
        return TTermKey::KpDivide;
    case Qt::Key_Enter:
        return TTermKey::KpEnter;
    case Qt::Key_Equal:
        return TTermKey::KpEqual;
    default:
        return std::nullopt;
    }
}

// Keys that send a sequence wherever they are. F5 to F8, F11 and F12 are the window's.
std::optional<TTermKey> EditingKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return TTermKey::Up;
    case Qt::Key_Down:
        return TTermKey::Down;
    case Qt::Key_Right:
        return TTermKey::Right;
    case Qt::Key_Left:
        return TTermKey::Left;
    case Qt::Key_Home:
        return TTermKey::Home;
    case Qt::Key_End:
        return TTermKey::End;
    case Qt::Key_PageUp:
        return TTermKey::PageUp;
    case Qt::Key_PageDown:
        return TTermKey::PageDown;
    case Qt::Key_Insert:
        return TTermKey::Insert;
    case Qt::Key_Delete:
        return TTermKey::Delete;
    case Qt::Key_F1:
        return TTermKey::F1;
    case Qt::Key_F2:
        return TTermKey::F2;
    case Qt::Key_F3:
        return TTermKey::F3;
    case Qt::Key_F4:
        return TTermKey::F4;
    case Qt::Key_F9:
        return TTermKey::F9;
    case Qt::Key_F10:
        return TTermKey::F10;
    default:
        return std::nullopt;
    }
}

} // namespace

QByteArray TAdTerminal::BytesOfKey(const QKeyEvent *event)
{
    const int key = event->key();
    const int mods = TermMods(event->modifiers());
    // Alt prefixes the key's own bytes with ESC: Alt+Return sends ESC CR.
    const QByteArray alt = mods & TermModAlt ? QByteArrayLiteral("\x1b") : QByteArray();
    switch (key) {
    case Qt::Key_Return:
        return alt + QByteArrayLiteral("\r");
    case Qt::Key_Backspace:
        return alt + QByteArrayLiteral("\b");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return alt + QByteArrayLiteral("\t");
    case Qt::Key_Escape:
        return alt + QByteArrayLiteral("\x1b");
    default:
        break;
    }
    // Only keys Qt marks as keypad keys use keypad sequences; the same digits from the main
    // keyboard fall through to their text.
    if (event->modifiers() & Qt::KeypadModifier) {
        if (const auto keypad = KeypadKey(key))
            return FEngine.KeySequence(*keypad, mods);
    }
    // Enter counts as the keypad Enter even without the keypad flag.
    if (key == Qt::Key_Enter)
        return FEngine.KeySequence(TTermKey::KpEnter, mods);
    if (const auto editing = EditingKey(key))
        return FEngine.KeySequence(*editing, mods);

    const QString text = event->text();
    // Ctrl turns a letter's text into a control code, so the character is taken from printable
    // text or else from the key code, with letters lowered: Ctrl+Alt+X with text 0x18 gives 'x'
    // and CharSequence gets Alt and Ctrl, Shift dropped.
    if (mods & TermModAlt) {
        // The character the key stands for, before Ctrl made a control code of it.
        char32_t c = 0;
        if (text.size() == 1 && text[0] >= u' ' && text[0] < u'\x7f')
            c = text[0].unicode();
        else if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
            c = char32_t(key >= Qt::Key_A && key <= Qt::Key_Z ? key - Qt::Key_A + 'a' : key);
        if (c != 0)
            return FEngine.CharSequence(c, mods & (TermModAlt | TermModCtrl));
        // Text outside printable ASCII under Alt is ESC followed by the encoded text; a lone DEL
        // sends nothing.
        if (!text.isEmpty() && text != u"\x7f"_s)
            return alt + TTerminalEngine::TextToBytes(text, FEngine.CodePage());
        return {};
    }
    // Empty bytes make keyPressEvent pass the key on to QWidget, so it can reach other handlers.
    if (text.isEmpty() || text == u"\x7f"_s)
        return {};
    return TTerminalEngine::TextToBytes(text, FEngine.CodePage());
}

void TAdTerminal::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must match exactly: Ctrl+Alt+Shift+C is not a copy.
    if (event->key() == Qt::Key_C
        && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
        CopySelection();
        event->accept();
        return;
    }
    const QByteArray bytes = BytesOfKey(event);
    if (bytes.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A lone ESC shown here would swallow the next typed key as the end of a sequence.
    if (bytes != "\x1b")
        WriteBytes(bytes);
    // Emitted even for a lone ESC, so the port's owner still gets to send it.
    Q_EMIT KeyBytes(bytes);
}

void TAdTerminal::focusInEvent(QFocusEvent *event)
{
    // Focus changes how the cursor is drawn, and the cursor cell need not be in the engine's
    // damage, so every cell is redrawn.
    FFullRedraw = true;
    update();
    QWidget::focusInEvent(event);
}

void TAdTerminal::focusOutEvent(QFocusEvent *event)
{
    FFullRedraw = true;
    update();
    QWidget::focusOutEvent(event);
}

void TAdTerminal::paintEvent(QPaintEvent *event)
{
    // Restarted here so RequestUpdate measures time from this paint.
    FSincePaint.start();
    Render();
    QPainter painter(this);
    if (!FHasSelection) {
        painter.drawImage(event->rect(), FImage, event->rect());
        return;
    }
    // Selected cells show inverted.
    QImage shown = FImage.copy();
    const int cols = FEngine.Cols();
    // Ends become indices in reading order: with 27 columns, column 3 of row 2 is 57; a backward
    // drag is swapped.
    qint64 first = qint64(FSelAnchor.y()) * cols + FSelAnchor.x();
    qint64 last = qint64(FSelEnd.y()) * cols + FSelEnd.x();
    if (first > last)
        std::swap(first, last);
    for (qint64 i = first; i <= last; ++i) {
        const QRect cell = QRect(int(i % cols) * FCellWidth, int(i / cols) * FCellHeight,
                                 FCellWidth, FCellHeight)
                               .intersected(shown.rect());
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(shown.scanLine(y));
            for (int x = cell.left(); x <= cell.right(); ++x)
                line[x] ^= 0x00FFFFFFu;
        }
    }
    painter.drawImage(event->rect(), shown, event->rect());
}

QPoint TAdTerminal::CellAt(const QPointF &pos) const
{
    // Positions past the widget clamp to the edge cells, so a drag outside still selects up to the
    // border.
    return QPoint(std::clamp(int(pos.x()) / FCellWidth, 0, FEngine.Cols() - 1),
                  std::clamp(int(pos.y()) / FCellHeight, 0, FEngine.Rows() - 1));
}

void TAdTerminal::Select(int fromRow, int fromCol, int toRow, int toCol)
{
    // Goes through CellAt, so out-of-range cells clamp: toCol 100 on 27 columns becomes 26.
    FSelAnchor = CellAt(QPointF(fromCol * FCellWidth, fromRow * FCellHeight));
    FSelEnd = CellAt(QPointF(toCol * FCellWidth, toRow * FCellHeight));
    FHasSelection = true;
    update();
}

void TAdTerminal::SelectAll()
{
    Select(0, 0, FEngine.Rows() - 1, FEngine.Cols() - 1);
}

void TAdTerminal::ClearSelection()
{
    if (!FHasSelection)
        return;
    FHasSelection = false;
    update();
}

QString TAdTerminal::SelectedText() const
{
    if (!FHasSelection)
        return {};
    QPoint first = FSelAnchor;
    QPoint last = FSelEnd;
    // Compares (row, column) pairs to put the ends in reading order.
    if (std::pair(first.y(), first.x()) > std::pair(last.y(), last.x()))
        std::swap(first, last);
    QStringList rows;
    for (int row = first.y(); row <= last.y(); ++row) {
        // The first row starts at its end's column, the last stops at its end's column, rows
        // between are whole.
        const int from = row == first.y() ? first.x() : 0;
        const int to = row == last.y() ? last.x() : FEngine.Cols() - 1;
        QString text;
        for (int col = from; col <= to; ++col) {
            const TTermCell cell = FEngine.Cell(row, col);
            // A width-0 cell is covered by the wide character to its left, so that character is
            // read once; an empty cell reads as a space to keep columns in place until the
            // trailing blanks are trimmed.
            if (cell.width != 0)
                text += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
        }
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        rows.append(text);
    }
    return rows.join(QLatin1Char('\n'));
}

void TAdTerminal::CopySelection() const
{
    if (FHasSelection)
        QGuiApplication::clipboard()->setText(SelectedText());
}

void TAdTerminal::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        ClearSelection();
        // Both ends on one cell without FHasSelection, so a plain click selects nothing.
        FSelAnchor = FSelEnd = CellAt(event->position());
        FDragging = true;
    }
    QWidget::mousePressEvent(event);
}

void TAdTerminal::mouseMoveEvent(QMouseEvent *event)
{
    if (FDragging && (event->buttons() & Qt::LeftButton)) {
        const QPoint cell = CellAt(event->position());
        // Selection begins only once the drag leaves the anchor cell; after that every move
        // updates it, even back onto the anchor.
        if (FHasSelection || cell != FSelAnchor)
            Select(FSelAnchor.y(), FSelAnchor.x(), cell.y(), cell.x());
    }
    QWidget::mouseMoveEvent(event);
}

void TAdTerminal::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends the drag but keeps the selection.
    if (event->button() == Qt::LeftButton)
        FDragging = false;
    QWidget::mouseReleaseEvent(event);
}

void TAdTerminal::Render()
{
    const QSize size = sizeHint();
    // The image follows the engine's size; a new image holds nothing, so every cell must be drawn.
    if (FImage.size() != size) {
        FImage = QImage(size, QImage::Format_RGB32);
        FFullRedraw = true;
    }
    QList<QRect> runs = FEngine.TakeDamage();
    if (FFullRedraw) {
        // Runs are rectangles in cells: left and right are columns, top and bottom rows.
        runs = {QRect(0, 0, FEngine.Cols(), FEngine.Rows())};
        FFullRedraw = false;
    }
    if (runs.isEmpty())
        return;
    TCursor cursor;
    // A hidden cursor keeps row and column at -1, which match no cell.
    if (FEngine.CursorVisible()) {
        cursor.row = FEngine.CursorRow();
        cursor.col = FEngine.CursorCol();
    }
    cursor.focused = hasFocus();
    QPainter painter(&FImage);
    qsizetype glyphsBefore = FGlyphs.size();
    bool drawn = false;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QRect &run = runs[i];
        for (int row = run.top(); row <= run.bottom(); ++row) {
            for (int col = run.left(); col <= run.right(); ++col) {
                // Glyph may clear the cache, dropping its size below the baseline; re-basing keeps
                // the count of new pictures right, e.g. from 4090 cleared to 0, three new ones
                // count as 3.
                glyphsBefore = std::min(glyphsBefore, FGlyphs.size()); // the cache may start afresh
                // drawn makes each paint draw at least one cell, so the screen always moves
                // forward.
                if (drawn && FGlyphs.size() - glyphsBefore >= NewGlyphsPerPaint) {
                    // A screen full of looks never drawn before (a flood of random bytes) takes
                    // long to draw: the rest waits for the next frame, so that the window keeps
                    // answering.
                    FEngine.MarkDamaged(QRect(col, row, run.right() - col + 1, 1));
                    if (row < run.bottom())
                        FEngine.MarkDamaged(
                            QRect(run.left(), row + 1, run.width(), run.bottom() - row));
                    for (qsizetype rest = i + 1; rest < runs.size(); ++rest)
                        FEngine.MarkDamaged(runs[rest]);
                    RequestUpdate();
                    return;
                }
                DrawCell(painter, row, col, cursor);
                drawn = true;
            }
        }
    }
}

const QImage &TAdTerminal::Glyph(const TGlyphKey &key)
{
    auto found = FGlyphs.constFind(key);
    if (found != FGlyphs.cend())
        return *found;
    if (FGlyphs.size() >= MaxGlyphs)
        FGlyphs.clear();
    // The cell's own picture: its background, and its text clipped to it.
    const QRect box(0, 0, key.look.width * FCellWidth, FCellHeight);
    // The box is at most two cells wide, since DrawCell spans one or two, so the scratch grows
    // straight to two cells.
    if (FGlyphScratch.width() < box.width() || FGlyphScratch.height() < box.height())
        FGlyphScratch = QImage(2 * FCellWidth, FCellHeight, QImage::Format_RGB32);
    QPainter painter(&FGlyphScratch);
    painter.fillRect(box, ToQColor(key.look.bg));
    painter.setFont(FFonts[key.look.attrs]);
    painter.setPen(ToQColor(key.look.fg));
    painter.setClipRect(box);
    // Text sits on the baseline FAscent pixels below the top of the cell.
    painter.drawText(0, FAscent, key.look.Text());
    painter.end();
    // The reference points into the hash, so DrawCell uses it at once, before another Glyph call
    // can insert or clear.
    return *FGlyphs.insert(key, FGlyphScratch.copy(box));
}

void TAdTerminal::DrawCell(QPainter &painter, int row, int col, const TCursor &cursor)
{
    const TTermCellLook look = FEngine.Look(row, col);
    if (look.width == 0)
        return; // drawn with the wide character to its left
    // A wide character in the last column is drawn in one cell, clipped.
    const int span = look.width == 2 && col + 1 < FEngine.Cols() ? 2 : 1;
    const QRect rect(col * FCellWidth, row * FCellHeight, span * FCellWidth, FCellHeight);

    TColor fg = look.fg;
    TColor bg = look.bg;
    // Reverse and a focused cursor each swap, so a reversed cell under the focused cursor shows
    // its plain colours.
    if (look.attrs & TTermCellLook::Reverse)
        std::swap(fg, bg);
    const bool cursorHere = row == cursor.row && col == cursor.col;
    if (cursorHere && cursor.focused)
        std::swap(fg, bg);

    // A cell without characters is only background and takes no cache entry.
    if (look.chars[0] == 0) {
        painter.fillRect(rect, ToQColor(bg));
    } else {
        TGlyphKey key{look};
        // The key holds only what changes the picture, so cells that look alike share one entry.
        key.look.width = span;
        key.look.fg = fg;
        key.look.bg = bg;
        key.look.attrs = look.attrs & FontAttrs;
        painter.drawImage(rect.topLeft(), Glyph(key));
    }
    // Without focus the cursor is an outline in the cell's unswapped foreground colour.
    if (cursorHere && !cursor.focused) {
        painter.setPen(ToQColor(look.fg));
        // Shrunk by one pixel so a one-pixel pen stays inside the cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}
