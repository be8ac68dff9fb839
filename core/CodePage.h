#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <stdexcept>

// Text becomes bytes, and bytes become text, only here: through the code page a monitor
// writes its data in, 949 (Korean, the default) or 65001 (UTF-8).
enum class TCodePage { Korean = 949, Utf8 = 65001 };

// The code page of a stored or chosen number; nullopt for any other number.
std::optional<TCodePage> CodePageOf(int number);

// Thrown when the system offers no converter for the code page.
class TCodePageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Bytes that do not decode are kept in text as private-use characters U+F700 + byte, so
// that text read with FromCodePageExact goes back to the very same bytes.
constexpr char16_t RawByteBase = 0xF700;

// A character that the code page cannot hold (in UTF-8: a lone surrogate) becomes "?";
// U+F700..U+F7FF become the byte they stand for.
QByteArray ToCodePage(const QString &text, TCodePage codePage = TCodePage::Korean);

// Each byte that does not start a valid character (a stray trail byte, a lead byte without its
// trail, a lead byte cut off at the end) becomes U+FFFD; decoding goes on with the next byte.
QString FromCodePage(const QByteArray &bytes, TCodePage codePage = TCodePage::Korean);

// As FromCodePage, but each byte that does not start a valid character becomes
// U+F700 + byte: ToCodePage gives back exactly the bytes read.
QString FromCodePageExact(const QByteArray &bytes, TCodePage codePage = TCodePage::Korean);

// Whether every byte belongs to a character of the code page, so that the text read is the
// text the bytes were written as.
bool ValidInCodePage(const QByteArray &bytes, TCodePage codePage);

// The UTF-8 sequence at the start of s (not empty): its length (2 to 4) with its character in
// *character; 0 when s ends inside a sequence that may still be completed; -1 when the first
// byte is no part of a character: ASCII, a stray continuation byte, a byte that never occurs,
// or the start of an overlong form, a surrogate or a value above U+10FFFF.
int Utf8SequenceAt(QByteArrayView s, char32_t *character);

// Bytes at the end of s that begin a UTF-8 sequence still to be completed (0 to 3): whoever
// reads in pieces keeps them for the next piece.
qsizetype Utf8CutOffTail(QByteArrayView s);

// UTF-8 for a terminal to show, written at out (room for 3 bytes per byte of s); returns how
// many bytes it wrote. Whole sequences stay as they are, a C1 control (U+0080..U+009F)
// becomes "?", as bytes the Korean code page cannot read do, and anything else of 128 or more
// becomes one U+FFFD: a stray byte, or a lead byte with the continuation bytes that follow it
// as far as its form would take them.
qsizetype TerminalUtf8(QByteArrayView s, char *out);

// Cells of a fixed-pitch text view that a character takes: 2 for East Asian wide characters
// (Hangul, CJK, full-width forms, most emoji), 1 for every other.
int CharacterCells(char32_t character);
