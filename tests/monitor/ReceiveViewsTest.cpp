/*
 * Tests TReceiveViews, which writes each received chunk into a text panel, a hex panel and the
 * received row of a grid. Each test builds a TViews: the three controls at their monitor sizes
 * with InitViews already run. Most checks compare a view's picture and cursor with a TExpected
 * panel written directly. The random and flood tests instead replay every chunk through
 * ShowPlainly in a TReference and compare only at the end. That shows chunk boundaries and very
 * large writes leave no trace, because the hex count and address carry over from one
 * ShowReceivedData call to the next.
 */
#include "monitor/ReceiveViews.h"

#include "controls/KvCrtPanel.h"
#include "controls/StringGrid.h"
#include "core/HexText.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Drops the alpha byte so a colour can be compared with pixels read from a picture, which are
// masked the same way.
QRgb Rgb(TColor c)
{
    return qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)) & 0xFFFFFF;
}

// The views at their size in the monitor, set up as the frame does.
struct TViews
{
    // The panels and grid are resized before InitViews, which writes the grid titles and the first
    // hex label.
    TViews()
    {
        for (TkvCrtPanel *crt : {&Tr, &Hex})
            crt->resize(367, 250);
        Grid.resize(367, 72);
        Views.InitViews();
    }

    TkvCrtPanel Tr;
    TkvCrtPanel Hex;
    // Column 0 holds the row titles and columns 1 to 500 one byte each; row 0 holds the column
    // numbers, row 1 is the sent row ("Tns") and row 2 the received row ("Rcv").
    TStringGrid Grid{501, 3};
    // Takes the addresses of Tr, Hex and Grid, so it must stay declared after them to be
    // constructed last.
    TReceiveViews Views{&Tr, &Hex, &Grid};
};

// A view of the same size written to directly: what the views must look like.
struct TExpected : TkvCrtPanel
{
    // White text is set here so that plain writes match the views' normal white on black.
    TExpected()
    {
        resize(367, 250);
        ColorText = clWhite;
    }
    // Draws digits yellow on grey, then goes back to white on black, the way the views show a byte
    // that is not printable.
    void Code(const QByteArray &digits)
    {
        ColorBack = clGray;
        ColorText = clYellow;
        Write(digits);
        ColorText = clWhite;
        ColorBack = clBlack;
    }
};

// The receive handling done the plain way, one write per printable run, per code and per
// group, as the views must look.
void ShowPlainly(TkvCrtPanel &tr, TkvCrtPanel &hex, int &hexCount, int &hexAddress,
                 const QByteArray &s)
{
    // Printable ASCII (32 to 126) collects in run; any other byte first flushes the run, then
    // writes its code as a coloured cell. For example "OK\r\n" writes "OK", the code for CR, an
    // empty run, the code for LF, and a final empty run.
    QByteArray run;
    for (const char c : s) {
        const quint8 b = quint8(c);
        if (b >= 32 && b <= 126) {
            run += c;
            continue;
        }
        tr.Write(run);
        tr.ColorBack = clGray;
        tr.ColorText = clYellow;
        tr.Write(ByteCodeForm(b).toLatin1());
        tr.ColorText = clWhite;
        tr.ColorBack = clBlack;
        run.clear();
    }
    tr.Write(run);
    // hexCount is the number of bytes in the current hex row, modulo 16. When the 16th byte wraps
    // it to 0, the next row and its label start at once rather than waiting for the 17th byte.
    for (const char c : s) {
        hexCount = (hexCount + 1) % 16;
        hex.Write(" " + ByteCodeForm(quint8(c)).toLatin1());
        if (hexCount == 0) {
            // The sum is done unsigned, so an address of 0xFFFFFFF0 plus 16 wraps to 0 without
            // signed overflow.
            hexAddress = int(quint32(hexAddress) + 16);
            hex.WriteLn("");
            hex.Write(QString::asprintf("%08x:", quint32(hexAddress)).toLatin1());
        }
    }
}

