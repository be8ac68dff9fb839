/*
 * Produces an ASCII reference for codes 0 to 127. AsciiTableCell computes the text of any cell
 * from its column and row, and TfrmAscii fills a QTableWidget with it, putting row 0 into the
 * horizontal header and rows 1 to 128 into table rows 0 to 127. Cell reads the widget back in
 * AsciiTableCell's coordinates, so both give the same answer for the same cell. A delegate on the
 * character column draws control codes as blanks.
 */
#include "app/Ascii.h"

#include "controls/ColorConv.h"
#include "controls/KoreanFixedFont.h"
#include "core/HexText.h"
#include "core/TColor.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr TColor CellColor = 15922164;      // $F2F3F4
constexpr TColor FixedCellColor = 14476007; // $DCE2E7
constexpr int RowHeight = 20;
// The widths add up to 215 pixels, within the 252-pixel window width the constructor sets.
constexpr std::array<int, TfrmAscii::ColCount> ColWidths = {35, 35, 45, 60, 40};

// Names for codes 0 to 31 plus "sp" for 32; codes 33 to 127 get an empty Name cell.
constexpr std::array<const char *, 33> ControlNames = {
    "nul", "soh", "stx", "etx", "eot", "enq", "ack", "bel", "bs",  "ht",  "lf",
    "vt",  "ff",  "cr",  "so",  "si",  "dle", "dc1", "dc2", "dc3", "dc4", "nak",
    "syn", "etb", "can", "em",  "sub", "esc", "fs",  "gs",  "rs",  "us",  "sp"};

// The character column holds the control codes themselves; left to the item view, a line
// feed would be laid out as two lines and shown as an ellipsis. They draw as blanks, as the
// fixed-pitch faces draw them.
class TCharColumnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        const QString text = value.toString();
        // Only a single-character value is blanked, and only for codes below 0x20 or exactly 0x7F;
        // a space already draws blank.
        if (text.size() == 1 && (text[0].unicode() < 0x20 || text[0].unicode() == 0x7F))
            return {};
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

QString AsciiTableCell(int col, int row)
{
    static constexpr std::array<const char16_t *, TfrmAscii::ColCount> titles = {
        u"Char", u"Dec", u"Hex", u"Name", u"Ctrl"};
    // Both functions share this rule: anything outside 5 columns by 129 rows is an empty string.
    if (col < 0 || col >= TfrmAscii::ColCount || row < 0 || row >= TfrmAscii::RowCount)
        return {};
    if (row == 0)
        return QString::fromUtf16(titles[size_t(col)]);
    // Row 1 describes code 0, row 128 describes code 127.
    const int code = row - 1;
    switch (col) {
    case 0:
        // The code itself as one UTF-16 unit, control codes included; the delegate keeps those
        // from being drawn.
        return QString(QChar(char16_t(code)));
    case 1:
        return QString::number(code);
    case 2:
        return ByteCodeForm(quint8(code));
    case 3:
        return code < int(ControlNames.size()) ? QString::fromLatin1(ControlNames[size_t(code)])
                                               : QString();
    default:
        // Only column 4 can reach here after the range check. Caret notation adds 64: code 3 gives
        // "^C", code 0 gives "^@", code 27 gives "^["; 32 and above are empty.
        return code < 32 ? u'^' + QString(QChar(char16_t(code + 64))) : QString();
    }
}

TfrmAscii::TfrmAscii(QWidget *parent)
    : QWidget(parent, Qt::Tool),
      grdAsciiTable(new QTableWidget(RowCount - 1, ColCount, this))
{
    // The window frees itself on close, which clears the QPointer the opener keeps.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Ascii table"_s);
    QFont uiFont = QApplication::font();
    uiFont.setPixelSize(11);
    setFont(uiFont);
    // The grid has RowCount - 1 = 128 body rows; the title row lives in the header.
    resize(252, 563);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdAsciiTable);

    // The title row is the horizontal header, so it stays in view while the codes scroll.
    QTableWidget *grid = grdAsciiTable;
    // Set before the header copies it below, so titles and cells share the one face.
    grid->setFont(KoreanFixedFont(13));
    grid->verticalHeader()->hide();
    grid->setShowGrid(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setWordWrap(false);
    grid->setItemDelegateForColumn(0, new TCharColumnDelegate(grid));

    QPalette colours = grid->palette();
    // Base is the cell background for every body cell not given its own.
    colours.setColor(QPalette::Base, TColorToQColor(CellColor));
    colours.setColor(QPalette::Text, Qt::black);
    grid->setPalette(colours);

    QHeaderView *titles = grid->horizontalHeader();
    titles->setFont(grid->font());
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Fixed);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(false);
    titles->setFixedHeight(RowHeight);
    // The header's sections take their colour from the style sheet; the name is the "#rrggbb" form
    // of the fixed-cell colour.
    titles->setStyleSheet(
        u"QHeaderView::section { background-color: %1; color: black;"
        u" border: none; padding-left: 2px; }"_s.arg(TColorToQColor(FixedCellColor).name()));
    QHeaderView *rows = grid->verticalHeader();
    // The default size cannot go below the minimum section size, so the minimum is lowered to let
    // the 20-pixel row height hold under any style.
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);

    for (int col = 0; col < ColCount; ++col) {
        grid->setColumnWidth(col, ColWidths[size_t(col)]);
        auto *title = new QTableWidgetItem(AsciiTableCell(col, 0));
        title->setTextAlignment(col == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        grid->setHorizontalHeaderItem(col, title);
    }
    for (int row = 1; row < RowCount; ++row) {
        for (int col = 0; col < ColCount; ++col) {
            auto *item = new QTableWidgetItem(AsciiTableCell(col, row));
            if (col == 0) {
                // The character column is fixed: centred, in the title colour, never selected.
                item->setTextAlignment(Qt::AlignCenter);
                item->setBackground(TColorToQColor(FixedCellColor));
                // Enabled only: the character cells cannot be selected or edited.
                item->setFlags(Qt::ItemIsEnabled);
            } else {
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            // Table row row - 1, matching the header-first numbering that Cell reads back.
            grid->setItem(row - 1, col, item);
        }
    }

    // Centred on the owner's top-level frame; with no parent the window manager places it.
    if (parent) {
        const QRect owner = parent->window()->frameGeometry();
        // The shift is owner centre minus own centre: an owner centred at (620, 418) and a 252 by
        // 563 rect centred at (125, 281) put the window at (495, 137).
        move(owner.center() - rect().center());
    }
}

QString TfrmAscii::Cell(int col, int row) const
{
    // Out-of-range indexes give null items, so the result is empty, as AsciiTableCell gives.
    const QTableWidgetItem *item = row == 0 ? grdAsciiTable->horizontalHeaderItem(col)
                                            : grdAsciiTable->item(row - 1, col);
    return item ? item->text() : QString();
}
