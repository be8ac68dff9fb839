#include "controls/SendBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

// Marks a block that continues the line of the block before it. It lives in the block
// format because Qt keeps the first block's format when blocks merge (a deleted break), so
// joining two pieces or a piece and the next line keeps the first one's kind of break; a
// split copies the format, so every new block is made here with its kind stated.
constexpr int SoftBreakProperty = QTextFormat::UserProperty + 1;

QTextBlockFormat BreakFormat(bool soft)
{
    QTextBlockFormat format;
    if (soft)
        format.setProperty(SoftBreakProperty, true);
    return format;
}

bool IsSoft(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(SoftBreakProperty);
}

// Where a long line is cut: every PieceLength characters, never inside a surrogate pair.
QList<qsizetype> PieceStarts(QStringView line)
{
    QList<qsizetype> starts;
    qsizetype at = TSendBox::PieceLength;
    while (at < line.size()) {
        if (line[at].isLowSurrogate())
            ++at;
        if (at >= line.size())
            break;
        starts.append(at);
        at += TSendBox::PieceLength;
    }
    return starts;
}

bool HasLongLine(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c == u'\n' ? 0 : run + 1;
        if (run > TSendBox::PieceLength)
            return true;
    }
    return false;
}

enum class TBreak { None, Real, Soft };

// Walks text ('\n' between lines) as the box shows it: each piece with the break before it.
template<typename F>
void ForEachPiece(QStringView text, F &&piece)
{
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = text.mid(lineStart, lineEnd - lineStart);
        TBreak before = lineStart > 0 ? TBreak::Real : TBreak::None;
        qsizetype from = 0;
        for (const qsizetype start : PieceStarts(line)) {
            piece(line.mid(from, start - from), before);
            before = TBreak::Soft;
            from = start;
        }
        piece(line.mid(from), before);
        lineStart = lineEnd + 1;
    }
}

} // namespace

TSendBox::TSendBox(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void TSendBox::SetSendText(const QString &text)
{
    if (!HasLongLine(text)) {
        setPlainText(text);
        return;
    }
    // Built as plain lines first (fast), then the continuation blocks are marked in order.
    QString shown;
    shown.reserve(text.size() + text.size() / PieceLength + 1);
    QList<bool> soft;
    ForEachPiece(text, [&](QStringView piece, TBreak before) {
        if (before != TBreak::None)
            shown += u'\n';
        soft.append(before == TBreak::Soft);
        shown += piece;
    });
    setPlainText(shown);
    qsizetype index = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && index < soft.size();
         block = block.next(), ++index) {
        if (soft[index])
            QTextCursor(block).setBlockFormat(BreakFormat(true));
    }
    document()->clearUndoRedoStacks();
}

QString TSendBox::SendText() const
{
    QString text;
    text.reserve(document()->characterCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin() && !IsSoft(block))
            text += u'\n';
        text += block.text();
    }
    return text;
}

void TSendBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier && !isReadOnly()) {
        // The user's own break: the new block must not inherit a piece's soft mark.
        QTextCursor cursor = textCursor();
        cursor.insertBlock(BreakFormat(false));
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TSendBox::insertFromMimeData(const QMimeData *source)
{
    if (source && source->hasText() && !isReadOnly()) {
        InsertInPieces(source->text());
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TSendBox::InsertInPieces(const QString &text)
{
    QString plain = text;
    plain.replace(u"\r\n"_s, u"\n"_s);
    plain.replace(u'\r', u'\n');
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    ForEachPiece(plain, [&](QStringView piece, TBreak before) {
        if (before != TBreak::None)
            cursor.insertBlock(BreakFormat(before == TBreak::Soft));
        cursor.insertText(piece.toString());
    });
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