// Text and hex views written the plain way, and what they must show.
struct TReference
{
    // Starts with the label InitViews writes, so both hex panels begin alike.
    TReference() { Hex.Write("00000000:"); }
    void Show(const QByteArray &s) { ShowPlainly(Tr, Hex, HexCount, HexAddress, s); }
    // Compares the views with the reference; `where` names the case.
    void Expect(const TViews &v, const std::string &where)
    {
        // The counters are checked before the pictures, so a failure points first at the count
        // that went astray.
        EXPECT_EQ(v.Views.HexCount(), HexCount) << where;
        EXPECT_EQ(v.Views.HexAddress(), HexAddress) << where;
        EXPECT_EQ(v.Tr.CursorX(), Tr.CursorX()) << where;
        EXPECT_EQ(v.Tr.CursorY(), Tr.CursorY()) << where;
        EXPECT_EQ(v.Hex.CursorX(), Hex.CursorX()) << where;
        EXPECT_EQ(v.Hex.CursorY(), Hex.CursorY()) << where;
        EXPECT_EQ(v.Tr.Picture(), Tr.Picture()) << where;
        EXPECT_EQ(v.Hex.Picture(), Hex.Picture()) << where;
    }

    TExpected Tr;
    TExpected Hex;
    // These mirror the views' HexCount and HexAddress and are changed only by ShowPlainly.
    int HexCount = 0;
    int HexAddress = 0;
};

} // namespace

TEST(ReceiveViews, OkCrLfIsTextThenTwoCodesOnOneRow)
{
    TViews v;
    v.Views.ShowReceivedData("OK\r\n");
    // Two letters plus the four code digits of CR and LF leave the cursor at column 6 of the first
    // row.
    EXPECT_EQ(v.Tr.CursorX(), 6);
    EXPECT_EQ(v.Tr.CursorY(), 0);

    TExpected expected;
    expected.Write("OK");
    expected.Code("0d0a");
    const QImage picture = v.Tr.Picture();
    EXPECT_EQ(picture, expected.Picture());

    // O in white on black, the first code digit in yellow on grey.
    const int w = v.Tr.CharWidth();
    const QRect letter(3, 4, w, 10);
    // This cell is two character widths right of the letter cell, which makes it the first code
    // digit after "OK".
    const QRect code(3 + 2 * w, 4, w, 10);
    QSet<QRgb> letterColours;
    QSet<QRgb> codeColours;
    for (int y = 4; y < 14; ++y) {
        for (int x = 0; x < w; ++x) {
            letterColours.insert(picture.pixel(letter.left() + x, y) & 0xFFFFFF);
            codeColours.insert(picture.pixel(code.left() + x, y) & 0xFFFFFF);
        }
    }
    // Each cell must hold exactly its foreground and background colours, so no blended pixels are
    // allowed.
    EXPECT_EQ(letterColours, (QSet<QRgb>{Rgb(clWhite), Rgb(clBlack)}));
    EXPECT_EQ(codeColours, (QSet<QRgb>{Rgb(clYellow), Rgb(clGray)}));
    // Colours are back to white on black for what follows.
    EXPECT_EQ(v.Tr.ColorText, clWhite);
    EXPECT_EQ(v.Tr.ColorBack, clBlack);
}

TEST(ReceiveViews, HexViewShowsGroupsBehindTheFirstLabel)
{
    TViews v;
    v.Views.SetHexOn(true);
    v.Views.ShowReceivedData("AB\r\n");
    // Four bytes fill only part of the first row, so the address stays at 0.
    EXPECT_EQ(v.Views.HexCount(), 4);
    EXPECT_EQ(v.Views.HexAddress(), 0);
    TExpected expected;
    expected.Write("00000000: 41 42 0d 0a");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());
}

TEST(ReceiveViews, SixteenthByteStartsTheNextLabelledRowAndSeventeenthFollowsIt)
{
    TViews v;
    v.Views.SetHexOn(true);
    v.Views.ShowReceivedData("0123456789ABCDEF");
    EXPECT_EQ(v.Views.HexCount(), 0);
    EXPECT_EQ(v.Views.HexAddress(), 16);
    // After the 16th byte the new row already holds its 9-character label "00000010:", so the
    // cursor sits at column 9 of row 1.
    EXPECT_EQ(v.Hex.CursorX(), 9);
    EXPECT_EQ(v.Hex.CursorY(), 1);
    v.Views.ShowReceivedData("G");
    EXPECT_EQ(v.Views.HexCount(), 1);

    TExpected expected;
    expected.WriteLn("00000000: 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46");
    expected.Write("00000010: 47");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());
}

