/*
 * Presents a grid of character cells to screen readers as a single text. Snapshot builds the text,
 * the cell of each offset and the offset of each column from the pure virtual cell queries. Every
 * text query rebuilds it, so answers match the current cells. StartWatching, called from a
 * descendant's constructor, stores the first text and installs TPaintWatch. Its timer calls
 * NotifyTextChange after paints, and that method diffs against the last announced text, preferring
 * a scroll-shaped change when it is shorter.
 */
#include "controls/CellTextAccessible.h"

#include "controls/AccessibleNotice.h"

#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace {

// Listeners hear of new text at most this often.
constexpr int NoticeIntervalMs = 250;

// The first `count` lines, each with its line break.
QString LeadingLines(const QStringList &lines, qsizetype count)
{
    QString result;
    for (qsizetype i = 0; i < count; ++i)
        result += lines[i] + u'\n';
    return result;
}

// How one text became another: one stretch replaced by another.
struct TTextDiff
{
    int Position = 0;
    QString Removed;
    QString Inserted;
    qsizetype Cost() const { return Removed.size() + Inserted.size(); }
};

// Strips the common prefix, then a common suffix, and the middle of each text is the change. For
// "abcd" to "abXd": prefix 2, suffix 1, Removed "c" and Inserted "X" at 2.
TTextDiff Diff(const QString &before, const QString &after)
{
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The bound shorter - prefix stops the suffix from reusing characters already counted in the
    // prefix. "aa" to "aaa" gives prefix 2, suffix 0 and Inserted "a" at 2.
    while (suffix < shorter - prefix
           && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return {int(prefix), before.mid(prefix, before.size() - prefix - suffix),
            after.mid(prefix, after.size() - prefix - suffix)};
}

// An empty diff sends nothing. A pure insertion or a pure removal gets its own event type;
// anything else becomes an update carrying both strings.
void Send(QWidget *widget, const TTextDiff &diff)
{
    if (diff.Removed.isEmpty() && diff.Inserted.isEmpty())
        return;
    if (diff.Removed.isEmpty()) {
        QAccessibleTextInsertEvent event(widget, diff.Position, diff.Inserted);
        NotifyAccessible(&event);
    } else if (diff.Inserted.isEmpty()) {
        QAccessibleTextRemoveEvent event(widget, diff.Position, diff.Removed);
        NotifyAccessible(&event);
    } else {
        QAccessibleTextUpdateEvent event(widget, diff.Position, diff.Removed, diff.Inserted);
        NotifyAccessible(&event);
    }
}

} // namespace

