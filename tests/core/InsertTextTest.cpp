/*
 * Checks InsertMemoText, which inserts text at the later end of a selection and returns the new
 * text with the caret just after the insertion. Positions count QString characters, a line end
 * counts as one, and a position past the end is clamped to the end.
 */
#include "core/InsertText.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct TCase
{
    const char *name;
    QString text;
    int selStart;
    int selEnd;
    QString inserted;
    QString result;
    int caret;
};

TEST(InsertText, InsertsAtTheEndOfTheSelectionAndPlacesTheCaretAfterIt)
{
    // For the selection 3..1 in xABy the later end is 3, which gives xAB:Yy and a caret of 3 + 2 =
    // 5.
    const QList<TCase> cases = {
        {"caret between A and B", u"AB"_s, 1, 1, u":H"_s, u"A:HB"_s, 3},
        {"empty box", {}, 0, 0, u"0123456789"_s, u"0123456789"_s, 10},
        {"caret at the end", u"AB"_s, 2, 2, u":S"_s, u"AB:S"_s, 4},
        {"selection kept", u"xABy"_s, 1, 3, u":Y"_s, u"xAB:Yy"_s, 5},
        {"selection made backwards", u"xABy"_s, 3, 1, u":Y"_s, u"xAB:Yy"_s, 5},
        {"second line", u"12\n34"_s, 4, 4, u"~"_s, u"12\n3~4"_s, 5},
        {"selection over a line end", u"12\n34"_s, 1, 4, u"Z"_s, u"12\n3Z4"_s, 5},
        {"Korean text before the caret", u"가나다"_s, 2, 2, u":D"_s, u"가나:D다"_s, 4},
        {"position past the end", u"AB"_s, 9, 9, u"C"_s, u"ABC"_s, 3},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TMemoInsertion r = InsertMemoText(c.text, c.selStart, c.selEnd, c.inserted);
        EXPECT_EQ(r.text, c.result);
        EXPECT_EQ(r.caret, c.caret);
    }
}

} // namespace
