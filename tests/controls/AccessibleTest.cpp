/*
 * Checks what the custom controls show to accessibility tools: the grid as a table with header
 * cells, the text view and terminal as text with a cursor, the status light as a checkbox and the
 * gradient buttons as pressable buttons. Each event is caught through the controls' spy hook into
 * the shared Seen list. SetUp installs the hook and TearDown puts the previous one back, so tests
 * depend on running one at a time. Several tests also check pacing: text changes told only a few
 * times a second, and light flickers held back until a wait ends.
 */
#include "controls/AccessibleNotice.h"
#include "controls/KvCrtPanel.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/StatusLight.h"
#include "controls/StringGrid.h"
#include "controls/TerminalView.h"
#include "core/CodePage.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One recorded event, copied so it outlives the QAccessibleEvent it came from; fields that the
// event's type does not carry stay empty or false.
struct TSeenEvent
{
    QAccessible::Event type;
    QObject *object;
    int child;
    QString removed;
    QString inserted;
    bool checkedChanged;
    int position = -1; // where a text change starts
};

// Cleared in SetUp and TearDown so each test starts with no events.
std::vector<TSeenEvent> Seen;

// Spy hook: keeps the type, object and child of each event plus the details that only the subclass
// for that type carries. Each static cast relies on the event's type matching its subclass.
void Record(QAccessibleEvent *event)
{
    TSeenEvent seen{event->type(), event->object(), event->child(), {}, {}, false};
    switch (event->type()) {
    case QAccessible::TextInserted:
        seen.inserted = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        seen.position = static_cast<QAccessibleTextInsertEvent *>(event)->changePosition();
        break;
    case QAccessible::TextRemoved:
        seen.removed = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated:
        seen.removed = static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved();
        seen.inserted = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
        seen.position = static_cast<QAccessibleTextUpdateEvent *>(event)->changePosition();
        break;
    case QAccessible::StateChanged:
        // Only whether the checked state changed is kept; other changed states are dropped.
        seen.checkedChanged =
            static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().checked;
        break;
    default:
        break;
    }
    Seen.push_back(seen);
}

// Events as a screen reader gets them. The offscreen platform has no accessibility, so Qt
// itself drops them: the controls' spy sees them instead.
class AccessibleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Seen.clear();
        // Keeps the previous spy so TearDown can put it back and Record does not outlive this
        // test.
        FOldSpy = SetAccessibleSpy(&Record);
    }
    void TearDown() override
    {
        SetAccessibleSpy(FOldSpy);
        Seen.clear();
    }

    // Filters Seen by sender and type, keeping the order of arrival.
    static std::vector<TSeenEvent> EventsOf(QObject *object, QAccessible::Event type)
    {
        std::vector<TSeenEvent> result;
        for (const TSeenEvent &e : Seen)
            if (e.object == object && e.type == type)
                result.push_back(e);
        return result;
    }

    // Reads from offset 0 to the character count; a widget without a text interface gives a marker
    // string, so a comparison fails with a readable message.
    static QString AllText(QWidget *widget)
    {
        QAccessibleTextInterface *text =
            QAccessible::queryAccessibleInterface(widget)->textInterface();
        return text ? text->text(0, text->characterCount()) : u"<no text interface>"_s;
    }

private:
    TAccessibleSpy FOldSpy = nullptr;
};