// Every paint of the view may show new text: the first starts the wait after which the
// listeners are told, the paints during the wait join that notice.
class TCellTextAccessible::TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(TCellTextAccessible *owner)
        : FOwner(owner)
    {
        FTimer.setSingleShot(true);
        FTimer.setInterval(NoticeIntervalMs);
        FTimer.callOnTimeout([this] { FOwner->NotifyTextChange(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only a paint while the timer is idle starts it, and later paints do not restart it. A
        // steady flood of paints therefore still yields a notice every interval rather than
        // postponing it. With no listener, nothing is scheduled.
        if (event->type() == QEvent::Paint && !FTimer.isActive() && AccessibleListening())
            FTimer.start();
        // The filter never consumes the event, so the view still paints.
        return QObject::eventFilter(watched, event);
    }

private:
    TCellTextAccessible *FOwner;
    QTimer FTimer;
};

TCellTextAccessible::TCellTextAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

TCellTextAccessible::~TCellTextAccessible() = default;

void TCellTextAccessible::StartWatching()
{
    // Without this baseline the first notice would announce the whole screen as inserted, since
    // FAnnounced would still be empty.
    FAnnounced = Snapshot().Text;
    FWatch = std::make_unique<TPaintWatch>(this);
    widget()->installEventFilter(FWatch.get());
}

void *TCellTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TCellTextAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.readOnly = ReadOnly();
    s.editable = !ReadOnly();
    return s;
}

// Each row's cells are concatenated, and the line is cut after its last non-blank cell. Cells
// "a"," ","b"," "," " make the line "a b" with ColOffsets 0,1,2,3,3,3.
TCellTextAccessible::TSnapshot TCellTextAccessible::Snapshot() const
{
    TSnapshot snap;
    const int rows = std::max(Rows(), 0);
    const int cols = std::max(Cols(), 0);
    snap.ColOffsets.reserve(size_t(rows) * size_t(cols + 1));
    std::vector<int> colStart(size_t(cols) + 1);
    for (int row = 0; row < rows; ++row) {
        QString line;
        std::vector<int> colOfUnit;
        int lineEnd = 0; // past the last character that is not blank
        int endCol = 0;  // the column after it
        int charStart = 0;
        for (int col = 0; col < cols; ++col) {
            const QString cell = CellText(row, col);
            // A covered cell adds no text and takes the start of the character to its left, so
            // both of its columns map to that character.
            if (cell.isEmpty()) {
                colStart[size_t(col)] = charStart;
                continue;
            }
            charStart = int(line.size());
            colStart[size_t(col)] = charStart;
            line += cell;
            colOfUnit.insert(colOfUnit.end(), size_t(cell.size()), col);
            // Blanks are appended but do not move lineEnd, so blanks inside the line stay while
            // trailing ones are cut.
            if (cell != u" ") {
                lineEnd = int(line.size());
                endCol = col + 1;
            }
        }
        line.truncate(lineEnd);
        colStart[size_t(cols)] = lineEnd;
        const int lineStart = int(snap.Text.size());
        // Columns past the cut map to lineEnd, so a cursor or point beyond the text lands at the
        // end of the row's text.
        for (int col = 0; col <= cols; ++col)
            snap.ColOffsets.push_back(lineStart + std::min(colStart[size_t(col)], lineEnd));
        snap.Text += line;
        // Cells gets one entry per kept UTF-16 unit, so a cell with several units repeats its
        // column.
        for (int unit = 0; unit < lineEnd; ++unit)
            snap.Cells.emplace_back(colOfUnit[size_t(unit)], row);
        if (row + 1 < rows) {
            snap.Text += u'\n';
            // The newline is given the column after the last visible character, clamped into the
            // row, so characterRect can place it too.
            snap.Cells.emplace_back(std::min(endCol, std::max(cols - 1, 0)), row);
        }
    }
    return snap;
}

void TCellTextAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int TCellTextAccessible::cursorPosition() const
{
    const TSnapshot snap = Snapshot();
    const int cols = std::max(Cols(), 0);
    const QPoint cursor = CursorCell();
    // A cursor outside the rows reports the end of the text. The column is clamped to 0..Cols, and
    // index Cols is the row's end.
    if (cursor.y() < 0 || cursor.y() >= Rows())
        return int(snap.Text.size());
    const int col = std::clamp(cursor.x(), 0, cols);
    return snap.ColOffsets[size_t(cursor.y()) * size_t(cols + 1) + size_t(col)];
}

QString TCellTextAccessible::text(int startOffset, int endOffset) const
{
    const QString all = Snapshot().Text;
    // A negative end means the rest of the text, and a start past the end gives an empty string.
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    endOffset = endOffset < 0 ? int(all.size())
                              : std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int TCellTextAccessible::characterCount() const
{
    return int(Snapshot().Text.size());
}

QRect TCellTextAccessible::characterRect(int offset) const
{
    const TSnapshot snap = Snapshot();
    if (offset < 0 || offset >= int(snap.Cells.size()))
        return QRect();
    const QPoint cell = snap.Cells[size_t(offset)];
    const QRect local = CellRect(cell.y(), cell.x());
    return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
}

// Assumes a uniform grid sized like cell (0,0): the point's distance from that cell, divided by
// the cell size, gives the column and row. With 8x16 cells at 0,0, point (20,40) is column 2, row
// 2.
int TCellTextAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = widget()->mapFromGlobal(point);
    const int rows = Rows();
    const int cols = Cols();
    const QRect first = CellRect(0, 0);
    if (rows < 1 || cols < 1 || first.width() < 1 || first.height() < 1)
        return -1;
    const int dx = local.x() - first.x();
    const int dy = local.y() - first.y();
    if (dx < 0 || dy < 0)
        return -1;
    const int col = dx / first.width();
    const int row = dy / first.height();
    if (col >= cols || row >= rows)
        return -1;
    return Snapshot().ColOffsets[size_t(row) * size_t(cols + 1) + size_t(col)];
}

QString TCellTextAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

void TCellTextAccessible::NotifyTextChange()
{
    if (!AccessibleListening() || !widget())
        return;
    const QString now = Snapshot().Text;
    const QString before = FAnnounced.value_or(QString());
    FAnnounced = now;
    // FAnnounced is already updated, so equal text sends nothing.
    if (now == before)
        return;

    // A view that scrolled keeps its lower lines at the top: telling of the lines that left
    // and then of what is new at the bottom is far shorter than replacing everything.
    const TTextDiff plain = Diff(before, now);
    const QStringList oldLines = before.split(u'\n');
    const QStringList newLines = now.split(u'\n');
    // Tries each count of lines scrolled off the top, smallest first. For old "A\nB\nC" and new
    // "B\nC\nD", gone 1 matches B. It removes "A\n" (2) and inserts "\nD" (2), costing 4 against
    // 10 for the plain diff.
    for (qsizetype gone = 1; gone < oldLines.size(); ++gone) {
        // The old cursor line may have grown before it moved up: it need not match.
        const qsizetype kept = std::min(oldLines.size() - gone - 1, newLines.size());
        if (kept < 1)
            break;
        bool same = true;
        for (qsizetype i = 0; i < kept && same; ++i)
            same = oldLines[gone + i] == newLines[i];
        if (!same)
            continue;
        const QString removed = LeadingLines(oldLines, gone);
        const TTextDiff rest = Diff(before.mid(removed.size()), now);
        // The scroll form is used only when it is strictly cheaper than the plain diff.
        if (removed.size() + rest.Cost() >= plain.Cost())
            continue;
        // The removal is sent first, at offset 0, because the positions in rest count from the
        // text that remains after it.
        QAccessibleTextRemoveEvent scrolled(widget(), 0, removed);
        NotifyAccessible(&scrolled);
        Send(widget(), rest);
        return;
    }
    // No scroll shape matched or saved anything, so one plain diff is sent.
    Send(widget(), plain);
}
