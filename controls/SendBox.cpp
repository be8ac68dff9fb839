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
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView line = QStringView(text).mid(lineStart, lineEnd - lineStart);
        if (lineStart > 0)
            shown += u'\n';
        soft.append(false);
        qsizetype from = 0;
        for (const qsizetype start : PieceStarts(line)) {
            shown += line.mid(from, start - from);
            shown += u'\n';
            soft.append(true);
            from = start;
        }
        shown += line.mid(from);
        lineStart = lineEnd + 1;
    }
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
    qsizetype lineStart = 0;
    while (lineStart <= plain.size()) {
        qsizetype lineEnd = plain.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = plain.size();
        const QStringView line = QStringView(plain).mid(lineStart, lineEnd - lineStart);
        if (lineStart > 0)
            cursor.insertBlock(BreakFormat(false));
        qsizetype from = 0;
        for (const qsizetype start : PieceStarts(line)) {
            cursor.insertText(line.mid(from, start - from).toString());
            cursor.insertBlock(BreakFormat(true));
            from = start;
        }
        cursor.insertText(line.mid(from).toString());
        lineStart = lineEnd + 1;
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}