TEST_F(AccessibleTest, StringGridIsATableWithFixedCellsAsHeaders)
{
    TStringGrid grid(3, 4);
    grid.resize(300, 200);
    const QStringList header = {u""_s, u"Name"_s, u"Value"_s};
    for (int col = 0; col < 3; ++col)
        grid.SetCell(col, 0, header[col]);
    for (int row = 1; row < 4; ++row) {
        grid.SetCell(0, row, QString::number(row));
        grid.SetCell(1, row, u"item %1"_s.arg(row));
        grid.SetCell(2, row, u"%1 V"_s.arg(row * 10));
    }

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&grid);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Table);
    QAccessibleTableInterface *table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    // Three columns and four rows, less the fixed header row and column, leave a table of 3 rows
    // by 2 columns.
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->columnDescription(0), u"Name"_s);
    // Table row 2 is grid row 3, whose fixed first cell holds "3".
    EXPECT_EQ(table->rowDescription(2), u"3"_s);
    // Row 3 lies past the last table row, so there is no cell.
    EXPECT_EQ(table->cellAt(3, 0), nullptr);

    QAccessibleInterface *cell = table->cellAt(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    // Table cell (1,1) is grid column 2, row 2: "%1 V" with 2 × 10 gives "20 V".
    EXPECT_EQ(cell->text(QAccessible::Name), u"20 V"_s);
    EXPECT_EQ(cell->parent(), iface);
    EXPECT_EQ(iface->child(iface->indexOfChild(cell)), cell);
    EXPECT_EQ(table->cellAt(1, 1), cell) << "a cell keeps its interface";
    QAccessibleTableCellInterface *tableCell = cell->tableCellInterface();
    ASSERT_NE(tableCell, nullptr);
    EXPECT_EQ(tableCell->rowIndex(), 1);
    EXPECT_EQ(tableCell->columnIndex(), 1);
    ASSERT_EQ(tableCell->columnHeaderCells().size(), 1);
    EXPECT_EQ(tableCell->columnHeaderCells()[0]->text(QAccessible::Name), u"Value"_s);
    EXPECT_EQ(tableCell->columnHeaderCells()[0]->role(), QAccessible::ColumnHeader);
    ASSERT_EQ(tableCell->rowHeaderCells().size(), 1);
    EXPECT_EQ(tableCell->rowHeaderCells()[0]->text(QAccessible::Name), u"2"_s);
    EXPECT_EQ(tableCell->rowHeaderCells()[0]->role(), QAccessible::RowHeader);

    // A change of text reads at once; the cell is the same.
    grid.SetCell(2, 2, u"99 V"_s);
    // Grid cell (2,2) is the table cell (1,1) held above, so the same interface reads the new
    // text.
    EXPECT_EQ(cell->text(QAccessible::Name), u"99 V"_s);

    // The selection is the current cell, or its row with row selection.
    ASSERT_EQ(table->selectedCellCount(), 1);
    // A new grid's current cell is its first non-fixed cell, table (0,0).
    EXPECT_EQ(table->selectedCells()[0], table->cellAt(0, 0));
    // Grid column 2, row 3 is table row 2, column 1.
    grid.SetCurrent(2, 3);
    EXPECT_EQ(table->selectedCells()[0], table->cellAt(2, 1));
    EXPECT_TRUE(table->cellAt(2, 1)->state().selected);
    EXPECT_FALSE(cell->state().selected);
    // Moving the current cell sends exactly one Selection event, whose child index leads back to
    // the new cell.
    const auto moved = EventsOf(&grid, QAccessible::Selection);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(iface->child(moved[0].child), table->cellAt(2, 1));
    grid.SetRowSelect(true);
    // With row selection both data cells of table row 2 count as selected.
    EXPECT_EQ(table->selectedCellCount(), 2);
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    // Selecting table row 0 moves the grid to row 1, the first row under the header.
    EXPECT_TRUE(table->selectRow(0));
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(AccessibleTest, TextViewReadsWhatItShows)
{
    TkvCrtPanel crt;
    crt.resize(300, 120);
    // In this view a carriage return starts the next row, so "W" opens the second row.
    crt.Write("Hello\rW"_ba);
    // The Hangul character needs two bytes of the code page; on the second row the cells run W,
    // the character's two, x, a blank for 0x01, then y.
    crt.Write(ToCodePage(u"\ud55c"_s) + "x\x01y"_ba);

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&crt);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Terminal);
    EXPECT_TRUE(iface->state().readOnly);
    QAccessibleTextInterface *text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    const QString all = AllText(&crt);
    // A character of two cells reads once; a control byte as a blank.
    EXPECT_TRUE(all.startsWith(u"Hello\nW\ud55cx y\n"_s)) << all.toStdString();
    EXPECT_GE(all.count(u'\n'), crt.ManyRow() - 1) << "one line per row";
    // The cursor stands after the "y": six cells, five characters into the second line.
    EXPECT_EQ(text->cursorPosition(), 6 + 5);
    // Offset 6 is the "W" opening the second line, which must have a real rectangle on screen.
    EXPECT_FALSE(text->characterRect(6).isEmpty());
    // Hit-testing the centre of a character's rectangle must give back its offset, so the two
    // lookups agree.
    EXPECT_EQ(text->offsetAtPoint(text->characterRect(7).center()), 7);

    // Scrolling moves the text up with the picture; clearing empties it.
    for (int i = 0; i < crt.ManyRow(); ++i)
        crt.Write("\rline "_ba + QByteArray::number(i));
    // After ManyRow more rows the first row, with "Hello", has scrolled off the top.
    EXPECT_FALSE(AllText(&crt).contains(u"Hello"_s));
    EXPECT_TRUE(AllText(&crt).contains(u"line %1"_s.arg(crt.ManyRow() - 1)));
    crt.Clear();
    // Only line breaks remain after Clear: the rows stay, blank.
    EXPECT_EQ(AllText(&crt).remove(u'\n'), QString());
}

