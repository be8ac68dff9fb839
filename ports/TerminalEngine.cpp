#include "ports/TerminalEngine.h"

#include "core/CodePage.h"
#include "ports/TermScreen.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace {

bool IsCp949Lead(unsigned char b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool IsCp949Trail(unsigned char b)
{
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// Pair-table values besides characters.
constexpr char16_t PairUnknown = 0;      // not decoded yet
constexpr char16_t PairInvalid = 0xFFFF; // no character: U+FFFF is a non-character, never decoded

// Writes the character as UTF-8 at out; returns the end.
char *PutUtf8(char *out, char16_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

VTermColor RgbOf(TColor c)
{
    VTermColor color;
    vterm_color_rgb(&color, uint8_t(ColorRed(c)), uint8_t(ColorGreen(c)), uint8_t(ColorBlue(c)));
    return color;
}

} // namespace

void TTerminalEngine::TVTermFree::operator()(VTerm *vt) const
{
    vterm_free(vt);
}

namespace {

int CheckedSize(int value, int least, int most, const char *what)
{
    if (value < least || value > most)
        throw std::invalid_argument("Terminal " + std::string(what) + " must be from "
                                    + std::to_string(least) + " to " + std::to_string(most)
                                    + ", not " + std::to_string(value));
    return value;
}

} // namespace

TTerminalEngine::TTerminalEngine(int rows, int cols)
    : FRows(CheckedSize(rows, MinRows, MaxRows, "rows")),
      FCols(CheckedSize(cols, MinCols, MaxCols, "columns")),
      FVt(vterm_new(rows, cols))
{
    if (!FVt)
        throw std::bad_alloc();
    // The engine decodes bytes itself and hands libvterm UTF-8 (see the class comment).
    vterm_set_utf8(FVt.get(), 1);
    vterm_output_set_callback(
        FVt.get(),
        [](const char *bytes, size_t size, void *self) {
            auto *engine = static_cast<TTerminalEngine *>(self);
            if (engine->FOutput)
                engine->FOutput->append(bytes, qsizetype(size));
        },
        this);
    FScreen = std::make_unique<TTermScreen>(vterm_obtain_state(FVt.get()), rows, cols);
    ApplyColors();
    vterm_state_reset(vterm_obtain_state(FVt.get()), 1);
    FScreen->Damage(0, FRows, 0, FCols);
}

TTerminalEngine::~TTerminalEngine() = default;

void TTerminalEngine::ApplyColors()
{
    const VTermColor fg = RgbOf(FDefaultFg);
    const VTermColor bg = RgbOf(FDefaultBg);
    vterm_state_set_default_colors(vterm_obtain_state(FVt.get()), &fg, &bg);
}

void TTerminalEngine::SetDefaultColors(TColor fg, TColor bg)
{
    FDefaultFg = fg;
    FDefaultBg = bg;
    ApplyColors();
    FScreen->Damage(0, FRows, 0, FCols);
}

void TTerminalEngine::SetCodePage(TCodePage codePage)
{
    FCodePage = codePage;
    FLead = 0;
    FUtf8Tail.clear();
}

void TTerminalEngine::Feed(const QByteArray &bytes)
{
    if (FCodePage == TCodePage::Utf8) {
        FeedUtf8(bytes);
        return;
    }
    // Plain 7-bit input, the usual case, goes to libvterm as it is.
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (FLead == 0 && std::all_of(bytes.cbegin(), bytes.cend(), ascii)) {
        Write(bytes.constData(), bytes.size());
        return;
    }
    // A byte becomes at most two (a lead byte that is no character, and the byte after it),
    // a pair three; a lead byte left from the last feed may make the first pair.
    FText.resize(2 * bytes.size() + 4);
    char *out = FText.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (FLead) {
            const unsigned char lead = FLead;
            FLead = 0;
            if (IsCp949Trail(b)) {
                const char16_t character = Cp949Pair(lead, b);
                if (character != PairInvalid) {
                    out = PutUtf8(out, character);
                    continue;
                }
            }
            // Not a character: the lead byte alone is unknown, the byte after it starts afresh.
            *out++ = '?';
        }
        if (b < 0x80)
            *out++ = c;
        else if (IsCp949Lead(b))
            FLead = b;
        else
            *out++ = '?';
    }
    Write(FText.constData(), out - FText.constData());
}

void TTerminalEngine::FeedUtf8(const QByteArray &bytes)
{
    // libvterm reads UTF-8 itself but takes a sequence cut off at the end of a write as
    // invalid: the cut-off start waits here for the rest.
    QByteArray joined;
    QByteArrayView input(bytes);
    if (!FUtf8Tail.isEmpty()) {
        joined = FUtf8Tail + bytes;
        FUtf8Tail.clear();
        input = joined;
    }
    const qsizetype tail = Utf8CutOffTail(input);
    if (tail > 0) {
        FUtf8Tail = input.last(tail).toByteArray();
        input.chop(tail);
    }
    // libvterm gives the C1 controls U+0080..U+009F a width of -1 as text: the cursor would
    // leave the screen and the next erase or insert write outside it. Its decoder can also
    // make one of a broken sequence (C2, then FF or a control, then 86 reads as U+0086), so
    // libvterm gets only whole sequences.
    FText.resize(3 * input.size());
    Write(FText.constData(), TerminalUtf8(input, FText.data()));
}

void TTerminalEngine::WriteThrough(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        FShadow.Step(static_cast<unsigned char>(data[i]));
    Input(data, size);
}

void TTerminalEngine::Input(const char *data, qsizetype size)
{
    if (size > 0)
        vterm_input_write(FVt.get(), data, size_t(size));
}

void TTerminalEngine::Write(const char *data, qsizetype size)
{
    if (FSequences.Filter(data, size, FFiltered)) {
        data = FFiltered.constData();
        size = FFiltered.size();
    }
    qsizetype plain = 0;
    if (FPlain) {
        plain = PlainPrefix(data, size);
        WritePlain(data, plain);
    }
    WriteText(data + plain, size - plain);
}

// How much of the data, from its start, keeps libvterm as a reset left it; FPlain is cleared
// if not all of it does. The part ends at a line start, where splitting a write changes
// nothing in libvterm: within a line a split could part a character from the combining
// mark after it, or move text to another UTF-8 decoder (libvterm picks one by the first byte
// of each run of text).
qsizetype TTerminalEngine::PlainPrefix(const char *data, qsizetype size)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        bool broken;
        if (b < 0x80) {
            // A decoder left waiting for the rest of a character would turn the next text
            // into U+FFFD plus the text; shift-out changes the character set text is read in.
            broken = FUtf8Need > 0 || b == 0x1B || b == 0x0E;
            if (b == '\n' && !broken)
                lineStart = i + 1;
        } else if (b < 0xC0) {
            // U+0080..U+009F are the C1 controls: none is let through, whatever libvterm makes
            // of them.
            broken = FUtf8Need == 0 || (FUtf8Lead == 0xC2 && b < 0xA0);
            FUtf8Need = std::max(FUtf8Need - 1, 0);
            FUtf8Lead = 0;
        } else {
            broken = FUtf8Need > 0 || b >= 0xF8;
            FUtf8Need = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
            FUtf8Lead = b;
        }
        if (broken) {
            FPlain = false;
            return lineStart;
        }
    }
    if (FUtf8Need > 0) {
        // A character cut off at the end of a write: libvterm may finish it with a
        // different decoder.
        FPlain = false;
        return lineStart;
    }
    return size;
}

