#include "monitor/ReceiveViews.h"

#include "controls/KoreanFixedFont.h"
#include "controls/KvCrtPanel.h"
#include "controls/StringGrid.h"
#include "core/HexText.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int SnapRowSent = 1;
constexpr int SnapRowReceived = 2;

bool Printable(quint8 b)
{
    return b >= 32 && b <= 126;
}

// The byte a grid cell shows (see GridCellText) in its code form; empty for other text.
QString GridCellByteCode(const QString &text)
{
    if (text.size() == 1 && text[0].unicode() < 256)
        return ByteCodeForm(quint8(text[0].unicode()));
    if (text.size() == 4 && text.startsWith(u'(') && text.endsWith(u')')) {
        bool ok = false;
        const uint byte = QStringView(text).mid(1, 2).toUInt(&ok, 16);
        if (ok)
            return ByteCodeForm(quint8(byte));
    }
    return {};
}

} // namespace

TReceiveViews::TReceiveViews(TkvCrtPanel *crtTR, TkvCrtPanel *crtHex, TStringGrid *grdSnap)
    : FCrtTR(crtTR),
      FCrtHex(crtHex),
      FGrdSnap(grdSnap)
{
    for (TkvCrtPanel *crt : {FCrtTR, FCrtHex}) {
        if (crt) {
            crt->SetColor(clBlack);
            crt->ColorBack = clBlack;
            crt->ColorText = clWhite;
        }
    }
    // The hex view's offset labels are not data.
    if (FCrtHex)
        FCrtHex->CopyUnmarked = false;
    if (FGrdSnap) {
        FGrdSnap->SetDefaultColWidth(25);
        FGrdSnap->SetDefaultRowHeight(16);
        FGrdSnap->SetFixedCols(1);
        FGrdSnap->SetFixedRows(1);
        FGrdSnap->SetColor(0xFFE3DD);
        FGrdSnap->SetFixedColor(0xDCE2E7);
        FGrdSnap->setFont(KoreanFixedFont(11));
        // The grid copies the bytes its cells show, as hex.
        FGrdSnap->CopyText = [grid = FGrdSnap](int col, int row) {
            return GridCellByteCode(grid->Cell(col, row));
        };
    }
}

void TReceiveViews::ShowReceivedData(const QByteArray &s)
{
    if (s.isEmpty())
        return;
    if (FTextOn && FCrtTR)
        ShowText(s);
    if (FHexOn && FCrtHex)
        ShowHex(s);
    if (FGridOn && FGrdSnap)
        ShowGrid(s);
    FReceivedIndex += s.size();
}

void TReceiveViews::SetCodePage(TCodePage codePage)
{
    FCodePage = codePage;
    FTextTail.clear();
    if (FCrtTR)
        FCrtTR->SetCodePage(codePage);
}

void TReceiveViews::WriteCodes(const char *data, qsizetype size, qint64 firstIndex)
{
    // Neighbouring codes share their colours and hold only hexadecimal digits, so they go
    // out in one write: the view lays them out exactly as one write per byte.
    char codes[256];
    FCrtTR->ColorBack = CodeBack;
    FCrtTR->ColorText = CodeText;
    qsizetype i = 0;
    while (i < size) {
        qsizetype n = 0;
        const qsizetype first = i;
        while (i < size && n < qsizetype(sizeof codes)) {
            PutByteCode(codes + n, quint8(data[i++]));
            n += 2;
        }
        FCrtTR->Write(QByteArray::fromRawData(codes, n),
                      TCrtSource{firstIndex + first, data + first, 2});
    }
    FCrtTR->ColorText = clWhite;
    FCrtTR->ColorBack = clBlack;
}

