#include "ports/TraceLog.h"

#include "tests/support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QList<QByteArray> Lines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The part after the time stamp ("2026-01-02 03:04:05.678 ").
QByteArray Body(const QByteArray &line)
{
    return line.mid(24);
}

TEST(TraceLogTest, KeepsOnlyTheNewestEntriesOldestFirst)
{
    TTraceLog log(4);
    for (char c = 'a'; c <= 'f'; ++c)
        log.AddData(TTraceLog::TKind::Read, QByteArray(1, c));
    EXPECT_EQ(log.Count(), 4);
    const QList<QByteArray> lines = Lines(log.Text());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(Body(lines[0]), "R 63");
    EXPECT_EQ(Body(lines[3]), "R 66");
}

TEST(TraceLogTest, LongChunksAndEventsSpanSeveralEntries)
{
    TTraceLog log(100);
    QByteArray bytes;
    for (int i = 0; i < 20; ++i)
        bytes.append(char(0xf0 + (i & 0x0f)));
    log.AddData(TTraceLog::TKind::Write, bytes);
    const QString event = QStringLiteral(
        "Close COM12 (/dev/serial/by-id/usb-FTDI_FT232R-if00): Input/output error");
    log.AddEvent(event);
    EXPECT_GT(log.Count(), 3);

    const QList<QByteArray> lines = Lines(log.Text());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Body(lines[0]), "W f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff");
    EXPECT_EQ(Body(lines[1]), "W f0 f1 f2 f3");
    EXPECT_EQ(Body(lines[2]), "* " + event.toUtf8());
}

TEST(TraceLogTest, AnEventCutByTheRingKeepsItsTail)
{
    TTraceLog log(2);
    log.AddEvent(QString(60, QLatin1Char('x')));
    const QList<QByteArray> lines = Lines(log.Text());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("+ x"));
}

TEST(TraceLogTest, WritesItsTextToAFile)
{
    TempHome home;
    TTraceLog log(10);
    log.AddData(TTraceLog::TKind::Read, "\r\n");
    const QString path = home.file(QStringLiteral("APRO.LOG"));
    ASSERT_TRUE(log.WriteTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), log.Text());
    EXPECT_FALSE(log.WriteTo(home.file(QStringLiteral("no-dir/APRO.LOG"))));
}

} // namespace