namespace {

bool IsPrintable(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

// Runs shorter than this go to libvterm as they are: each run the engine draws itself costs
// libvterm a character before and after it and a cursor move.
constexpr qsizetype MinOwnRun = 4;

} // namespace

// libvterm spends most of its time on text: it decodes every byte, looks up its width, checks
// it for a combining mark and draws it through a call of its own. Where the shadow shows that
// it would draw a run of printable ASCII as it stands, the engine draws the run itself and
// moves libvterm's cursor past it.
void TTerminalEngine::WriteText(const char *data, qsizetype size)
{
    if (!FFastScroll) {
        WriteThrough(data, size);
        return;
    }
    qsizetype given = 0; // what libvterm has been given
    qsizetype i = 0;
    while (i < size) {
        if (!FShadow.Ground() || !IsPrintable(data[i])) {
            FShadow.Step(static_cast<unsigned char>(data[i++]));
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && IsPrintable(data[end]))
            ++end;
        if (end - i >= MinOwnRun + 2 && FShadow.PlainAscii()) {
            Input(data + given, i - given);
            WriteRun(data + i, end - i);
            given = end;
        }
        FShadow.Text();
        i = end;
    }
    Input(data + given, size - given);
}

// A run of printable ASCII in a state where libvterm draws each byte as itself. Each row's
// first character goes through libvterm, which wraps, scrolls and leaves the cursor as it
// would for the whole run; the characters after it, up to the row's last column, are put
// into the screen with that character's pen, and libvterm's cursor is moved past them (CUF,
// which also ends a pending wrap, as drawing them would). The row's last column and the run's
// last character go through libvterm too: it marks a wrap due at the end of a row, and keeps
// the last character drawn, for a combining mark that may follow.
void TTerminalEngine::WriteRun(const char *text, qsizetype size)
{
    VTermState *state = vterm_obtain_state(FVt.get());
    // A cursor move waits here to go to libvterm with the character after it, in one call.
    char buffer[16 + MinOwnRun + 1];
    int moved = 0;
    qsizetype at = 0;
    for (;;) {
        // One character, or the rest when too little is left for a run of the engine's own.
        const qsizetype take = size - at - 1 <= MinOwnRun ? size - at : 1;
        std::memcpy(buffer + moved, text + at, size_t(take));
        Input(buffer, moved + take);
        at += take;
        if (at == size)
            return;
        VTermPos cursor;
        vterm_state_get_cursorpos(state, &cursor);
        const int width = vterm_state_get_lineinfo(state, cursor.row)->doublewidth ? FCols / 2
                                                                                   : FCols;
        // The character just drawn is left of the cursor unless a wrap is due.
        const qsizetype count = std::min<qsizetype>(width - 1 - cursor.col, size - at - 1);
        moved = 0;
        if (cursor.col < 1 || count < MinOwnRun)
            continue;
        FScreen->PutAscii(cursor.row, cursor.col, text + at, int(count));
        FOwnTextCells += count;
        // CUF count, written out by hand: this runs for every row of a flood.
        char digits[12];
        int length = 0;
        for (auto n = count; n > 0; n /= 10)
            digits[length++] = char('0' + n % 10);
        buffer[moved++] = '\x1b';
        buffer[moved++] = '[';
        while (length > 0)
            buffer[moved++] = digits[--length];
        buffer[moved++] = 'C';
        at += count;
    }
}

// Under a flood most lines scroll off before anyone sees them, yet libvterm draws every
// character and moves the whole screen up at every line feed. Where a run of plain lines
// (printable ASCII ended by CR LF) starts with the cursor at the start of the bottom row,
// the lines whose text the rest of the run scrolls off again are sent as one SU (scroll up)
// instead: libvterm then moves the screen once and erases the rows, as the line feeds
// would have, with the same pen. Only the screen's bottom rows differ at that point, and
// the lines after move them off.
void TTerminalEngine::WritePlain(const char *data, qsizetype size)
{
    // On a screen of two columns a wide character leaves the cursor in column 0 with the
    // next character due on the next row, which this cannot see.
    if (!FFastScroll || FCols < 3) {
        WriteThrough(data, size);
        return;
    }
    qsizetype written = 0;
    qsizetype at = 0; // a line start
    while (at < size) {
        FRunEnds.clear();
        qsizetype end = at;
        for (;;) {
            qsizetype text = end;
            while (text < size && IsPrintable(data[text]))
                ++text;
            if (size - text < 2 || data[text] != '\r' || data[text + 1] != '\n')
                break;
            end = text + 2;
            FRunEnds.push_back(end);
        }
        if (FRunEnds.size() > 2)
            written = CollapseRun(data, at, written);
        const void *lineFeed = std::memchr(data + end, '\n', size_t(size - end));
        at = lineFeed ? static_cast<const char *>(lineFeed) - data + 1 : size;
    }
    WriteThrough(data + written, size - written);
}

// Sends the run of lines in FRunEnds, starting at runStart, with as many lines as it can
// as one scroll; returns how much of the data is written now.
qsizetype TTerminalEngine::CollapseRun(const char *data, qsizetype runStart, qsizetype written)
{
    const auto startOf = [&](qsizetype line) {
        return line == 0 ? runStart : FRunEnds[size_t(line - 1)];
    };
    // A line of n characters scrolls the screen (n - 1) / cols times as it wraps, then once
    // at its line feed.
    const auto scrollsOf = [&](qsizetype line) {
        const qsizetype length = FRunEnds[size_t(line)] - 2 - startOf(line);
        return length > 0 ? (length - 1) / FCols + 1 : 1;
    };
    const auto lines = qsizetype(FRunEnds.size());
    // The last line whose text the lines after it scroll off the screen.
    qsizetype last = lines - 1;
    qsizetype scrolledAfter = 0;
    while (last >= 0 && scrolledAfter < FRows - 1)
        scrolledAfter += scrollsOf(last--);
    if (scrolledAfter < FRows - 1)
        return written;
    // libvterm keeps the last character it drew (for a combining mark or REP that comes
    // next): if skipped lines hold text, a later line with text must be drawn.
    qsizetype lastText = lines - 1;
    while (lastText >= 0 && FRunEnds[size_t(lastText)] - 2 == startOf(lastText))
        --lastText;
    // The run may start anywhere on the screen; its lines bring the cursor to the bottom.
    for (qsizetype first = 0;; ++first) {
        if (last - first < 1)
            return written;
        const qsizetype end = lastText >= first ? std::min(last, lastText - 1) : last;
        WriteThrough(data + written, startOf(first) - written);
        written = startOf(first);
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(FVt.get()), &cursor);
        if (end - first < 1 || cursor.row != FRows - 1 || cursor.col != 0)
            continue;
        qsizetype scrolls = 0;
        for (qsizetype line = first; line <= end && scrolls < FRows; ++line)
            scrolls += scrollsOf(line);
        // A count of the screen's height or more erases it all.
        const QByteArray scrollUp = "\x1b["
            + QByteArray::number(std::min<qsizetype>(scrolls, FRows)) + 'S';
        WriteThrough(scrollUp.constData(), scrollUp.size());
        FSkippedLines += end - first + 1;
        return FRunEnds[size_t(end)];
    }
}

