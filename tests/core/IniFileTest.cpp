/*
 * Exercises TIniFile against real files in a temporary directory: each test writes raw bytes,
 * builds a TIniFile on the path, reads or writes through it, then compares the file's bytes
 * exactly. Reads look at the file anew on each call and never create it, while a write rewrites
 * the whole file, keeping its comments, order and key spelling. A write throws TIniError when the
 * target cannot be written, read or understood. Special files such as a FIFO, a symlink, a
 * directory or a write-protected file are set up by hand with POSIX calls.
 */
#include "core/IniFile.h"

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
#include <climits>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    // Each test gets its own QTemporaryDir, so the file starts absent and goes away with the
    // directory.
    QString path() const { return FDir.filePath(u"Tolvane.ini"_s); }

    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // As std::string so that a failure shows the text.
    std::string fileBytes() const
    {
        QFile file(path());
        // A missing or unreadable file yields an empty string, which the equality checks then show
        // as a mismatch.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir FDir;
};

struct IntegerCase
{
    const char *text;
    int expected; // -7 where the default is expected
};

// Hexadecimal forms (0x, 0X, $) are taken as 32-bit patterns, so $FFFFFFFF gives -1 and 0x80000000
// gives INT_MIN, while a decimal value must fit int, so 2147483648 falls back to -7. Surrounding
// spaces are ignored, but a stray or missing digit, a fraction or more than 32 bits gives the
// default.
const IntegerCase integerCases[] = {
    {"9600", 9600},
    {"0x2580", 9600},
    {"0X2580", 9600},
    {"$2580", 9600},
    {"$ff", 255},
    {"-1", -1},
    {"+15", 15},
    {"-$10", -16},
    {"$FFFFFFFF", -1},
    {"0x80000000", INT_MIN},
    {"2147483647", INT_MAX},
    {"-2147483648", INT_MIN},
    {"   42   ", 42},
    {"2147483648", -7},
    {"-2147483649", -7},
    {"$100000000", -7},
    {"99999999999999999999999", -7},
    {"", -7},
    {"abc", -7},
    {"12abc", -7},
    {"1 2", -7},
    {"0x", -7},
    {"$", -7},
    {"-", -7},
    {"0x2G", -7},
    {"12.5", -7},
};

TEST_F(IniFileTest, ReadsDecimalAndHexadecimalAndFallsBackToDefault)
{
    for (const IntegerCase &c : integerCases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the file and builds a fresh TIniFile, so nothing parsed carries
        // over between cases.
        writeFile(QByteArray("[comport0]\nBaud rate=") + c.text + "\n");
        EXPECT_EQ(TIniFile(path()).ReadInteger(u"comport0"_s, u"Baud rate"_s, -7), c.expected);
    }
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesDefault)
{
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"Baud rate"_s, 115200), 115200);
    EXPECT_EQ(ini.ReadString(u"PROGRAM"_s, u"HomePage"_s, u"x"_s), u"x"_s);
    EXPECT_TRUE(ini.ReadSectionKeys(u"ports"_s).isEmpty());
    EXPECT_FALSE(QFile::exists(path())) << "reading must not create the file";

    // The TIniFile built before the file existed is reused here, so it must look for the file
    // again on each read.
    writeFile("[comport0]\nPort num=4\n");
    EXPECT_EQ(ini.ReadInteger(u"comport1"_s, u"Port num"_s, 0), 0);
    EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"Baud rate"_s, 8), 8);
}

TEST_F(IniFileTest, EveryCallSeesTheFileAsItIsNow)
{
    const TIniFile ini(path());
    writeFile("[PROGRAM]\nBootMode=3\n");
    EXPECT_EQ(ini.ReadInteger(u"PROGRAM"_s, u"BootMode"_s, 0), 3);
    writeFile("[PROGRAM]\nBootMode=1\n");
    EXPECT_EQ(ini.ReadInteger(u"PROGRAM"_s, u"BootMode"_s, 0), 1);
}

