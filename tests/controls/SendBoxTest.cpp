// The send box shows a very long line in pieces and gives the text back as it was given.

#include "controls/SendBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype Piece = TSendBox::PieceLength;

QString Line(qsizetype size, QChar fill = u'A')
{
    QString text(size, fill);
    for (qsizetype i = 0; i < size; i += 7)
        text[i] = QChar(u'0' + int(i % 10));
    return text;
}

TEST(SendBox, TextComesBackAsGivenWhateverItsLines)
{
    const QString emoji = u"\U0001F600"_s; // a surrogate pair must not be cut
    const QString texts[] = {
        u""_s,
        u"short\nlines\n"_s,
        Line(Piece),
        Line(Piece + 1),
        Line(5 * Piece + 3) + u"\n\n"_s + Line(Piece * 2) + u"\nend"_s,
        Line(Piece - 1) + emoji + Line(Piece),
        u"\n"_s + Line(3 * Piece) + u"\n"_s,
    };
    for (const QString &text : texts) {
        TSendBox box;
        box.SetSendText(text);
        EXPECT_EQ(box.SendText(), text) << text.size();
        for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
            ASSERT_LE(b.length() - 1, Piece + 1) << text.size();
            ASSERT_FALSE(b.text().startsWith(emoji.at(1)));
        }
    }
}

// Edits keep the user's breaks and the soft ones apart: Enter inside a piece is a real line
// break, typing and deleting inside a piece changes only that text.
TEST(SendBox, EditsInPiecesKeepTheLine)
{
    const QString line = Line(3 * Piece);
    TSendBox box;
    box.SetSendText(line);
    ASSERT_EQ(box.blockCount(), 3);

    QTextCursor cursor = box.textCursor();
    cursor.setPosition(int(Piece + 1 + 10)); // ten characters into the second piece
    box.setTextCursor(cursor);
    QTest::keyClicks(&box, u"xy"_s);
    QString expected = line;
    expected.insert(Piece + 10, u"xy"_s);
    EXPECT_EQ(box.SendText(), expected);

    QTest::keyClick(&box, Qt::Key_Return);
    expected.insert(Piece + 12, u'\n');
    EXPECT_EQ(box.SendText(), expected);

    QTest::keyClick(&box, Qt::Key_Backspace);
    expected.remove(Piece + 12, 1);
    EXPECT_EQ(box.SendText(), expected);

    // Deleting a soft break joins two pieces: the line stays one line.
    cursor.setPosition(int(Piece + 1));
    box.setTextCursor(cursor);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.SendText(), expected);

    // A selection from the first piece into the next line leaves the break before the line.
    box.SetSendText(u"top\n"_s + line + u"\nnext"_s);
    cursor = box.textCursor();
    cursor.setPosition(6);
    // "top\n", the line in three pieces (two soft breaks), its real break, then "ne".
    cursor.setPosition(int(4 + line.size() + 2 + 1 + 2), QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.SendText(), u"top\n"_s + line.left(2) + u"xt"_s);
}

TEST(SendBox, PastingALongLineShowsItInPieces)
{
    TSendBox box;
    box.SetSendText(u"ab\ncd"_s);
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(1);
    box.setTextCursor(cursor);
    const QString pasted = Line(4 * Piece + 9) + u"\r\nnext"_s;
    QApplication::clipboard()->setText(pasted);
    box.paste();
    QString expected = pasted;
    expected.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(box.SendText(), u"a"_s + expected + u"b\ncd"_s);
    EXPECT_GE(box.blockCount(), 6);
    box.undo();
    EXPECT_EQ(box.SendText(), u"ab\ncd"_s);
}

} // namespace