char16_t TTerminalEngine::Cp949Pair(unsigned char lead, unsigned char trail)
{
    if (FCp949.empty())
        FCp949.assign(size_t(0xFE - 0x81 + 1) * 256, PairUnknown);
    char16_t &entry = FCp949[size_t(lead - 0x81) * 256 + trail];
    if (entry == PairUnknown) {
        const char pair[2] = {char(lead), char(trail)};
        const QString character = FromCodePage(QByteArray(pair, 2));
        const bool valid = character.size() == 1 && character.front() != QChar::ReplacementCharacter
            && character.front().unicode() != PairUnknown
            && character.front().unicode() != PairInvalid && !character.front().isSurrogate();
        entry = valid ? character.front().unicode() : PairInvalid;
    }
    return entry;
}

void TTerminalEngine::Clear()
{
    FLead = 0;
    FUtf8Tail.clear();
    FSequences.Reset(); // a sequence libvterm has not seen yet is dropped
    // A hard reset restores libvterm's modes and the decoder plain text uses, but not its
    // parser: CAN ends whatever sequence or string the parser is inside, so that a clear
    // leaves no half sequence to swallow the text that follows.
    WriteThrough("\x18", 1);
    FPlain = true;
    FUtf8Need = 0;
    FUtf8Lead = 0;
    VTermState *state = vterm_obtain_state(FVt.get());
    vterm_state_reset(state, 1);
    FShadow.ResetState();
    // A reset leaves the screen's reverse mode (DECSCNM) as it was.
    VTermValue off{};
    vterm_state_set_termprop(state, VTERM_PROP_REVERSE, &off);
    FScreen->Damage(0, FRows, 0, FCols);
}

