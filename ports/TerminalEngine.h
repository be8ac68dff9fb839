#pragma once

#include "core/CodePage.h"
#include "core/TColor.h"
#include "ports/SequenceFilter.h"
#include "ports/VtermShadow.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

struct VTerm;
class TTermScreen;

// One character cell of the terminal.
struct TTermCell
{
    QString text;  // empty for a blank cell and for the right half of a wide character
    int width = 1; // 2 for a wide character, 0 for the cell its right half covers
    TColor fg = clSilver;
    TColor bg = clBlack;
    bool bold = false;
    bool underline = false;
    bool italic = false;
    bool blink = false;
    bool reverse = false;
    bool strike = false;
};

// What decides a cell's picture, without allocating: the characters, width, resolved
// colours and attributes (bit values of TTermCellLook::Attr).
struct TTermCellLook
{
    enum Attr : quint8 {
        Bold = 1,
        Underline = 2,
        Italic = 4,
        Blink = 8,
        Reverse = 16,
        Strike = 32
    };
    static constexpr int MaxChars = 6;
    char32_t chars[MaxChars] = {}; // zero-terminated unless full; all zero for a blank cell
    int width = 1;
    TColor fg = clSilver;
    TColor bg = clBlack;
    quint8 attrs = 0;

    QString Text() const;
    friend bool operator==(const TTermCellLook &, const TTermCellLook &) = default;
};

// Keys that send a sequence of their own. Keypad keys are those of the numeric keypad, which
// send their character, or an SS3 sequence once the line sets application keypad mode.
enum class TTermKey {
    Up,
    Down,
    Right,
    Left,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F9,
    F10,
    Kp0,
    Kp1,
    Kp2,
    Kp3,
    Kp4,
    Kp5,
    Kp6,
    Kp7,
    Kp8,
    Kp9,
    KpMultiply,
    KpPlus,
    KpComma,
    KpMinus,
    KpPeriod,
    KpDivide,
    KpEnter,
    KpEqual
};

// Modifier keys held with a key, as bits.
enum TTermMod : int { TermModNone = 0, TermModShift = 1, TermModAlt = 2, TermModCtrl = 4 };

// A VT100 screen on libvterm, without widgets: bytes in, cells out. libvterm's parser and
// state read the line and draw into a TTermScreen; runs of printable ASCII that libvterm would
// draw as they stand the engine draws there itself (see WriteText).
//
// The input is bytes in the monitor's code page. In code page 949 (the default) a
// double-byte character is shown as one wide character over two cells, as on the
// original's Korean systems; any other byte of 128 or more is shown as "?". (libvterm's own
// 8-bit mode would take 0x80..0x9F as C1 controls, and those are CP949 lead bytes: a DCS or
// SOS among them would swallow the text that follows.) In UTF-8 whole sequences go to
// libvterm as they are, one split across feeds once it is whole; a C1 control
// (U+0080..U+009F) shows as "?" and anything else as U+FFFD (see TerminalUtf8). REP, and
// control sequences with more arguments than libvterm holds, are left out in both (see
// TSequenceFilter). There is no scroll-back, and answers to queries such as
// device attributes are not sent anywhere: the terminal only watches the line.
class TTerminalEngine
{
public:
    static constexpr int DefaultRows = 20;
    static constexpr int DefaultCols = 27;
    // libvterm writes through a null pointer when a wide character meets a one-column
    // screen; sizes outside these bounds are refused with std::invalid_argument.
    static constexpr int MinRows = 1;
    static constexpr int MinCols = 2;
    static constexpr int MaxRows = 1000;
    static constexpr int MaxCols = 1000;

    explicit TTerminalEngine(int rows = DefaultRows, int cols = DefaultCols);
    ~TTerminalEngine();
    TTerminalEngine(const TTerminalEngine &) = delete;
    TTerminalEngine &operator=(const TTerminalEngine &) = delete;

    int Rows() const { return FRows; }
    int Cols() const { return FCols; }

    // How fed bytes are read from now on; the start of a character still waiting is dropped.
    void SetCodePage(TCodePage codePage);
    TCodePage CodePage() const { return FCodePage; }

    void Feed(const QByteArray &bytes);
    // Blanks the screen, homes the cursor and resets modes and colours.
    void Clear();

