/*
 * Tests of the ASCII table window: the texts that Cell(col, row) gives for the title row and
 * sample characters, the grid's sizes and read-only row selection, and TAsciiWindowOpener keeping
 * one window under its owner. Row 0 of Cell holds the column titles, so character code c sits at
 * row c + 1; for example, code 10 (line feed) is at row 11. The opener shows the same window again
 * while it lives, and builds a fresh one once the closed window has been deleted.
 */
#include "app/Ascii.h"

#include "app/AsciiWindowOpener.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QStringList>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Gathers the ColCount cells of one row through Cell(), so each test compares a whole row at once.
QStringList Row(const TfrmAscii &window, int row)
{
    QStringList cells;
    for (int col = 0; col < TfrmAscii::ColCount; ++col)
        cells.append(window.Cell(col, row));
    return cells;
}

TEST(Ascii, TitlesAndSampleRows)
{
    TfrmAscii window;
    EXPECT_EQ(Row(window, 0), (QStringList{u"Char"_s, u"Dec"_s, u"Hex"_s, u"Name"_s, u"Ctrl"_s}));
    // Row 1 holds code 0, and its first cell is the character itself, a QChar(0).
    EXPECT_EQ(Row(window, 1), (QStringList{QString(QChar(0)), u"0"_s, u"00"_s, u"nul"_s, u"^@"_s}));
    EXPECT_EQ(Row(window, 11), (QStringList{u"\n"_s, u"10"_s, u"0a"_s, u"lf"_s, u"^J"_s}));
    EXPECT_EQ(Row(window, 28), (QStringList{u"\x1b"_s, u"27"_s, u"1b"_s, u"esc"_s, u"^["_s}));
    EXPECT_EQ(Row(window, 32), (QStringList{u"\x1f"_s, u"31"_s, u"1f"_s, u"us"_s, u"^_"_s}));
    // From the space onward the Ctrl column is empty; from 'A' (row 66, code 65) the Name column
    // is empty too.
    EXPECT_EQ(Row(window, 33), (QStringList{u" "_s, u"32"_s, u"20"_s, u"sp"_s, QString()}));
    EXPECT_EQ(Row(window, 66), (QStringList{u"A"_s, u"65"_s, u"41"_s, QString(), QString()}));
    // Row 128 is the last row, code 127.
    EXPECT_EQ(Row(window, 128), (QStringList{u"\x7f"_s, u"127"_s, u"7f"_s, QString(), QString()}));
}

TEST(Ascii, GridGeometryAndBehaviour)
{
    TfrmAscii window;
    const QTableWidget *grid = window.grdAsciiTable;
    EXPECT_EQ(window.windowTitle(), u"Ascii table"_s);
    EXPECT_EQ(window.size(), QSize(252, 563));
    // The grid has one row fewer than RowCount because the title row is its horizontal header, so
    // grid row r shows Cell row r + 1.
    EXPECT_EQ(grid->rowCount() + 1, TfrmAscii::RowCount);
    const int widths[] = {35, 35, 45, 60, 40};
    for (int col = 0; col < TfrmAscii::ColCount; ++col)
        EXPECT_EQ(grid->columnWidth(col), widths[col]) << col;
    EXPECT_EQ(grid->rowHeight(0), 20);
    EXPECT_EQ(grid->rowHeight(127), 20);
    EXPECT_EQ(grid->horizontalHeader()->height(), 20);
    // Grid row 10 is Cell row 11, the line feed, whose character is centred.
    EXPECT_EQ(grid->item(10, 0)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    for (int col = 1; col < TfrmAscii::ColCount; ++col)
        EXPECT_FALSE(grid->item(0, col)->flags() & Qt::ItemIsEditable);

    // Every cell paints, the control characters of the first column included.
    window.show();
    // grab() renders the whole window into a pixmap, which is null if the window could not be
    // painted.
    EXPECT_FALSE(window.grab().isNull());
}

TEST(Ascii, OneWindowAtATimeAndAFreshOneAfterClosing)
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    // The opener is given an owner, and the test later counts the tables among that owner's
    // children.
    TAsciiWindowOpener opener(&owner);
    EXPECT_EQ(opener.Window(), nullptr);

    TfrmAscii *first = opener.Open();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    // A second Open returns the same window; once it is hidden, Open shows it again instead of
    // building another.
    EXPECT_EQ(opener.Open(), first);
    first->hide();
    EXPECT_EQ(opener.Open(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(owner.findChildren<TfrmAscii *>().size(), 1);

    // The selected row marks this window, so the empty selection checked later shows that the
    // second window is new.
    first->grdAsciiTable->selectRow(5);
    QPointer<TfrmAscii> closed = first;
    first->close();
    // The close is processed first, then posted deferred deletions are delivered, so the window is
    // actually destroyed before the QPointer is checked.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(opener.Window(), nullptr);

    TfrmAscii *second = opener.Open();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_TRUE(second->grdAsciiTable->selectedItems().isEmpty());
    EXPECT_EQ(owner.findChildren<TfrmAscii *>().size(), 1);
}

} // namespace