QString TTermCellLook::Text() const
{
    int size = 0;
    while (size < MaxChars && chars[size])
        ++size;
    return QString::fromUcs4(chars, size);
}

TTermCellLook TTerminalEngine::Look(int row, int col) const
{
    TTermCellLook look;
    look.fg = FDefaultFg;
    look.bg = FDefaultBg;
    if (row < 0 || row >= FRows || col < 0 || col >= FCols)
        return look;
    const TTermScreen::TCell &cell = FScreen->At(row, col);
    const bool covered = cell.chars[0] == TTermScreen::Covered;
    look.width = covered ? 0 : FScreen->IsWide(row, col) ? 2 : 1;
    static_assert(TTermCellLook::MaxChars == TTermScreen::MaxChars);
    for (int i = 0; !covered && i < TTermScreen::MaxChars && cell.chars[i]; ++i)
        look.chars[i] = cell.chars[i];
    auto resolve = [this](VTermColor color, TColor fallback) {
        if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color))
            return fallback;
        vterm_state_convert_color_to_rgb(vterm_obtain_state(FVt.get()), &color);
        return RgbColor(color.rgb.red, color.rgb.green, color.rgb.blue);
    };
    const TTermScreen::TPen &pen = cell.pen;
    look.fg = resolve(pen.fg, FDefaultFg);
    look.bg = resolve(pen.bg, FDefaultBg);
    look.attrs = quint8((pen.bold ? TTermCellLook::Bold : 0)
                        | (pen.underline != VTERM_UNDERLINE_OFF ? TTermCellLook::Underline : 0)
                        | (pen.italic ? TTermCellLook::Italic : 0)
                        | (pen.blink ? TTermCellLook::Blink : 0)
                        | (pen.reverse != FScreen->GlobalReverse() ? TTermCellLook::Reverse : 0)
                        | (pen.strike ? TTermCellLook::Strike : 0));
    return look;
}

