/*
 * Tests TTraceLog, a bounded ring of time-stamped trace entries in which data chunks render as a
 * kind letter followed by hex bytes and events render as text, with Text() listing the kept
 * entries oldest first. The tests compare only the body after each line's time stamp, so they
 * depend on the body format and not on the clock. WriteTo is checked for plain output, for
 * refusing to write through a link, fifo or directory planted at its path, and for replacing its
 * own earlier file while keeping that file's permissions.
 */
#include "ports/TraceLog.h"

#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

namespace {

// Splits at newlines and drops the empty piece a trailing newline leaves, so a text of n lines
// gives n entries.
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
    // The time stamp with its trailing space is 24 characters long, so the body starts at index
    // 24.
    return line.mid(24);
}

TEST(TraceLogTest, KeepsOnlyTheNewestEntriesOldestFirst)
{
    // With room for 4 entries, six one-byte reads keep only c to f: the first line is 'c' (hex 63)
    // and the last is 'f' (hex 66).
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
    // Twenty bytes, f0 to ff and then f0 to f3; the expected bodies show a line holds at most
    // sixteen bytes, so the rest goes to a second line.
    for (int i = 0; i < 20; ++i)
        bytes.append(char(0xf0 + (i & 0x0f)));
    log.AddData(TTraceLog::TKind::Write, bytes);
    const QString event = QStringLiteral(
        "Close COM12 (/dev/serial/by-id/usb-FTDI_FT232R-if00): Input/output error");
    log.AddEvent(event);
    // Count is above the three rendered lines, so at least one line is built from more than one
    // entry.
    EXPECT_GT(log.Count(), 3);

    const QList<QByteArray> lines = Lines(log.Text());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(Body(lines[0]), "W f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff");
    EXPECT_EQ(Body(lines[1]), "W f0 f1 f2 f3");
    EXPECT_EQ(Body(lines[2]), "* " + event.toUtf8());
}

TEST(TraceLogTest, AnEventCutByTheRingKeepsItsTail)
{
    // With room for only two entries the 60-character event loses its start; the kept line begins
    // with '+' instead of the '*' that a whole event gets.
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
    // WriteTo reports false when the target's parent directory does not exist.
    EXPECT_FALSE(log.WriteTo(home.file(QStringLiteral("no-dir/APRO.LOG"))));
}

// The log's name in a shared directory may hold anything someone put there: the write
// must neither follow it nor empty a file it does not own, and must never block.
TEST(TraceLogTest, PlantedLinkOrSpecialFileIsNeverWrittenThrough)
{
    TempHome home;
    TTraceLog log(10);
    log.AddEvent(QStringLiteral("open"));
    const QString path = home.file(QStringLiteral("APRO.LOG"));
    const QString victim = home.file(QStringLiteral("victim.txt"));
    const QByteArray precious("precious contents\n");
    struct TCase
    {
        const char *name;
        std::function<bool()> plant;
    };
    // Each case plants a different object at the log's path; a write that followed either link
    // would change victim.txt or create new.txt.
    const TCase cases[] = {
        {"LinkToAFile", [&] { return QFile::link(victim, path); }},
        {"DanglingLink", [&] { return QFile::link(home.file(QStringLiteral("new.txt")), path); }},
        {"Fifo", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"Directory", [&] { return QDir().mkdir(path); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Remove whatever the previous case planted, whether file, link, fifo or directory, and
        // restore the victim before planting again.
        QFile::remove(path);
        QDir(path).removeRecursively();
        QFile::remove(home.file(QStringLiteral("new.txt")));
        {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(precious);
        }
        ASSERT_TRUE(c.plant());
        // Every kind of planted object must be refused; the checks below show the victim unchanged
        // and nothing created through the dangling link.
        EXPECT_FALSE(log.WriteTo(path));
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), precious);
        EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("new.txt"))));
        // Nothing is left behind beside the planted name.
        EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(),
                  QFileInfo(path).isDir() ? 1 : 2);
    }
    // Leave no planted object behind in the home directory.
    QFile::remove(path);
    QDir(path).removeRecursively();
}

TEST(TraceLogTest, ReplacesItsOwnFileKeepingItsMode)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("APRO.LOG"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The old content is far longer than the new text, so a write that did not truncate would
        // leave trailing 'o' bytes and fail the comparison below.
        file.write(QByteArray(10000, 'o'));
    }
    // A mode of 0640 is set on purpose so the later stat shows the replaced file kept it.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    TTraceLog log(10);
    log.AddData(TTraceLog::TKind::Write, "ab");
    ASSERT_TRUE(log.WriteTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), log.Text());
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only the log itself remains, so no temporary or backup file is left beside it.
    EXPECT_EQ(QDir(home.dir()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

} // namespace
