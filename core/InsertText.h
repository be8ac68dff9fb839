#pragma once

#include <QString>

// The send box after an insertion: its whole text and where the caret goes.
struct TMemoInsertion
{
    QString text;
    int caret = 0; // nothing is selected afterwards
};

// Inserts s at the end of the selection [selStart, selEnd) (either order; the caret when
// both are equal), keeping the selected text, and puts the caret right after s. Positions
// are absolute UTF-16 offsets into text, as QTextCursor counts them in a QPlainTextEdit;
// taking the wrapped line and the column within it, as a word-wrapping edit box does, and
// inserting there lands at the same absolute position, so no line arithmetic is needed.
// Positions outside the text are clamped to it.
TMemoInsertion InsertMemoText(const QString &text, int selStart, int selEnd, const QString &s);