TEST(ReceiveViews, HexOffsetWrapsAtThirtyTwoBits)
{
    TViews v;
    v.Views.SetHexOn(true);
    // 0xFFFFFFF0 plus one full row of 16 bytes wraps the 32-bit offset to 0, and the new label
    // reads 00000000.
    v.Views.SetHexAddress(int(0xFFFFFFF0u));
    v.Views.ShowReceivedData(QByteArray(16, 'x'));
    EXPECT_EQ(v.Views.HexAddress(), 0);
    TExpected expected;
    expected.Write("00000000:");
    for (int i = 0; i < 16; ++i)
        expected.Write(" 78");
    expected.WriteLn("");
    expected.Write("00000000:");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());
}

TEST(ReceiveViews, ViewsSwitchedOffAreLeftAloneAndContinueWhenOnAgain)
{
    TViews v;
    // The hex view and the grid are off until switched on, so after this nothing takes "abc": no
    // picture changes and the counters stay put.
    v.Views.SetTextOn(false);
    const QImage text = v.Tr.Picture();
    const QImage hex = v.Hex.Picture();
    v.Views.ShowReceivedData("abc");
    EXPECT_EQ(v.Tr.Picture(), text);
    EXPECT_EQ(v.Hex.Picture(), hex);
    EXPECT_EQ(v.Views.HexCount(), 0);
    EXPECT_EQ(v.Views.HexAddress(), 0);
    EXPECT_EQ(v.Views.SnapCol(), 1);
    EXPECT_TRUE(v.Grid.Cell(1, 2).isEmpty());

    v.Views.SetHexOn(true);
    // The hex count did not advance while the view was off, so "d" lands at offset 0 right after
    // the label.
    v.Views.ShowReceivedData("d");
    TExpected expected;
    expected.Write("00000000: 64");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());
}

TEST(ReceiveViews, GridShowsBytesAsThemselvesOrAsCodesInParentheses)
{
    TViews v;
    v.Views.SetGridOn(true);
    // A space is shown as its code in brackets, and so is 0x80; 0x7F and '!' are shown as
    // themselves.
    v.Views.ShowReceivedData("\x20\x7f\x80!");
    EXPECT_EQ(v.Grid.Cell(1, 2), u"(20)"_s);
    EXPECT_EQ(v.Grid.Cell(2, 2), u"\x7f"_s);
    EXPECT_EQ(v.Grid.Cell(3, 2), u"(80)"_s);
    EXPECT_EQ(v.Grid.Cell(4, 2), u"!"_s);
    EXPECT_EQ(v.Views.SnapCol(), 5);
    EXPECT_TRUE(v.Grid.Cell(1, 1).isEmpty()); // the sent row is not touched
}

TEST(ReceiveViews, FullGridRowDropsFurtherBytesUntilCleared)
{
    TViews v;
    v.Views.SetGridOn(true);
    v.Views.SetHexOn(true);
    v.Grid.SetCell(3, 1, u"S"_s);
    // Columns 1 to 499 take 'a' and column 500 takes 'b'. 'c' finds the row full, so it and the
    // later "d" are dropped. Meanwhile the hex view counts all 502 bytes, and 502 mod 16 is 6.
    v.Views.ShowReceivedData(QByteArray(499, 'a') + "bc");
    EXPECT_EQ(v.Views.SnapCol(), 501);
    EXPECT_EQ(v.Grid.Cell(500, 2), u"b"_s);
    v.Views.ShowReceivedData("d");
    EXPECT_EQ(v.Grid.Cell(500, 2), u"b"_s);
    EXPECT_EQ(v.Views.SnapCol(), 501);
    EXPECT_EQ(v.Views.HexCount(), (501 + 1) % 16); // the other views still get every byte

    // Clearing empties both the sent row (including the "S" set above) and the received row, but
    // keeps the numbers and titles.
    v.Views.ClearSnapGrid();
    EXPECT_EQ(v.Views.SnapCol(), 1);
    for (int c = 1; c < 501; ++c) {
        ASSERT_TRUE(v.Grid.Cell(c, 1).isEmpty()) << c;
        ASSERT_TRUE(v.Grid.Cell(c, 2).isEmpty()) << c;
        ASSERT_EQ(v.Grid.Cell(c, 0), QString::number(c));
    }
    EXPECT_EQ(v.Grid.Cell(0, 1), u"Tns"_s);
    EXPECT_EQ(v.Grid.Cell(0, 2), u"Rcv"_s);
    v.Views.ShowReceivedData("e");
    EXPECT_EQ(v.Grid.Cell(1, 2), u"e"_s);
}