TTermCell TTerminalEngine::Cell(int row, int col) const
{
    const TTermCellLook look = Look(row, col);
    TTermCell cell;
    cell.text = look.Text();
    cell.width = look.width;
    cell.fg = look.fg;
    cell.bg = look.bg;
    cell.bold = look.attrs & TTermCellLook::Bold;
    cell.underline = look.attrs & TTermCellLook::Underline;
    cell.italic = look.attrs & TTermCellLook::Italic;
    cell.blink = look.attrs & TTermCellLook::Blink;
    cell.reverse = look.attrs & TTermCellLook::Reverse;
    cell.strike = look.attrs & TTermCellLook::Strike;
    return cell;
}

QString TTerminalEngine::RowText(int row) const
{
    QString text;
    for (int col = 0; col < FCols; ++col) {
        const TTermCell cell = Cell(row, col);
        if (cell.width == 0)
            continue;
        text += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
    }
    return text;
}

int TTerminalEngine::CursorRow() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(FVt.get()), &pos);
    return pos.row;
}

int TTerminalEngine::CursorCol() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(FVt.get()), &pos);
    return pos.col;
}

bool TTerminalEngine::CursorVisible() const
{
    return FScreen->CursorVisible();
}

QList<QRect> TTerminalEngine::TakeDamage()
{
    return FScreen->TakeDamage();
}

