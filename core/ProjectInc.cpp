/*
 * Decides where the program keeps its files and serves the texts derived from that place. The
 * TkvPrjInfo constructor fixes ProgramDir once through ChooseProgramDir, from TOLVANE_HOME, the
 * executable's directory, XDG_CONFIG_HOME and the home directory. IniFileName builds on
 * ProgramDir, and ReadBootMode and HomePage open that settings file anew at every call. The
 * version text comes from compile-time macros, and PrjInfo starts null.
 */
#include "core/ProjectInc.h"

#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

using namespace Qt::StringLiterals;

TkvPrjInfo *PrjInfo = nullptr;

namespace {

const QString ProgramSection = u"PROGRAM"_s;

QString WithSeparator(const QString &dir)
{
    const QString clean = QDir::cleanPath(dir);
    // cleanPath drops a trailing slash except on the root, so "/opt/t/" and "/opt/t" both give
    // "/opt/t/", and "/" stays "/".
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

bool IsWritableDir(const QString &dir)
{
    return !dir.isEmpty() && QFileInfo(dir).isDir()
        && ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
}

QString ExecutableDir()
{
    // Without an application object applicationDirPath cannot be asked, so the directory of the
    // resolved /proc/self/exe link is used instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(u"/proc/self/exe"_s).canonicalPath();
}

} // namespace

QString InstalledReadme(const QString &exeDir)
{
    const QStringList candidates = {exeDir + u"/../share/doc/tolvane/README.md"_s,
                                    u"/usr/share/doc/tolvane/README.md"_s};
    for (const QString &file : candidates) {
        if (QFileInfo(file).isFile())
            return QFileInfo(file).absoluteFilePath();
    }
    return {};
}

QString FormatVersionText(int major, int minor, int release, int build)
{
    // The build part is only checked, never shown: 1, 2, 3, 4 gives "1.2 release 3".
    if (major < 0 || minor < 0 || release < 0 || build < 0)
        return {};
    return u"%1.%2 release %3"_s.arg(major).arg(minor).arg(release);
}

QString ChooseProgramDir(const QString &tolvaneHome, const QString &exeDir,
                         const QString &configHome, const QString &userHome)
{
    if (!tolvaneHome.isEmpty()) {
        const QString dir = QDir(tolvaneHome).absolutePath();
        QDir().mkpath(dir);
        return WithSeparator(dir);
    }
    // A directory the user cannot write, such as a system bin directory, falls through to the
    // configuration directory.
    if (IsWritableDir(exeDir))
        return WithSeparator(exeDir);
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
        ? configHome
        : userHome + u"/.config"_s;
    // With configHome empty and userHome "/home/u" this is "/home/u/.config/Tolvane", returned as
    // "/home/u/.config/Tolvane/".
    const QString dir = base + u"/Tolvane"_s;
    QDir().mkpath(dir);
    return WithSeparator(dir);
}

TkvPrjInfo::TkvPrjInfo()
    : ProgramDir(ChooseProgramDir(qEnvironmentVariable("TOLVANE_HOME"), ExecutableDir(),
                                  qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath()))
{
}

QString TkvPrjInfo::IniFileName() const
{
    return ProgramDir + u"Tolvane.ini"_s;
}

QString TkvPrjInfo::VersionText() const
{
#if defined(TOLVANE_VERSION_MAJOR) && defined(TOLVANE_VERSION_MINOR) \
    && defined(TOLVANE_VERSION_PATCH) && defined(TOLVANE_VERSION_TWEAK)
    // "+ 0" makes a part that CMake left empty a 0.
    return FormatVersionText(TOLVANE_VERSION_MAJOR + 0, TOLVANE_VERSION_MINOR + 0,
                             TOLVANE_VERSION_PATCH + 0, TOLVANE_VERSION_TWEAK + 0);
#else
    return {};
#endif
}

QString TkvPrjInfo::TitleText() const
{
    return u"Tolvane "_s + VersionText();
}

int TkvPrjInfo::ReadBootMode() const
{
    return TIniFile(IniFileName()).ReadInteger(ProgramSection, u"BootMode"_s, 0);
}

QString TkvPrjInfo::HomePage() const
{
    return TIniFile(IniFileName())
        .ReadString(ProgramSection, u"HomePage"_s, InstalledReadme(ExecutableDir()));
}