TEST(ReceiveViews, InitViewsWritesTitlesNumbersAndTheFirstLabel)
{
    TViews v;
    EXPECT_EQ(v.Grid.Cell(0, 1), u"Tns"_s);
    EXPECT_EQ(v.Grid.Cell(0, 2), u"Rcv"_s);
    EXPECT_EQ(v.Grid.Cell(1, 0), u"1"_s);
    EXPECT_EQ(v.Grid.Cell(500, 0), u"500"_s);
    EXPECT_TRUE(v.Grid.Cell(0, 0).isEmpty());
    EXPECT_EQ(v.Views.SnapCol(), 1);
    EXPECT_EQ(v.Grid.ColWidth(7), 25);
    EXPECT_EQ(v.Grid.RowHeight(2), 16);
    TExpected expected;
    expected.Write("00000000:");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());
}

TEST(ReceiveViews, ClearAllViewsResetsTheViewsAndKeepsTheSwitches)
{
    TViews v;
    v.Views.SetHexOn(true);
    v.Views.SetGridOn(true);
    v.Views.ShowReceivedData("some data received\r\n over two rows of the hex view");
    // Only contents and counters reset; the on/off switches stay as they were set.
    v.Views.ClearAllViews();
    EXPECT_TRUE(v.Views.TextOn());
    EXPECT_TRUE(v.Views.HexOn());
    EXPECT_TRUE(v.Views.GridOn());
    EXPECT_EQ(v.Views.HexCount(), 0);
    EXPECT_EQ(v.Views.HexAddress(), 0);
    EXPECT_EQ(v.Views.SnapCol(), 1);
    EXPECT_EQ(v.Tr.CursorX(), 0);
    EXPECT_EQ(v.Tr.CursorY(), 0);
    EXPECT_EQ(v.Tr.Picture(), TExpected().Picture());

    v.Views.ShowReceivedData("A");
    TExpected expected;
    expected.Write("00000000: 41");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());
    EXPECT_EQ(v.Grid.Cell(1, 2), u"A"_s);
}

TEST(ReceiveViews, ResetHexViewLeavesTheOtherViews)
{
    TViews v;
    v.Views.SetHexOn(true);
    v.Views.SetGridOn(true);
    v.Views.ShowReceivedData("xyz");
    const QImage text = v.Tr.Picture();
    // The hex panel goes back to just its first label, while the text panel and grid keep "xyz".
    v.Views.ResetHexView();
    TExpected expected;
    expected.Write("00000000:");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());
    EXPECT_EQ(v.Tr.Picture(), text);
    EXPECT_EQ(v.Grid.Cell(3, 2), u"z"_s);
}

TEST(ReceiveViews, AnyDataInAnyPiecesLooksAsIfWrittenPieceByPiece)
{
    // Eight seeds of 60 chunks, each 1 to 199 bytes. Half the bytes are printable, a quarter come
    // from CR, LF, 0xB0 and 0xA1, and a quarter are any byte at all.
    for (quint32 seed = 1; seed <= 8; ++seed) {
        TViews v;
        v.Views.SetHexOn(true);
        TReference expected;
        QRandomGenerator random(seed);
        for (int chunk = 0; chunk < 60; ++chunk) {
            QByteArray s;
            for (int n = random.bounded(1, 200); n > 0; --n) {
                const int kind = random.bounded(4);
                s += kind < 2   ? char(random.bounded(32, 127))
                    : kind == 2 ? "\r\n\xB0\xA1"[random.bounded(4)]
                                : char(random.bounded(256));
            }
            v.Views.ShowReceivedData(s);
            expected.Show(s);
        }
        expected.Expect(v, "seed " + std::to_string(seed));
    }
}

