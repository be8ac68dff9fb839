/*
 * Checks send item files: their names, saving and loading bytes with line breaks loaded as CR LF,
 * the TSendItemFileError thrown with the file and reason, refusal of FIFOs, directories and
 * devices without blocking, and text round trips through code pages that keep undecodable bytes.
 * The fixture gives each test a fresh temporary directory with one item path in it.
 */
#include "core/SendItemFile.h"

#include "core/CodePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class SendItemFileTest : public ::testing::Test
{
protected:
    QString path() const { return FDir.filePath(u"SendItem01.txt"_s); }

    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The written count is checked so a short write is reported.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir FDir;
};

// The name is the directory, "SendItem", the side digit, the item digit and ".txt": side 1, item 9
// gives "SendItem19.txt".
TEST(SendItemFileName, SideAndItemFollowEachOtherWithoutSeparatorOrPadding)
{
    const struct
    {
        int side, item;
        const char *name;
    } cases[] = {
        {0, 1, "/home/u/SendItem01.txt"},
        {0, 9, "/home/u/SendItem09.txt"},
        {1, 1, "/home/u/SendItem11.txt"},
        {1, 9, "/home/u/SendItem19.txt"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SendItemFileName(u"/home/u/"_s, c.side, c.item), QLatin1String(c.name));
}

TEST_F(SendItemFileTest, TwoLinesAreStoredAsSixBytes)
{
    SaveSendItemFile(path(), "AB\r\nCD");
    // Nothing is converted on save: CR LF stays two bytes.
    EXPECT_EQ(fileBytes(), QByteArray::fromHex("4142 0d0a 4344"));
    EXPECT_EQ(LoadSendItemFile(path()), "AB\r\nCD");
}

TEST_F(SendItemFileTest, EmptyTextGivesAnEmptyFile)
{
    // Empty text still creates the file, with no bytes.
    SaveSendItemFile(path(), {});
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).size(), 0);
}

TEST_F(SendItemFileTest, MissingFileIsAnEmptyItem)
{
    // Loading a missing file does not create it.
    EXPECT_EQ(LoadSendItemFile(path()), QByteArray());
    EXPECT_FALSE(QFile::exists(path()));
}

// A CR LF pair, a lone CR and a lone LF are each one break: "\n\r" is two breaks and "A\r\r\nB" is
// two, while braces, NUL and high bytes pass untouched.
TEST_F(SendItemFileTest, EveryLineBreakIsLoadedAsCrLf)
{
    const struct
    {
        QByteArray stored, loaded;
    } cases[] = {
        {"AB\nCD", "AB\r\nCD"},
        {"AB\rCD", "AB\r\nCD"},
        {"AB\r\nCD\r\n", "AB\r\nCD\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"A\r\r\nB\n\n", "A\r\n\r\nB\r\n\r\n"},
        {"\r", "\r\n"},
        {QByteArray("{0d 0a}:H\0\xb0\xa1", 11), QByteArray("{0d 0a}:H\0\xb0\xa1", 11)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toHex(' ').toStdString());
        writeFile(c.stored);
        EXPECT_EQ(LoadSendItemFile(path()), c.loaded);
    }
}

TEST_F(SendItemFileTest, SaveReplacesTheWholeFileLeavingNoTemporaryFile)
{
    writeFile("a much longer text than the next one");
    SaveSendItemFile(path(), "ABC");
    EXPECT_EQ(fileBytes(), "ABC");
    // Listing hidden and system files too shows only the item, so no temporary copy is left
    // behind.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{u"SendItem01.txt"_s});
}

TEST_F(SendItemFileTest, FileThatCannotBeOpenedThrowsNamingTheFile)
{
    ASSERT_TRUE(QDir().mkdir(path())); // exists, but is no file to read
    try {
        LoadSendItemFile(path());
        ADD_FAILURE() << "no error";
    } catch (const TSendItemFileError &e) {
        EXPECT_TRUE(e.message().contains(path())) << e.what();
        // The message must run at least 20 characters past the path, so a reason is given beside
        // the name.
        EXPECT_GT(e.message().size(), path().size() + 20) << "no reason given: " << e.what();
    }
}

TEST_F(SendItemFileTest, UnreadableFileThrows)
{
    writeFile("secret");
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::WriteOwner));
    // A user who can read despite the mode bits, such as root, cannot exercise this case, so the
    // test is skipped.
    if (::access(QFile::encodeName(path()).constData(), R_OK) == 0)
        GTEST_SKIP() << "running with rights that override file permissions";
    EXPECT_THROW(LoadSendItemFile(path()), TSendItemFileError);
}

