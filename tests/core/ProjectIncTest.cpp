/*
 * Checks the project information: the choice of program directory, the version and title texts,
 * and the boot mode and home page read from the settings file. Tests on the fixture get a TempHome
 * whose directory the program directory must equal, so settings files written here stay inside it.
 */
#include "core/ProjectInc.h"

#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// An ASSERT in this void helper ends only the helper; the calling test carries on.
void WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Every test gets its own program directory.
class ProjectIncTest : public ::testing::Test
{
protected:
    TempHome FHome;
};

TEST_F(ProjectIncTest, ProgramDirAndSettingsFileFollowTolvaneHome)
{
    TkvPrjInfo info;
    EXPECT_EQ(info.ProgramDir, FHome.dir());
    EXPECT_TRUE(info.ProgramDir.endsWith(u'/'));
    EXPECT_EQ(info.IniFileName(), FHome.file(u"Tolvane.ini"_s));
}

// The order of preference is a given portable path, created if missing, then a writable exe
// directory, then an absolute config directory plus "/Tolvane", then userHome plus
// "/.config/Tolvane"; each result ends with a slash.
TEST(ChooseProgramDir, TakesTheFirstUsablePlace)
{
    QTemporaryDir tmp;
    const QString plainFile = tmp.filePath(u"plain"_s);
    WriteText(plainFile, "x");
    const QString notADir = plainFile + u"/bin"_s; // never writable, not even for root
    const QString exeDir = tmp.filePath(u"bin"_s);
    ASSERT_TRUE(QDir().mkdir(exeDir));
    const QString userHome = tmp.filePath(u"home"_s);
    const QString config = tmp.filePath(u"config"_s);

    EXPECT_EQ(ChooseProgramDir(tmp.filePath(u"portable/new"_s), exeDir, config, userHome),
              tmp.filePath(u"portable/new/"_s));
    EXPECT_TRUE(QDir(tmp.filePath(u"portable/new"_s)).exists());
    EXPECT_EQ(ChooseProgramDir({}, exeDir, config, userHome), exeDir + u'/');
    EXPECT_EQ(ChooseProgramDir({}, notADir, config, userHome), config + u"/Tolvane/"_s);
    EXPECT_TRUE(QDir(config + u"/Tolvane"_s).exists());
    // An empty or relative config directory is passed over for the home-based one, which is then
    // created.
    EXPECT_EQ(ChooseProgramDir({}, notADir, {}, userHome), userHome + u"/.config/Tolvane/"_s);
    EXPECT_EQ(ChooseProgramDir({}, notADir, u"relative/config"_s, userHome),
              userHome + u"/.config/Tolvane/"_s);
    EXPECT_TRUE(QDir(userHome + u"/.config/Tolvane"_s).exists());
}

TEST(VersionText, ShowsMajorMinorAndReleaseButNotTheBuild)
{
    // The fourth number, the build, never shows; all -1 gives an empty text.
    EXPECT_EQ(FormatVersionText(1, 0, 4, 44), u"1.0 release 4"_s);
    EXPECT_EQ(FormatVersionText(12, 3, 0, 0), u"12.3 release 0"_s);
    EXPECT_EQ(FormatVersionText(-1, -1, -1, -1), QString());
}

TEST_F(ProjectIncTest, TitleCarriesTheCompiledVersion)
{
    TkvPrjInfo info;
    EXPECT_EQ(info.VersionText(), u"1.0 release 4"_s);
    EXPECT_EQ(info.TitleText(), u"Tolvane 1.0 release 4"_s);
}

TEST_F(ProjectIncTest, BootModeIsReadAnewEachTime)
{
    TkvPrjInfo info;
    // With no settings file the boot mode is 0, and reading does not create the file.
    EXPECT_EQ(info.ReadBootMode(), 0);
    EXPECT_FALSE(QFile::exists(info.IniFileName()));
    WriteText(info.IniFileName(), "[PROGRAM]\nBootMode=3\n");
    EXPECT_EQ(info.ReadBootMode(), 3);
    // Section and key match whatever their case, and a value written as "$1" reads as 1.
    WriteText(info.IniFileName(), "[program]\nbootmode=$1\n");
    EXPECT_EQ(info.ReadBootMode(), 1);
}

TEST_F(ProjectIncTest, HomePageComesFromTheSettingsAndIsNeverWritten)
{
    TkvPrjInfo info;
    // Without a HomePage entry the page is the readme found from the application directory.
    EXPECT_EQ(info.HomePage(), InstalledReadme(QCoreApplication::applicationDirPath()));
    EXPECT_FALSE(QFile::exists(info.IniFileName()));

    WriteText(info.IniFileName(), "[PROGRAM]\nHomePage=tolvanetest://maker/home\n");
    EXPECT_EQ(info.HomePage(), u"tolvanetest://maker/home"_s);
}

TEST(InstalledReadme, FoundBesideTheProgramsBinFolder)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(u"bin"_s));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(u"share/doc/tolvane"_s));
    const QString bin = prefix.path() + u"/bin"_s;
    const QString readme = prefix.path() + u"/share/doc/tolvane/README.md"_s;
    const QString system = u"/usr/share/doc/tolvane/README.md"_s;
    // The system readme counts only when present on the machine running the test; otherwise the
    // expected result is empty.
    const QString fallback = QFile::exists(system) ? system : QString();
    EXPECT_EQ(InstalledReadme(bin), fallback);
    WriteText(readme, "# Tolvane\n");
    // Once the readme exists under share/doc/tolvane beside bin it wins over the system one.
    EXPECT_EQ(InstalledReadme(bin), readme);
}

} // namespace