// Writes far larger than the views (a flood) pass over what would scroll out of sight; they
// must look exactly as if every byte had been drawn, in either code page, and go on from
// there as if it had.
TEST(ReceiveViews, FloodInLargeWritesLooksAsIfWrittenPieceByPiece)
{
    // Each seed runs under both code pages; random.bounded(2) picks a short write (1 to 29 bytes)
    // or a large one (1 to 8999).
    for (const TCodePage codePage : {TCodePage::Korean, TCodePage::Utf8}) {
        for (quint32 seed = 1; seed <= 6; ++seed) {
            TViews v;
            v.Views.SetHexOn(true);
            v.Views.SetCodePage(codePage);
            TReference expected;
            QRandomGenerator random(seed);
            for (int chunk = 0; chunk < 12; ++chunk) {
                // Mostly plain ASCII with control codes, in code page 949 now and then high
                // bytes (codes there, like control bytes); small writes between large ones.
                const bool high = codePage == TCodePage::Korean && random.bounded(4) == 0;
                QByteArray s;
                for (int n = random.bounded(2) ? random.bounded(1, 30) : random.bounded(1, 9000);
                     n > 0; --n) {
                    const int kind = random.bounded(8);
                    s += kind < 6   ? char(random.bounded(32, 127))
                        : kind == 6 ? "\r\n\t\x7f"[random.bounded(4)]
                                    : char(random.bounded(high ? 256 : 32));
                }
                v.Views.ShowReceivedData(s);
                expected.Show(s);
            }
            expected.Expect(
                v, "seed " + std::to_string(seed) + ", code page " + std::to_string(int(codePage)));
        }
    }
}

TEST(ReceiveViews, NothingReceivedChangesNothing)
{
    TViews v;
    v.Views.SetHexOn(true);
    v.Views.SetGridOn(true);
    const QImage text = v.Tr.Picture();
    // An empty chunk must draw nothing and move neither the hex count nor the grid column.
    v.Views.ShowReceivedData(QByteArray());
    EXPECT_EQ(v.Tr.Picture(), text);
    EXPECT_EQ(v.Views.HexCount(), 0);
    EXPECT_EQ(v.Views.SnapCol(), 1);
}

namespace {

// A skip keeps the hex view's rows whole, gives the grid what it has room for, and starts a new
// row whose offset shows the gap.
TEST(ReceiveViews, SkipKeepsRowsWholeAndShowsTheGapInTheOffset)
{
    TViews v;
    v.Views.SetTextOn(false);
    v.Views.SetHexOn(true);
    v.Views.SetGridOn(true);
    v.Views.ShowReceivedData("abc");
    // Three bytes are shown, so 13 more end the row; 93 is 13 plus five whole rows (3 + 93 = 96 =
    // 6 × 16), the most out of 100 that still ends a row.
    EXPECT_EQ(v.Views.AlignSkip(100), 93) << "3 shown + 93 skipped end a row";
    EXPECT_EQ(v.Views.AlignSkip(10), -3) << "too few to reach the end of the row";
    EXPECT_EQ(v.Views.GridRoom(), 500 - 3);

    // Skipping 93 bytes moves the address to 96 and ends the row, and the count goes back to 0;
    // "de" fills grid columns 4 and 5.
    v.Views.SkipBytes(93, "de");
    EXPECT_EQ(v.Views.HexCount(), 0);
    EXPECT_EQ(v.Views.HexAddress(), 96);
    EXPECT_EQ(v.Views.SnapCol(), 6);
    EXPECT_EQ(v.Grid.Cell(5, 2), u"e"_s);
    v.Views.ShowReceivedData("z");
    TExpected expected;
    expected.WriteLn("00000000: 61 62 63");
    // The row after the skip is labelled 0x60 (96), which shows the gap of skipped bytes.
    expected.Write("00000060: 7a");
    EXPECT_EQ(v.Hex.Picture(), expected.Picture());

    // With the hex view off the skip is taken as it comes and no row is started.
    v.Views.SetHexOn(false);
    // With the hex view off there is no row to keep whole, so the skip comes back unchanged and
    // the address does not move.
    EXPECT_EQ(v.Views.AlignSkip(10), 10);
    v.Views.SkipBytes(10, {});
    EXPECT_EQ(v.Views.HexAddress(), 96);
    v.Views.SetGridOn(false);
    EXPECT_EQ(v.Views.GridRoom(), 0);
}

} // namespace
