#include "core/SendItemFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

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
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    QTemporaryDir FDir;
};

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
    EXPECT_EQ(fileBytes(), QByteArray::fromHex("4142 0d0a 4344"));
    EXPECT_EQ(LoadSendItemFile(path()), "AB\r\nCD");
}

TEST_F(SendItemFileTest, EmptyTextGivesAnEmptyFile)
{
    SaveSendItemFile(path(), {});
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFile(path()).size(), 0);
}

TEST_F(SendItemFileTest, MissingFileIsAnEmptyItem)
{
    EXPECT_EQ(LoadSendItemFile(path()), QByteArray());
    EXPECT_FALSE(QFile::exists(path()));
}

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
        EXPECT_GT(e.message().size(), path().size() + 20) << "no reason given: " << e.what();
    }
}

TEST_F(SendItemFileTest, UnreadableFileThrows)
{
    writeFile("secret");
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::WriteOwner));
    if (::access(QFile::encodeName(path()).constData(), R_OK) == 0)
        GTEST_SKIP() << "running with rights that override file permissions";
    EXPECT_THROW(LoadSendItemFile(path()), TSendItemFileError);
}

TEST_F(SendItemFileTest, FileThatCannotBeCreatedThrowsNamingTheFileAndReason)
{
    QFile plain(FDir.filePath(u"plain"_s));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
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
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (writable)
        GTEST_SKIP() << "running with rights that override directory permissions";
}

} // namespace