void TTerminalEngine::MarkDamaged(const QRect &run)
{
    // Damage() widens by a cell on each side; a run already holds those cells.
    FScreen->Damage(run.top(), run.bottom() + 1, run.left() + 1, run.right());
}

bool TTerminalEngine::HasDamage() const
{
    return FScreen->HasDamage();
}

namespace {

VTermKey VTermKeyOf(TTermKey key)
{
    switch (key) {
    case TTermKey::Up:
        return VTERM_KEY_UP;
    case TTermKey::Down:
        return VTERM_KEY_DOWN;
    case TTermKey::Right:
        return VTERM_KEY_RIGHT;
    case TTermKey::Left:
        return VTERM_KEY_LEFT;
    case TTermKey::Home:
        return VTERM_KEY_HOME;
    case TTermKey::End:
        return VTERM_KEY_END;
    case TTermKey::PageUp:
        return VTERM_KEY_PAGEUP;
    case TTermKey::PageDown:
        return VTERM_KEY_PAGEDOWN;
    case TTermKey::Insert:
        return VTERM_KEY_INS;
    case TTermKey::Delete:
        return VTERM_KEY_DEL;
    case TTermKey::F1:
    case TTermKey::F2:
    case TTermKey::F3:
    case TTermKey::F4:
        return VTermKey(VTERM_KEY_FUNCTION(1 + int(key) - int(TTermKey::F1)));
    case TTermKey::F9:
        return VTermKey(VTERM_KEY_FUNCTION(9));
    case TTermKey::F10:
        return VTermKey(VTERM_KEY_FUNCTION(10));
    case TTermKey::Kp0:
    case TTermKey::Kp1:
    case TTermKey::Kp2:
    case TTermKey::Kp3:
    case TTermKey::Kp4:
    case TTermKey::Kp5:
    case TTermKey::Kp6:
    case TTermKey::Kp7:
    case TTermKey::Kp8:
    case TTermKey::Kp9:
        return VTermKey(VTERM_KEY_KP_0 + (int(key) - int(TTermKey::Kp0)));
    case TTermKey::KpMultiply:
        return VTERM_KEY_KP_MULT;
    case TTermKey::KpPlus:
        return VTERM_KEY_KP_PLUS;
    case TTermKey::KpComma:
        return VTERM_KEY_KP_COMMA;
    case TTermKey::KpMinus:
        return VTERM_KEY_KP_MINUS;
    case TTermKey::KpPeriod:
        return VTERM_KEY_KP_PERIOD;
    case TTermKey::KpDivide:
        return VTERM_KEY_KP_DIVIDE;
    case TTermKey::KpEnter:
        return VTERM_KEY_KP_ENTER;
    case TTermKey::KpEqual:
        return VTERM_KEY_KP_EQUAL;
    }
    return VTERM_KEY_NONE;
}

} // namespace

QByteArray TTerminalEngine::KeySequence(TTermKey key, int mods)
{
    QByteArray sequence;
    FOutput = &sequence;
    vterm_keyboard_key(FVt.get(), VTermKeyOf(key), VTermModifier(mods & VTERM_ALL_MODS_MASK));
    FOutput = nullptr;
    // libvterm gives the keypad's Enter a line feed in numeric mode; a VT100 sends what Return
    // sends there, a carriage return.
    if (key == TTermKey::KpEnter && sequence == "\n")
        sequence = QByteArrayLiteral("\r");
    return sequence;
}

QByteArray TTerminalEngine::CharSequence(char32_t c, int mods)
{
    QByteArray sequence;
    FOutput = &sequence;
    vterm_keyboard_unichar(FVt.get(), uint32_t(c), VTermModifier(mods & VTERM_ALL_MODS_MASK));
    FOutput = nullptr;
    return sequence;
}

QByteArray TTerminalEngine::TextToBytes(const QString &text, TCodePage codePage)
{
    return ToCodePage(text, codePage);
}