TEST_F(IniFileTest, FirstWritesCreateSectionsAndKeysInWritingOrder)
{
    TIniFile ini(path());
    for (const char *section : {"comport0", "comport1"}) {
        ini.WriteInteger(QLatin1String(section), u"Port num"_s, 0);
        ini.WriteInteger(QLatin1String(section), u"Baud rate"_s, 115200);
        ini.WriteInteger(QLatin1String(section), u"Stop bits"_s, 1);
    }
    // Rewriting an existing key changes its value in place, and the key keeps its first position
    // in the section.
    ini.WriteInteger(u"comport0"_s, u"Baud rate"_s, -9600);
    // Sections are set apart by one blank line, and each key is written as name=value with no
    // spaces.
    EXPECT_EQ(fileBytes(),
              "[comport0]\nPort num=0\nBaud rate=-9600\nStop bits=1\n"
              "\n"
              "[comport1]\nPort num=0\nBaud rate=115200\nStop bits=1\n");
    EXPECT_EQ(ini.ReadSectionKeys(u"COMPORT1"_s),
              (QStringList{u"Port num"_s, u"Baud rate"_s, u"Stop bits"_s}));
}

TEST_F(IniFileTest, WriteKeepsOrderCommentsAndSpellingOfTheFile)
{
    writeFile("; Tolvane settings\n"
              "\n"
              "[ports]\n"
              "COM7=/dev/ttyUSB0\n"
              "\n"
              "; Monitor A\n"
              "[ComPort0]\n"
              "Port Num=3\n"
              "; as the user typed it\n"
              "Baud rate = 0x2580\n"
              "Parity=0\n"
              "\n"
              "; the end\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"port num"_s, 0), 3);
    EXPECT_EQ(ini.ReadInteger(u"COMPORT0"_s, u"BAUD RATE"_s, 0), 9600);

    // Lookup ignores case, but the file keeps its own spelling of section and key, and the value
    // is rewritten in decimal without spaces around '='. A new key goes after the section's last
    // key, ahead of the blank line and comments that follow it.
    ini.WriteInteger(u"comport0"_s, u"baud rate"_s, 19200);
    ini.WriteInteger(u"comport0"_s, u"Stop bits"_s, 2);
    ini.WriteString(u"PORTS"_s, u"com8"_s, u"/dev/ttyACM0"_s);

    EXPECT_EQ(fileBytes(),
              "; Tolvane settings\n"
              "\n"
              "[ports]\n"
              "COM7=/dev/ttyUSB0\n"
              "com8=/dev/ttyACM0\n"
              "\n"
              "; Monitor A\n"
              "[ComPort0]\n"
              "Port Num=3\n"
              "\n"
              "; as the user typed it\n"
              "Baud rate=19200\n"
              "Parity=0\n"
              "Stop bits=2\n"
              "\n"
              "; the end\n");
    EXPECT_EQ(ini.ReadSectionKeys(u"comport0"_s),
              (QStringList{u"Port Num"_s, u"Baud rate"_s, u"Parity"_s, u"Stop bits"_s}));
}

TEST_F(IniFileTest, FileOfCommentsOnlyKeepsThem)
{
    // The new section lands between the two comment blocks, set off by a blank line on each side.
    writeFile("; first\n; block\n\n; second block\n");
    TIniFile(path()).WriteInteger(u"PROGRAM"_s, u"BootMode"_s, 3);
    EXPECT_EQ(fileBytes(), "; first\n; block\n\n[PROGRAM]\nBootMode=3\n\n; second block\n");
}

TEST_F(IniFileTest, ReadsAByteOrderMarkAndWritesNone)
{
    // A byte order mark and CRLF line ends are accepted on reading; the rewrite has no mark and
    // uses LF only.
    writeFile("\xEF\xBB\xBF[PROGRAM]\r\nHomePage=http://example.org\r\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString(u"program"_s, u"homepage"_s, {}), u"http://example.org"_s);
    ini.WriteInteger(u"PROGRAM"_s, u"BootMode"_s, 0);
    EXPECT_EQ(fileBytes(), "[PROGRAM]\nHomePage=http://example.org\nBootMode=0\n");
}

TEST_F(IniFileTest, WriteReplacesTheFileLeavingNoTemporaryFile)
{
    writeFile("[comport0]\nPort num=1\n");
    TIniFile ini(path());
    ini.WriteInteger(u"comport0"_s, u"Port num"_s, 2);
    // Hidden and system entries are listed too, so a leftover temporary file starting with a dot
    // would also show up.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{u"Tolvane.ini"_s});
    EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"Port num"_s, 0), 2);
}