TEST_F(AccessibleTest, TerminalReadsItsScreenAndCursor)
{
    TAdTerminal terminal;
    // ESC [1;10H moves to row 1, column 10 counted from 1, so "Z" lands at offset 9 of the first
    // line, six blanks after "abc".
    terminal.WriteBytes("abc\r\ndef\x1b[1;10HZ"_ba);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&terminal);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Terminal);
    // Unlike the text view, the terminal takes input, so it is not read-only.
    EXPECT_FALSE(iface->state().readOnly);
    const QString all = AllText(&terminal);
    EXPECT_TRUE(all.startsWith(u"abc      Z\ndef\n"_s)) << all.toStdString();
    // Every default row is a line, blank or not, so there is one break fewer than rows.
    EXPECT_EQ(all.count(u'\n'), TTerminalEngine::DefaultRows - 1);
    // The cursor stands just after "Z": offset 10.
    EXPECT_EQ(iface->textInterface()->cursorPosition(), 10);
}

TEST_F(AccessibleTest, TextViewsTellOfNewTextAFewTimesASecond)
{
    TAdTerminal terminal;
    terminal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&terminal));
    // Creates the accessible interface before any writing, as a screen reader would; the result is
    // not needed.
    QAccessible::queryAccessibleInterface(&terminal);

    terminal.WriteBytes("hello"_ba);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !EventsOf(&terminal, QAccessible::TextInserted).empty(); }));
    EXPECT_EQ(EventsOf(&terminal, QAccessible::TextInserted)[0].inserted, u"hello"_s);

    // A flood rewriting one line for 0.6 s: a notice per wait at most, the last one true.
    Seen.clear();
    QElapsedTimer flood;
    flood.start();
    int n = 0;
    // Eight digits each, so every write replaces the whole line with text of the same length.
    const auto number = [](int i) { return QByteArray::number(i).rightJustified(8, '0'); };
    while (flood.elapsed() < 600) {
        // The carriage return rewrites the first line with the next number; qWait(1) lets the
        // event loop and its timers run between writes.
        terminal.WriteBytes("\r"_ba + number(++n));
        QTest::qWait(1);
    }
    const qint64 floodMs = flood.elapsed();
    const QString last = QString::fromLatin1(number(n));
    // The last notice brings the line to the last number: what it inserts is that number's
    // digits where they differ from the number told before.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !Seen.empty() && !Seen.back().inserted.isEmpty() && Seen.back().position >= 0
            && last.mid(Seen.back().position, Seen.back().inserted.size()) == Seen.back().inserted;
    }));
    // The screen itself already shows the last number, whatever the notices have told.
    EXPECT_EQ(AllText(&terminal).section(u'\n', 0, 0), last);
    const auto updates = EventsOf(&terminal, QAccessible::TextUpdated);
    // During the flood each notice is an update of changed text, never a separate insertion or
    // removal.
    EXPECT_EQ(updates.size(), Seen.size());
    // At most one notice per 250 ms, plus two for the first and last: about 600 ms gives 2 + 2 =
    // 4.
    EXPECT_LE(qint64(updates.size()), floodMs / 250 + 2) << n << " writes in " << floodMs << " ms";

    // A text view that scrolled tells of the lines that left, then of the new one.
    TkvCrtPanel crt;
    // Small enough that the loop below fills every row, so the next line scrolls.
    crt.resize(200, 60);
    crt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&crt));
    QAccessible::queryAccessibleInterface(&crt);
    for (int i = 0; i < crt.ManyRow(); ++i)
        crt.Write(QByteArray(i ? "\r" : "") + "row" + QByteArray::number(i));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !EventsOf(&crt, QAccessible::TextInserted).empty(); }));
    // Cleared after the first notice so only what the scroll brings is counted.
    Seen.clear();
    crt.Write("\rnew"_ba);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !EventsOf(&crt, QAccessible::TextInserted).empty(); }));
    const auto removed = EventsOf(&crt, QAccessible::TextRemoved);
    // The scroll is told as one removal of the top line with its break, then one insertion of the
    // new line, and nothing else.
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].removed, u"row0\n"_s);
    EXPECT_EQ(EventsOf(&crt, QAccessible::TextInserted)[0].inserted.trimmed(), u"new"_s);
    EXPECT_EQ(Seen.size(), 2u);
}