qsizetype TReceiveViews::SkipHiddenText(const QByteArray &s)
{
    // A printable ASCII byte takes one cell and any other byte its two-digit code, so the
    // cells of a write are known before it is laid out; in UTF-8 only while all is ASCII.
    // Every byte of a flood passes here: the loops are kept free of branches per byte.
    if (!FTextTail.isEmpty())
        return 0;
    const auto *data = reinterpret_cast<const quint8 *>(s.constData());
    const qsizetype size = s.size();
    const auto cells = [data](qsizetype from, qsizetype to) {
        qint64 count = 0;
        for (qsizetype i = from; i < to; ++i)
            count += 2 - int(Printable(data[i]));
        return count;
    };
    if (FCodePage == TCodePage::Utf8) {
        quint8 high = 0;
        for (qsizetype i = 0; i < size; ++i)
            high |= data[i];
        if (high & 0x80)
            return 0;
    }
    const qint64 hidden = FCrtTR->CellsScrolledOut(cells(0, size));
    if (hidden <= 0)
        return 0;
    constexpr qsizetype Block = 256;
    qint64 passed = 0;
    qsizetype i = 0;
    while (i + Block <= size) {
        const qint64 block = cells(i, i + Block);
        if (passed + block > hidden)
            break;
        passed += block;
        i += Block;
    }
    while (i < size) {
        const qint64 cell = cells(i, i + 1);
        if (passed + cell > hidden)
            break;
        passed += cell;
        ++i;
    }
    FCrtTR->SkipCells(passed);
    return i;
}

void TReceiveViews::ShowText(const QByteArray &s)
{
    // What would scroll out of sight within this write is passed over.
    const qsizetype hidden = SkipHiddenText(s);
    if (FCodePage == TCodePage::Utf8) {
        ShowUtf8Text(s, hidden);
        return;
    }
    const char *data = s.constData();
    const qsizetype size = s.size();
    qsizetype i = hidden;
    while (i < size) {
        qsizetype start = i;
        while (i < size && Printable(quint8(data[i])))
            ++i;
        if (i > start)
            FCrtTR->Write(QByteArray::fromRawData(data + start, i - start),
                          TCrtSource{FReceivedIndex + start, data + start, 1});
        if (i == size)
            break;
        start = i;
        while (i < size && !Printable(quint8(data[i])))
            ++i;
        WriteCodes(data + start, i - start, FReceivedIndex + start);
    }
}

void TReceiveViews::ShowUtf8Text(const QByteArray &received, qsizetype from)
{
    const QByteArray s = FTextTail.isEmpty() ? received : FTextTail + received;
    // The data index of s[0]: a sequence kept back from the last read comes first.
    const qint64 base = FReceivedIndex - FTextTail.size();
    FTextTail.clear();
    const QByteArrayView view(s);
    const char *data = s.constData();
    qsizetype size = s.size();
    if (const qsizetype tail = Utf8CutOffTail(view); tail > 0) {
        FTextTail = s.last(tail);
        size -= tail;
    }
    // The bytes of the printable character at i, 0 for a byte shown as its code. C1 controls
    // (U+0080..U+009F) are no more printable than C0 ones.
    const auto printable = [&](qsizetype i) -> qsizetype {
        const auto b = quint8(data[i]);
        if (b < 0x80)
            return Printable(b) ? 1 : 0;
        char32_t c = 0;
        const int length = Utf8SequenceAt(view.sliced(i, size - i), &c);
        return length > 0 && c >= 0xA0 ? length : 0;
    };
    qsizetype i = from; // passed over only when no sequence was kept back
    Q_ASSERT(from == 0 || base == FReceivedIndex);
    while (i < size) {
        qsizetype start = i;
        for (qsizetype n = 0; i < size && (n = printable(i)) > 0;)
            i += n;
        if (i > start)
            FCrtTR->Write(QByteArray::fromRawData(data + start, i - start),
                          TCrtSource{base + start, data + start, 1});
        if (i == size)
            break;
        start = i;
        // A C1 control's two bytes are both codes; any other byte on its own.
        while (i < size && printable(i) == 0) {
            char32_t c = 0;
            const int length = Utf8SequenceAt(view.sliced(i, size - i), &c);
            i += length > 0 ? length : 1;
        }
        WriteCodes(data + start, i - start, base + start);
    }
}

void TReceiveViews::WriteHexLabel()
{
    FCrtHex->Write(HexOffsetLabel(quint32(FHexAddress)));
}