TEST_F(SendItemFileTest, FileThatCannotBeCreatedThrowsNamingTheFileAndReason)
{
    QFile plain(FDir.filePath(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The parent path is a plain file, so creating the item fails with the system's "Not a
    // directory" reason.
    const QString target = plain.fileName() + u"/SendItem11.txt"_s;
    try {
        SaveSendItemFile(target, "x");
        ADD_FAILURE() << "no error";
    } catch (const TSendItemFileError &e) {
        EXPECT_EQ(e.message(), u"Cannot create file \"%1\". Not a directory"_s.arg(target));
    }
}

TEST_F(SendItemFileTest, WriteProtectedItemStaysAsItIs)
{
    writeFile("keep");
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner));
    if (::access(QFile::encodeName(path()).constData(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that override file permissions";
    EXPECT_THROW(SaveSendItemFile(path(), "new"), TSendItemFileError);
    // A refused save leaves the old bytes in place.
    EXPECT_EQ(fileBytes(), "keep");
}

TEST_F(SendItemFileTest, ReadOnlyDirectoryThrows)
{
    const QString dir = FDir.filePath(u"ro"_s);
    ASSERT_TRUE(QDir().mkdir(dir));
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    const bool writable = ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
    if (!writable) {
        EXPECT_THROW(SaveSendItemFile(dir + u"/SendItem01.txt"_s, "x"), TSendItemFileError);
    }
    // Rights are restored before GTEST_SKIP, which returns from the test at once.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (writable)
        GTEST_SKIP() << "running with rights that override directory permissions";
}

// Should the code under test wait on a FIFO, this writer comes after `seconds` so the
// test fails instead of hanging.
class TLateFifoWriter
{
public:
    // The thread waits in 10 ms steps for up to the given seconds, leaving early once FDone is
    // set, then opens the path for writing without blocking and closes it, which releases a reader
    // stuck opening a FIFO; a failed open is ignored.
    TLateFifoWriter(const QString &fifo, int seconds)
        : FThread([this, name = QFile::encodeName(fifo), seconds] {
              for (int i = 0; i < seconds * 100 && !FDone; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          })
    {
    }
    ~TLateFifoWriter()
    {
        // Setting FDone first lets the thread end its wait early, so join does not hold the test
        // for the full delay.
        FDone = true;
        FThread.join();
    }

private:
    std::atomic<bool> FDone{false};
    // Declared after FDone, so FDone is initialised before the thread starts reading it.
    std::thread FThread;
};

TEST_F(SendItemFileTest, SpecialFilesAreRefusedAtOnceWithAClearReason)
{
    struct TCase
    {
        const char *name;
        std::function<bool(const QString &)> make;
    };
    const TCase cases[] = {
        {"Fifo",
         [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"LinkToFifo",
         [this](const QString &p) {
             const QString fifo = FDir.filePath(u"fifo"_s);
             return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0
                 && QFile::link(fifo, p);
         }},
        {"Directory", [](const QString &p) { return QDir().mkdir(p); }},
        {"Device", [](const QString &p) { return QFile::link(u"/dev/zero"_s, p); }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // &c - cases is the case index, giving SendItem10 to SendItem13.
        const QString item = FDir.filePath(u"SendItem1%1.txt"_s.arg(&c - cases));
        ASSERT_TRUE(c.make(item));
        // A blocked open would end only after the writer's 3 seconds, past the 2 second limit
        // checked below.
        TLateFifoWriter writer(item, 3);
        QElapsedTimer clock;
        clock.start();
        // Load is tried first, then save; each must throw naming the file and "not a regular
        // file".
        for (const bool save : {false, true}) {
            try {
                if (save)
                    SaveSendItemFile(item, "x");
                else
                    LoadSendItemFile(item);
                ADD_FAILURE() << (save ? "saved" : "loaded");
            } catch (const TSendItemFileError &e) {
                EXPECT_TRUE(e.message().contains(item)) << e.what();
                EXPECT_TRUE(e.message().contains(u"not a regular file"_s)) << e.what();
            }
        }
        EXPECT_LT(clock.elapsed(), 2000) << "waited on the file";
        // The failed save must not replace the special file with a regular one.
        EXPECT_FALSE(QFileInfo(item).isFile());
    }
}

// Bytes the code page cannot decode: a lone lead byte at the end, a lead byte with an
// invalid trail, bytes that lead nothing, a user-defined row. Each must come back as is.
TEST_F(SendItemFileTest, UndecodableBytesSurviveATextRoundTrip)
{
    const QByteArray cases[] = {
        QByteArray("abc\xB0", 4),          // lead byte cut off at the end
        QByteArray("\xB0\x20x", 3),        // lead byte, trail below the range
        QByteArray("\xB0\xFFx", 3),        // lead byte, trail 0xFF
        QByteArray("\x80", 1),             // leads nothing
        QByteArray("\xFF", 1),             // leads nothing
        QByteArray("\xC8", 1),             // lead alone
        QByteArray("\xC8\x41\xC9\xA1", 4), // outside the extension, user-defined row
        QByteArray("\xFE\xFE\xA1", 3),
        QByteArray("\x81\x41\xB0\xA1\x81", 5), // valid, valid, cut off
        QByteArray("x\r\n\xB0\r\n\xFF\xFF\xFF", 9),
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        writeFile(bytes);
        // Loading as text and saving that text unchanged must give back the same bytes.
        const QString text = LoadSendItemText(path());
        SaveSendItemText(path(), text);
        EXPECT_EQ(fileBytes().toHex(' '), bytes.toHex(' '));
    }
}

// An item written in one code page and read in the other: the text shown is flagged as not
// what was written, and saving it unchanged keeps the file's bytes.
TEST_F(SendItemFileTest, ItemWrittenInOneCodePageReadInTheOther)
{
    // The text mixes Korean with a braced notation and CR LF.
    const QString text = u"한글 {0d}\r\nOK"_s;
    const struct
    {
        TCodePage written;
        TCodePage read;
    } cases[] = {
        {TCodePage::Korean, TCodePage::Utf8},
        {TCodePage::Utf8, TCodePage::Korean},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.written));
        SaveSendItemText(path(), text, c.written);
        const QByteArray written = fileBytes();

        bool valid = false;
        // Read in the page it was written in, the text comes back whole and is flagged valid.
        EXPECT_EQ(LoadSendItemText(path(), c.written, &valid), text);
        EXPECT_TRUE(valid);

        const QString other = LoadSendItemText(path(), c.read, &valid);
        EXPECT_FALSE(valid);
        EXPECT_NE(other, text);
        // Saved again in the wrong page, the altered text still reproduces the file's bytes
        // exactly.
        SaveSendItemText(path(), other, c.read);
        EXPECT_EQ(fileBytes().toHex(' '), written.toHex(' '));
    }
    // Encoding to UTF-8 gives the standard three bytes per Korean syllable.
    EXPECT_EQ(QByteArray(ToCodePage(u"한글"_s, TCodePage::Utf8)).toHex(' '), "ed 95 9c ea b8 80");
}

TEST_F(SendItemFileTest, UndecodableUtf8BytesSurviveATextRoundTrip)
{
    const QByteArray cases[] = {
        QByteArray("abc\xED\x95", 5),      // sequence cut off at the end
        QByteArray("\xC7\xD1\xB1\xDB", 4), // CP949 text, partly valid UTF-8
        QByteArray("\xEF\x9C\x80", 3),     // a character of the raw-byte range
        QByteArray("x\r\n\xFF\r\n\xC0\xAF", 8),
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        writeFile(bytes);
        // The same round trip as above, with UTF-8 as the code page.
        const QString text = LoadSendItemText(path(), TCodePage::Utf8);
        SaveSendItemText(path(), text, TCodePage::Utf8);
        EXPECT_EQ(fileBytes().toHex(' '), bytes.toHex(' '));
    }
}

} // namespace