TEST_F(AccessibleTest, StatusLightIsACheckedStateTellingOfItsLastChange)
{
    TApdStatusLight light;
    light.setAccessibleName(u"RXD"_s);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&light);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), u"RXD"_s);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_FALSE(iface->state().checked);

    // Told at once, since no wait is running yet.
    light.SetLit(true);
    EXPECT_TRUE(iface->state().checked);
    ASSERT_EQ(EventsOf(&light, QAccessible::StateChanged).size(), 1u);
    EXPECT_TRUE(EventsOf(&light, QAccessible::StateChanged)[0].checkedChanged);

    // A flicker that ends where it began within the wait tells nothing.
    light.SetLit(false);
    light.SetLit(true);
    QTest::qWait(400);
    EXPECT_EQ(EventsOf(&light, QAccessible::StateChanged).size(), 1u);
    // A change within the wait is told once it is over.
    light.SetLit(false);
    light.SetLit(true);
    light.SetLit(false);
    EXPECT_EQ(EventsOf(&light, QAccessible::StateChanged).size(), 2u) << "the wait had ended";
    // These two fall within the wait started by the change just told.
    light.SetLit(true);
    light.SetLit(false);
    EXPECT_EQ(EventsOf(&light, QAccessible::StateChanged).size(), 2u);
    QTest::qWait(400);
    EXPECT_EQ(EventsOf(&light, QAccessible::StateChanged).size(), 2u) << "back where it was told";
    // After the wait the light ends lit, unlike what was last told, so it is told by the time the
    // next wait has passed.
    light.SetLit(true);
    QTest::qWait(400);
    EXPECT_EQ(EventsOf(&light, QAccessible::StateChanged).size(), 3u);
    EXPECT_TRUE(iface->state().checked);

    // Nothing is told while no screen reader listens.
    SetAccessibleSpy(nullptr);
    light.SetLit(false);
    QTest::qWait(300);
    // Restoring the spy only after the wait shows the change was not kept to be told later.
    SetAccessibleSpy(&Record);
    EXPECT_EQ(EventsOf(&light, QAccessible::StateChanged).size(), 3u);
}

TEST_F(AccessibleTest, GradientButtonsArePressedByTheirDefaultAction)
{
    // "&" marks a mnemonic and "|" a break in the caption; the accessible name drops the first and
    // reads the second as a space.
    TkvGradiButton button(u"&Open|File"_s);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), u"Open File"_s);
    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_FALSE(actions->actionNames().isEmpty());
    EXPECT_EQ(actions->actionNames().first(), QAccessibleActionInterface::pressAction());
    QSignalSpy clicked(&button, &TkvGradiButton::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);
    // A disabled button offers no press action and ignores one sent anyway.
    button.setEnabled(false);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);

    // Without a caption the hint names it.
    TkvGradiSpeedButton speed;
    speed.setToolTip(u"Clear"_s);
    iface = QAccessible::queryAccessibleInterface(&speed);
    EXPECT_EQ(iface->text(QAccessible::Name), u"Clear"_s);
    EXPECT_FALSE(iface->state().checkable);

    // A group button stays down: it toggles and reads as checked.
    speed.SetGroupIndex(1);
    speed.SetAllowAllUp(true);
    EXPECT_TRUE(iface->state().checkable);
    QSignalSpy speedClicked(&speed, &TkvGradiSpeedButton::clicked);
    // Toggling puts it down, clicks once and sends one state change.
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(speed.Down());
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(speedClicked.count(), 1);
    EXPECT_EQ(EventsOf(&speed, QAccessible::StateChanged).size(), 1u);
    // A press on a down button with AllowAllUp raises it again and still clicks.
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(speed.Down());
    EXPECT_EQ(speedClicked.count(), 2);
}

TEST_F(AccessibleTest, FocusedGradientButtonClicksOnEnterAndSpace)
{
    QWidget window;
    auto *button = new TkvGradiButton(u"Go"_s, &window);
    // Lets the button take keyboard focus.
    button->SetTabStop(true);
    window.show();
    window.activateWindow();
    // Keys reach a focused widget only in an active window, so wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    button->setFocus();
    QSignalSpy clicked(button, &TkvGradiButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 3);
    // With Ctrl held, Return does not click.
    QTest::keyClick(button, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 3);
}

} // namespace