void TReceiveViews::ShowHex(const QByteArray &s)
{
    // The groups of one row go out in one write; the view lays them out exactly as one
    // write per group, since they hold neither carriage returns nor bytes above 128.
    char row[16 * 3];
    qsizetype n = 0;
    qsizetype first = 0; // the first byte of `row`
    const auto writeRow = [&] {
        FCrtHex->Write(QByteArray::fromRawData(row, n),
                       TCrtSource{FReceivedIndex + first, s.constData() + first, 3});
        n = 0;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        FHexCount = ((FHexCount + 1) % 16 + 16) % 16;
        if (n == 0)
            first = i;
        row[n++] = ' ';
        PutByteCode(row + n, quint8(s[i]));
        n += 2;
        if (FHexCount == 0 || n == qsizetype(sizeof row))
            writeRow();
        if (FHexCount == 0) {
            FHexAddress = int(quint32(FHexAddress) + 16u);
            FCrtHex->WriteLn(QByteArray());
            i += SkipHiddenHexRows(s.size() - i - 1);
            WriteHexLabel();
        }
    }
    if (n > 0)
        writeRow();
}

qsizetype TReceiveViews::SkipHiddenHexRows(qsizetype remaining)
{
    const qint64 cols = FCrtHex->ManyCol();
    const qint64 shown = FCrtHex->RowsShown();
    if (cols < 1 || shown < 1)
        return 0;
    // A row is its label and sixteen groups of three cells, then a new line; the rows that
    // the rest of this write leaves in sight, and one more, are drawn.
    const qint64 rowCells = HexOffsetLabel(0).size() + 16 * 3;
    const qint64 linesPerRow = (rowCells - 1) / cols + 1;
    const qint64 rows = remaining / 16 - (shown / linesPerRow + 2);
    if (rows <= 0)
        return 0;
    FHexAddress = int(quint32(FHexAddress) + quint32(rows) * 16u);
    FCrtHex->SkipLines(rows * linesPerRow);
    return qsizetype(rows) * 16;
}

void TReceiveViews::ShowGrid(const QByteArray &s)
{
    const int colCount = FGrdSnap->ColCount();
    for (const char c : s) {
        if (FSnapCol >= colCount)
            break;
        FGrdSnap->SetCell(FSnapCol, SnapRowReceived, GridCellText(quint8(c)));
        ++FSnapCol;
    }
}

void TReceiveViews::InitViews()
{
    FHexCount = 0;
    FHexAddress = 0;
    if (FCrtHex)
        WriteHexLabel();
    FSnapCol = 1;
    if (FGrdSnap) {
        FGrdSnap->SetCell(0, SnapRowSent, u"Tns"_s);
        FGrdSnap->SetCell(0, SnapRowReceived, u"Rcv"_s);
        for (int c = 1; c < FGrdSnap->ColCount(); ++c)
            FGrdSnap->SetCell(c, 0, QString::number(c));
    }
}

void TReceiveViews::ClearAllViews()
{
    FTextTail.clear();
    if (FCrtTR)
        FCrtTR->Clear();
    ResetHexView();
    ClearSnapGrid();
}

void TReceiveViews::ResetHexView()
{
    FHexCount = 0;
    FHexAddress = 0;
    if (FCrtHex) {
        FCrtHex->Clear();
        WriteHexLabel();
    }
}

void TReceiveViews::ClearSnapGrid()
{
    if (FGrdSnap) {
        for (int c = 0; c < FGrdSnap->ColCount(); ++c) {
            FGrdSnap->SetCell(c, SnapRowSent, QString());
            FGrdSnap->SetCell(c, SnapRowReceived, QString());
        }
        FGrdSnap->SetCell(0, SnapRowSent, u"Tns"_s);
        FGrdSnap->SetCell(0, SnapRowReceived, u"Rcv"_s);
    }
    FSnapCol = 1;
}

qsizetype TReceiveViews::AlignSkip(qsizetype excess) const
{
    if (FHexOn)
        excess -= (FHexCount + excess) % 16;
    return excess;
}

qsizetype TReceiveViews::GridRoom() const
{
    return FGridOn && FGrdSnap ? qMax(0, FGrdSnap->ColCount() - FSnapCol) : 0;
}

void TReceiveViews::SkipBytes(qint64 count, const QByteArray &head)
{
    FReceivedIndex += count;
    FTextTail.clear(); // the rest of its sequence was left out
    if (!head.isEmpty() && FGridOn && FGrdSnap)
        ShowGrid(head);
    if (FHexOn && FCrtHex) {
        const quint32 rows = quint32((FHexCount + count) / 16);
        FHexAddress = qint32(quint32(FHexAddress) + rows * 16u);
        FHexCount = 0;
        FCrtHex->WriteLn({});
        WriteHexLabel();
    }
}
