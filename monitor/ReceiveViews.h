#pragma once

#include "core/CodePage.h"
#include "core/TColor.h"

#include <QByteArray>

class TkvCrtPanel;
class TStringGrid;

// The three views of received data in a monitor: the text view (printable bytes as text,
// every other byte as its two hexadecimal digits, yellow on grey), the hex view (rows of 16
// bytes behind an offset label) and the "Rcv" row of the capture grid. Each view is fed
// only while its switch is on; a view switched off keeps its state and goes on from there.
//
// The views and the grid belong to the monitor frame; this only writes into them.
class TReceiveViews
{
public:
    // Gives the views the look they have in the frame: white text on black, and the
    // capture grid's cell sizes, font, colours and fixed row and column.
    TReceiveViews(TkvCrtPanel *crtTR, TkvCrtPanel *crtHex, TStringGrid *grdSnap);

    static constexpr TColor CodeBack = clGray;
    static constexpr TColor CodeText = clYellow;

    // The switches; at start only the text view is on.
    bool TextOn() const { return FTextOn; }
    bool HexOn() const { return FHexOn; }
    bool GridOn() const { return FGridOn; }
    void SetTextOn(bool on) { FTextOn = on; }
    void SetHexOn(bool on) { FHexOn = on; }
    void SetGridOn(bool on) { FGridOn = on; }

    // Bytes in the current row of the hex view (0..15) and that row's offset, which counts
    // only bytes shown while the view was on and wraps at 32 bits.
    int HexCount() const { return FHexCount; }
    int HexAddress() const { return FHexAddress; }
    void SetHexAddress(int address) { FHexAddress = address; }
    // Next column of the "Rcv" row; the grid's column count when the row is full.
    int SnapCol() const { return FSnapCol; }
    void SetSnapCol(int col) { FSnapCol = col; }

    // How the text view reads received bytes. In the Korean code page (the default) every
    // byte above 126 is shown as its code; in UTF-8 a complete, printable sequence is shown
    // as its character, and one cut off at the end of a read waits for the next read.
    void SetCodePage(TCodePage codePage);

    // Shows the bytes in the views that are on, in the order text, hex, grid.
    void ShowReceivedData(const QByteArray &s);
    // The running count of received bytes that reached the views, shown or skipped: the cells
    // of the text and hex views are marked with it (see TCrtSource), so that a selection
    // copies the bytes received and a byte on screen can be found in the record.
    qint64 ReceivedIndex() const { return FReceivedIndex; }
    // `count` received bytes will never reach the views (a clear dropped them while waiting).
    void DiscardReceived(qint64 count) { FReceivedIndex += count; }

    // First set-up: the hex view's first label, the grid's titles and column numbers.
    void InitViews();
    // Text view, hex view and grid; the frame clears its terminal view itself.
    void ClearAllViews();
    void ResetHexView();
    // Empties both data rows of the grid (titles rewritten); the column numbers stay.
    void ClearSnapGrid();

    // Of `excess` waiting bytes to leave out, the most that keeps the hex view's rows whole.
    qsizetype AlignSkip(qsizetype excess) const;
    // Bytes the grid still takes.
    qsizetype GridRoom() const;
    // `count` bytes were left out: the grid still gets `head`, and the hex view starts a new
    // row whose offset shows the gap.
    void SkipBytes(qint64 count, const QByteArray &head);

private:
    void ShowText(const QByteArray &s);
    // Shows s from byte `from` on; bytes before it were passed over (see SkipHiddenText).
    void ShowUtf8Text(const QByteArray &s, qsizetype from);
    // A flood writes far more than the views show: the leading bytes of a write that would
    // scroll out of sight before the end of it are passed over, the view's cursor and
    // picture moved as writing them would. Each returns the bytes passed over.
    qsizetype SkipHiddenText(const QByteArray &s);
    qsizetype SkipHiddenHexRows(qsizetype remaining);
    void WriteCodes(const char *data, qsizetype size, qint64 firstIndex);
    void ShowHex(const QByteArray &s);
    void ShowGrid(const QByteArray &s);
    void WriteHexLabel();

    bool FTextOn = true;
    bool FHexOn = false;
    bool FGridOn = false;
    int FHexCount = 0;
    int FHexAddress = 0;
    int FSnapCol = 1;
    TCodePage FCodePage = TCodePage::Korean;
    QByteArray FTextTail; // UTF-8: the start of a sequence that the next read may complete
    TkvCrtPanel *FCrtTR;
    TkvCrtPanel *FCrtHex;
    TStringGrid *FGrdSnap;
    qint64 FReceivedIndex = 0;
};
