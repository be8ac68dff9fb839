/*
 * Checks TReceiveBacklog as a byte queue: Append adds at the back, Take removes up to n bytes from
 * the front, and Drop discards from the front; an empty backlog yields empty arrays.
 */
#include "monitor/ReceiveBacklog.h"

#include <gtest/gtest.h>

TEST(ReceiveBacklog, TakesAndDropsFromTheFrontInOrder)
{
    TReceiveBacklog backlog;
    backlog.Append("abc");
    backlog.Append("defgh");
    EXPECT_EQ(backlog.Pending(), 8);
    EXPECT_EQ(backlog.Take(2), QByteArray("ab"));
    backlog.Append("ij");
    // After "ab" is taken, "cdefghij" waits. Drop(4, 2) removes "cdef" and returns its first two
    // bytes, so "ghij" remains.
    EXPECT_EQ(backlog.Drop(4, 2), QByteArray("cd"));
    EXPECT_EQ(backlog.Take(100), QByteArray("ghij"));
    EXPECT_TRUE(backlog.IsEmpty());
    EXPECT_EQ(backlog.Take(1), QByteArray());
    EXPECT_EQ(backlog.Drop(5, 5), QByteArray());
}

TEST(ReceiveBacklog, LongUseKeepsOnlyWhatWaits)
{
    TReceiveBacklog backlog;
    QByteArray expected;
    QByteArray taken;
    // 37 bytes in and 29 out per round lets the backlog grow by 8 each time; the final Take drains
    // the rest.
    for (int i = 0; i < 1000; ++i) {
        const QByteArray piece(37, char('a' + i % 26));
        backlog.Append(piece);
        expected += piece;
        taken += backlog.Take(29);
    }
    taken += backlog.Take(backlog.Pending());
    EXPECT_EQ(taken, expected);
}
