#include "ports/TerminalEngine.h"

#include "core/CodePage.h"

#include <vterm.h>

#include <algorithm>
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

void AppendUtf8(QByteArray &out, char16_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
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
      FVt(vterm_new(rows, cols)),
      FDamageStart(size_t(std::max(rows, 0)), cols),
      FDamageEnd(size_t(std::max(rows, 0)), 0)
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

    static const VTermScreenCallbacks callbacks = {
        [](VTermRect rect, void *self) {
            static_cast<TTerminalEngine *>(self)->Damage(rect.start_row, rect.end_row,
                                                         rect.start_col, rect.end_col);
            return 1;
        },
        nullptr, // moverect: libvterm then reports the moved area as damage
        [](VTermPos pos, VTermPos oldPos, int, void *self) {
            auto *engine = static_cast<TTerminalEngine *>(self);
            engine->Damage(oldPos.row, oldPos.row + 1, oldPos.col, oldPos.col + 1);
            engine->Damage(pos.row, pos.row + 1, pos.col, pos.col + 1);
            return 1;
        },
        [](VTermProp prop, VTermValue *value, void *self) {
            auto *engine = static_cast<TTerminalEngine *>(self);
            if (prop == VTERM_PROP_CURSORVISIBLE) {
                engine->FCursorVisible = value->boolean;
                const int row = engine->CursorRow();
                const int col = engine->CursorCol();
                engine->Damage(row, row + 1, col, col + 1);
            }
            return 1;
        },
        nullptr, // bell
        nullptr, // resize
        nullptr, // sb_pushline: no scroll-back
        nullptr, // sb_popline
    };
    FScreen = vterm_obtain_screen(FVt.get());
    vterm_screen_set_callbacks(FScreen, &callbacks, this);
    // libvterm merges the damage of a whole Feed into one rectangle, reported at the flush;
    // per-cell reports cost a call for every character of a flood.
    vterm_screen_set_damage_merge(FScreen, VTERM_DAMAGE_SCREEN);
    ApplyColors();
    vterm_screen_reset(FScreen, 1);
    Damage(0, FRows, 0, FCols);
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
    Damage(0, FRows, 0, FCols);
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
        if (!bytes.isEmpty())
            vterm_input_write(FVt.get(), bytes.constData(), size_t(bytes.size()));
        vterm_screen_flush_damage(FScreen);
        return;
    }
    QByteArray text;
    text.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (FLead) {
            const unsigned char lead = FLead;
            FLead = 0;
            if (IsCp949Trail(b)) {
                const char16_t character = Cp949Pair(lead, b);
                if (character != PairInvalid) {
                    AppendUtf8(text, character);
                    continue;
                }
            }
            // Not a character: the lead byte alone is unknown, the byte after it starts afresh.
            text += '?';
        }
        if (b < 0x80)
            text += c;
        else if (IsCp949Lead(b))
            FLead = b;
        else
            text += '?';
    }
    if (!text.isEmpty())
        vterm_input_write(FVt.get(), text.constData(), size_t(text.size()));
    vterm_screen_flush_damage(FScreen);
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
    if (!input.isEmpty())
        vterm_input_write(FVt.get(), input.data(), size_t(input.size()));
    vterm_screen_flush_damage(FScreen);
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
    vterm_screen_reset(FScreen, 1);
    vterm_screen_flush_damage(FScreen);
    FCursorVisible = true;
    Damage(0, FRows, 0, FCols);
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
    VTermScreenCell vc;
    if (row < 0 || row >= FRows || col < 0 || col >= FCols
        || !vterm_screen_get_cell(FScreen, VTermPos{row, col}, &vc))
        return look;
    // libvterm marks the right half of a wide character with the character (uint32_t)-1.
    const bool covered = vc.chars[0] == uint32_t(-1);
    look.width = covered ? 0 : vc.width;
    static_assert(TTermCellLook::MaxChars == VTERM_MAX_CHARS_PER_CELL);
    for (int i = 0; !covered && i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i)
        look.chars[i] = vc.chars[i];
    auto resolve = [this](VTermColor color, TColor fallback) {
        if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color))
            return fallback;
        vterm_screen_convert_color_to_rgb(FScreen, &color);
        return RgbColor(color.rgb.red, color.rgb.green, color.rgb.blue);
    };
    look.fg = resolve(vc.fg, FDefaultFg);
    look.bg = resolve(vc.bg, FDefaultBg);
    look.attrs = quint8((vc.attrs.bold ? TTermCellLook::Bold : 0)
                        | (vc.attrs.underline != VTERM_UNDERLINE_OFF ? TTermCellLook::Underline : 0)
                        | (vc.attrs.italic ? TTermCellLook::Italic : 0)
                        | (vc.attrs.blink ? TTermCellLook::Blink : 0)
                        | (vc.attrs.reverse ? TTermCellLook::Reverse : 0)
                        | (vc.attrs.strike ? TTermCellLook::Strike : 0));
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

void TTerminalEngine::Damage(int startRow, int endRow, int startCol, int endCol)
{
    startRow = std::max(startRow, 0);
    // A damaged cell may hold the right half of a wide character: its left half is redrawn too.
    startCol = std::max(startCol - 1, 0);
    endRow = std::min(endRow, FRows);
    endCol = std::min(endCol + 1, FCols);
    if (startRow >= endRow || startCol >= endCol)
        return;
    for (int row = startRow; row < endRow; ++row) {
        FDamageStart[size_t(row)] = std::min(FDamageStart[size_t(row)], startCol);
        FDamageEnd[size_t(row)] = std::max(FDamageEnd[size_t(row)], endCol);
    }
    FHasDamage = true;
}

QList<QRect> TTerminalEngine::TakeDamage()
{
    QList<QRect> runs;
    if (!FHasDamage)
        return runs;
    for (int row = 0; row < FRows; ++row) {
        int &start = FDamageStart[size_t(row)];
        int &end = FDamageEnd[size_t(row)];
        if (start < end)
            runs.append(QRect(start, row, end - start, 1));
        start = FCols;
        end = 0;
    }
    FHasDamage = false;
    return runs;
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
