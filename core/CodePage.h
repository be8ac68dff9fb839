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

// A character that code page 949 cannot hold becomes "?".
QByteArray ToCodePage(const QString &text);

// Each byte that does not start a valid character (a stray trail byte, a lead byte without its
// trail, a lead byte cut off at the end) becomes U+FFFD; decoding goes on with the next byte.
QString FromCodePage(const QByteArray &bytes);
