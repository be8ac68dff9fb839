#pragma once

#include <QByteArray>
#include <QDateTime>

#include <functional>

// Where the clock codes take the date and time from; an empty clock means the local time now.
using TClock = std::function<QDateTime()>;

// Turns the send notation into the bytes to send. Plain bytes pass through; ":" + a clock
// letter (Y y M D H N S Z) gives date or time digits, "^" + c a control character, "~" + two
// digits one hexadecimal byte, "{ ... }" a run of hexadecimal bytes. Any input is accepted.
// The end of the text ends an unfinished code: a lone ":", "^", "~" or an open group yields
// nothing more, and a hexadecimal digit whose partner is cut off (after "~", or in an open
// group) counts as a one-digit byte, as a digit before "}" does. Nothing beyond the text is
// read. Each clock code reads the clock once, at the moment it is met.
QByteArray ParseSendText(const QByteArray &text, const TClock &clock = {});
