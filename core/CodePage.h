#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Text becomes bytes, and bytes become text, only here: through code page 949 (Korean),
// the code page the data of the send box and the views is written in.

// Thrown when the system offers no converter for the code page.
class TCodePageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Bytes that do not decode are kept in text as private-use characters U+F700 + byte, so
// that text read with FromCodePageExact goes back to the very same bytes.
constexpr char16_t RawByteBase = 0xF700;

// A character that code page 949 cannot hold becomes "?"; U+F700..U+F7FF become the byte
// they stand for.
QByteArray ToCodePage(const QString &text);

// Each byte that does not start a valid character (a stray trail byte, a lead byte without its
// trail, a lead byte cut off at the end) becomes U+FFFD; decoding goes on with the next byte.
QString FromCodePage(const QByteArray &bytes);

// As FromCodePage, but each byte that does not start a valid character becomes
// U+F700 + byte: ToCodePage gives back exactly the bytes read.
QString FromCodePageExact(const QByteArray &bytes);
