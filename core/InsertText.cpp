/*
 * Inserts s after the selection's larger end, clamped to the text, and puts the caret after s.
 */
#include "core/InsertText.h"

#include <algorithm>

TMemoInsertion InsertMemoText(const QString &text, int selStart, int selEnd, const QString &s)
{
    const int at = std::clamp(std::max(selStart, selEnd), 0, int(text.size()));
    QString result = text;
    result.insert(at, s);
    return {result, at + int(s.size())};
}