    TTermCell Cell(int row, int col) const;
    // The same cell as Cell(), cheaply, for drawing.
    TTermCellLook Look(int row, int col) const;
    // The characters of one row, blanks as spaces; a wide character once.
    QString RowText(int row) const;
    int CursorRow() const;
    int CursorCol() const;
    bool CursorVisible() const;

    // Colours of text without colour attributes.
    void SetDefaultColors(TColor fg, TColor bg);

    // Whether lines of plain text that scroll off the screen within one Feed reach libvterm as
    // one scroll instead of being drawn first, and runs of printable ASCII are drawn by the
    // engine itself where libvterm would draw them as they stand; on unless turned off (to
    // compare against).
    void SetFastScroll(bool on) { FFastScroll = on; }
    // Lines of text that scrolled off unseen without libvterm drawing them.
    qint64 SkippedLines() const { return FSkippedLines; }
    // Characters of text the engine drew itself, past libvterm (same switch as the above).
    qint64 OwnTextCells() const { return FOwnTextCells; }

    // Cells changed since the last call (the cursor's old and new cells included), as
    // runs of cells within a row: x = column, y = row, height 1. A run may take in a few
    // unchanged cells between changed ones.
    QList<QRect> TakeDamage();
    // Gives back a run taken by TakeDamage but not drawn yet.
    void MarkDamaged(const QRect &run);
    bool HasDamage() const;

    // What a key sends with the modifiers held (TTermMod bits), in the cursor-key and keypad
    // modes the line has set.
    QByteArray KeySequence(TTermKey key, int mods = TermModNone);
    // What an ASCII character sends with the modifiers held: Alt puts ESC before it.
    QByteArray CharSequence(char32_t c, int mods);

    // Typed text as bytes for the line in the code page, "?" for what it cannot hold.
    static QByteArray TextToBytes(const QString &text, TCodePage codePage = TCodePage::Korean);

private:
    struct TVTermFree
    {
        void operator()(VTerm *vt) const;
    };
    void ApplyColors();
    void FeedUtf8(const QByteArray &bytes);
    // Every byte of text for libvterm goes through Write().
    void Write(const char *data, qsizetype size);
    void WriteThrough(const char *data, qsizetype size);
    // To libvterm without the shadow: for bytes it has followed already.
    void Input(const char *data, qsizetype size);
    void WriteText(const char *data, qsizetype size);
    void WriteRun(const char *text, qsizetype size);
    qsizetype PlainPrefix(const char *data, qsizetype size);
    void WritePlain(const char *data, qsizetype size);
    qsizetype CollapseRun(const char *data, qsizetype runStart, qsizetype written);

    int FRows;
    int FCols;
    std::unique_ptr<VTerm, TVTermFree> FVt;
    std::unique_ptr<TTermScreen> FScreen;
    // The character of a CP949 pair, decoded once: iconv per pair costs far more than the
    // rest of the terminal.
    char16_t Cp949Pair(unsigned char lead, unsigned char trail);

    TCodePage FCodePage = TCodePage::Korean;
    unsigned char FLead = 0;      // a CP949 lead byte waiting for its trail byte
    QByteArray FUtf8Tail;         // the start of a UTF-8 sequence waiting for the rest
    std::vector<char16_t> FCp949; // by (lead - 0x81) * 256 + trail; see Cp949Pair()
    TColor FDefaultFg = clSilver;
    TColor FDefaultBg = clBlack;
    QByteArray *FOutput = nullptr;
    TSequenceFilter FSequences;
    TVtermShadow FShadow; // what libvterm's parser and character sets are at, for WriteRun
    QByteArray FFiltered; // what FSequences passes on, kept to spare an allocation per feed
    QByteArray FText;     // code page 949 input as UTF-8, kept for the same reason

    // The fast path (see WritePlain) is exact only while libvterm is as a hard reset left it:
    // no escape sequence, shift-out, C1 control or broken UTF-8 has reached it since. Clear
    // makes it so again.
    bool FFastScroll = true;
    bool FPlain = true;
    int FUtf8Need = 0;               // continuation bytes the current UTF-8 sequence still needs
    unsigned char FUtf8Lead = 0;     // its lead byte, until its first continuation byte
    std::vector<qsizetype> FRunEnds; // where each line of a run of plain lines ends
    qint64 FSkippedLines = 0;
    qint64 FOwnTextCells = 0;
};