TEST_F(IniFileTest, FailedWriteThrowsNamingTheFile)
{
    // A directory that cannot take a file: read-only, or (as root, who may write anywhere)
    // a "directory" that is a regular file.
    QString dir = FDir.filePath(u"readonly"_s);
    ASSERT_TRUE(QDir().mkdir(dir));
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    // A user whose rights override permissions can still write to the read-only directory; in that
    // case a regular file takes the directory's place, since nothing can be created under a file.
    if (::access(QFile::encodeName(dir).constData(), W_OK) == 0) {
        dir = FDir.filePath(u"plain"_s);
        QFile plain(dir);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString target = dir + u"/Tolvane.ini"_s;
    TIniFile ini(target);
    try {
        ini.WriteInteger(u"comport0"_s, u"Port num"_s, 0);
        ADD_FAILURE() << "no error";
    } catch (const TIniError &e) {
        // The message names the full target path, and what() returns the same text in UTF-8.
        EXPECT_EQ(e.message(), u"Unable to write to "_s + target);
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
    }
    // Write permission is restored so QTemporaryDir can delete the directory afterwards.
    QFile::setPermissions(FDir.filePath(u"readonly"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(IniFileTest, FileThatCannotBeReadIsNeverOverwritten)
{
    // A directory in the file's place: it exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkdir(path()));
    ASSERT_TRUE(QDir().mkdir(path() + u"/keep"_s));
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"Port num"_s, 5), 5);
    // Reading falls back to the default, and the write throws rather than putting a file where the
    // directory is; the subdirectory shows the directory was left alone.
    EXPECT_THROW(ini.WriteInteger(u"comport0"_s, u"Port num"_s, 0), TIniError);
    EXPECT_TRUE(QDir(path() + u"/keep"_s).exists());
}

TEST_F(IniFileTest, FileTheReaderCannotUnderstandIsKeptAsBakBeforeTheFirstRewrite)
{
    // Bytes i*37 mod 256 for i from 1 to 255, with any zero turned into 1, give binary data
    // without a NUL, unlike the first case.
    QByteArray binary;
    for (int i = 1; i < 256; ++i)
        binary += char(i * 37 % 256 ? i * 37 % 256 : 1);
    struct TCase
    {
        const char *name;
        QByteArray text;
    };
    const TCase cases[] = {
        // The parser stops at the NUL: a plain rewrite would drop everything behind it.
        {"NulByte", QByteArray("[comport0]\nPort num=1\n\0[comport1]\nPort num=2\n", 40)},
        {"BinaryWithoutNul", binary},
        {"PngHeader", QByteArray("\x89PNG\r\n\x1a\n\x01\x02\x03", 11)},
        {"ProseNotSettings", "Dear diary,\ntoday I wrote no settings.\n"},
        {"SectionWithoutClosingBracket", "[comport0\nPort num=1\n"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The .bak from the previous case is removed, so the copy checked below can only come from
        // this case's write.
        QFile::remove(path() + u".bak"_s);
        writeFile(c.text);
        TIniFile ini(path());
        try {
            // The write still takes effect (the read below gives 3), and the exception afterwards
            // names the .bak copy.
            ini.WriteInteger(u"comport0"_s, u"Port num"_s, 3);
            ADD_FAILURE() << "the kept copy was not mentioned";
        } catch (const TIniError &e) {
            EXPECT_TRUE(e.message().contains(path() + u".bak"_s)) << e.what();
        }
        QFile kept(path() + u".bak"_s);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The bytes are compared as hex so that NULs and control bytes stay readable in a failure
        // message.
        EXPECT_EQ(kept.readAll().toHex(' '), c.text.toHex(' '));
        EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"Port num"_s, 0), 3);
        // Said once: the new file is understood, further writes are quiet.
        EXPECT_NO_THROW(ini.WriteInteger(u"comport0"_s, u"Baud rate"_s, 9600));
    }
}

TEST_F(IniFileTest, ReadableFilesAreRewrittenWithoutCopyOrMessage)
{
    // A BOM, CRLF, both ';' and '#' comments, a tab before a key, spaces around '=' and an empty
    // value all count as understood, so the write makes no .bak and throws nothing.
    writeFile("\xEF\xBB\xBF; comment\r\n# other\r\n\r\n[comport0]\r\n\tPort num = 1\r\nx=\r\n");
    EXPECT_NO_THROW(TIniFile(path()).WriteInteger(u"comport0"_s, u"Port num"_s, 2));
    EXPECT_FALSE(QFile::exists(path() + u".bak"_s));
}

// Opening a FIFO for reading waits for a writer; should the code under test do that,
// this writer comes after `seconds` so the test fails instead of hanging.
class TLateFifoWriter
{
public:
    TLateFifoWriter(const QString &fifo, int seconds)
        : FThread([this, name = QFile::encodeName(fifo), seconds] {
              // Sleeps in 10 ms steps for up to `seconds` seconds, stopping early once the
              // destructor sets FDone.
              for (int i = 0; i < seconds * 100 && !FDone; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              // With O_NONBLOCK this open fails at once when no reader has the FIFO open, and
              // succeeds when one is waiting, so it releases a blocked reader without blocking
              // itself.
              const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          })
    {
    }
    ~TLateFifoWriter()
    {
        FDone = true;
        FThread.join();
    }

private:
    std::atomic<bool> FDone{false};
    std::thread FThread;
};

TEST_F(IniFileTest, FifoAsSettingsFileIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    // The writer starts before any TIniFile call, so an open that blocked would end only after 3
    // seconds and break the 2000 ms bound below.
    TLateFifoWriter writer(path(), 3);
    QElapsedTimer clock;
    clock.start();
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"Port num"_s, 5), 5);
    EXPECT_TRUE(ini.ReadSectionKeys(u"comport0"_s).isEmpty());
    try {
        ini.WriteInteger(u"comport0"_s, u"Port num"_s, 1);
        ADD_FAILURE() << "no error";
    } catch (const TIniError &e) {
        EXPECT_TRUE(e.message().contains(u"not a regular file"_s)) << e.what();
    }
    EXPECT_LT(clock.elapsed(), 2000) << "waited on the FIFO";
    struct stat info
    {};
    // lstat looks at the path itself: the FIFO must still be there, not replaced by a regular
    // file.
    ASSERT_EQ(::lstat(QFile::encodeName(path()).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(IniFileTest, LinkIsFollowedAndStaysALink)
{
    // Dotfile managers keep the real file elsewhere and link to it.
    const QString real = FDir.filePath(u"real.ini"_s);
    {
        QFile file(real);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[comport0]\nPort num=1\n");
    }
    ASSERT_TRUE(QFile::link(real, path()));
    TIniFile(path()).WriteInteger(u"comport0"_s, u"Port num"_s, 4);
    // The write went through the link to its target, and the link itself was not replaced by a
    // file.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(TIniFile(real).ReadInteger(u"comport0"_s, u"Port num"_s, 0), 4);
}

TEST_F(IniFileTest, WriteProtectedFileStaysAsItIs)
{
    writeFile("[comport0]\nPort num=1\n");
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner));
    // A user whose rights override the permissions could write anyway, so the test is skipped
    // then.
    if (::access(QFile::encodeName(path()).constData(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that override file permissions";
    TIniFile ini(path());
    EXPECT_THROW(ini.WriteInteger(u"comport0"_s, u"Port num"_s, 2), TIniError);
    EXPECT_EQ(ini.ReadInteger(u"comport0"_s, u"Port num"_s, 0), 1);
}

TEST_F(IniFileTest, RefusesNamesAndValuesThatWouldBreakTheFile)
{
    writeFile("[comport0]\nPort num=1\n");
    const std::string before = fileBytes();
    TIniFile ini(path());
    const struct
    {
        QString section, key, value;
    } cases[] = {
        {u"comport0"_s, u"Port num"_s, u"1\n[evil]\nx=1"_s},
        {u"comport0"_s, u"a=b"_s, u"1"_s},
        {u"comport0"_s, u"a\rb"_s, u"1"_s},
        {u"comport0"_s, u"[x"_s, u"1"_s},
        {u"comport0"_s, u";x"_s, u"1"_s},
        {u"comport0"_s, u" Port num"_s, u"1"_s},
        {u"comport0"_s, QString(), u"1"_s},
        {u"a]b"_s, u"k"_s, u"1"_s},
        {QString(), u"k"_s, u"1"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section.toStdString() + "/" + c.key.toStdString());
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), TIniError);
    }
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(IniFileTest, StringsRoundTrip)
{
    TIniFile ini(path());
    ini.WriteString(u"PROGRAM"_s, u"HomePage"_s, u"https://example.org/a b?c=d"_s);
    // An empty value is read back as empty rather than as the default, so a key that is present
    // but empty differs from a missing one.
    ini.WriteString(u"ports"_s, u"COM1"_s, QString());
    EXPECT_EQ(ini.ReadString(u"PROGRAM"_s, u"HomePage"_s, {}), u"https://example.org/a b?c=d"_s);
    EXPECT_EQ(ini.ReadString(u"ports"_s, u"COM1"_s, u"default"_s), QString());
}

} // namespace
