#pragma once

#include <QString>

// "%d.%d release %d" of a four-part version; the build number is not shown. Any negative
// part stands for a program built without version information and gives "".
QString FormatVersionText(int major, int minor, int release, int build);

// Where the program keeps its settings and send items, with a trailing separator:
// tolvaneHome when set (created if missing); else exeDir when it is a writable directory;
// else <configHome>/Tolvane/, configHome defaulting to <userHome>/.config (created).
QString ChooseProgramDir(const QString &tolvaneHome, const QString &exeDir,
                         const QString &configHome, const QString &userHome);

// The README installed with the program: <exeDir>/../share/doc/tolvane/README.md, else the
// system's copy under /usr/share/doc/tolvane; "" when neither exists.
QString InstalledReadme(const QString &exeDir);

// The program's one global service: program directory, settings file, version and title,
// and the home page's address.
class TkvPrjInfo
{
public:
    TkvPrjInfo();
    TkvPrjInfo(const TkvPrjInfo &) = delete;
    TkvPrjInfo &operator=(const TkvPrjInfo &) = delete;

    // From TOLVANE_HOME, the executable's directory or the user's configuration directory
    // (see ChooseProgramDir); ends with the separator.
    QString ProgramDir;

    QString IniFileName() const;
    QString VersionText() const;
    QString TitleText() const;
    // "BootMode" under "PROGRAM", default 0, read from the file at each call.
    int ReadBootMode() const;
    // "HomePage" under "PROGRAM"; the installed README (see InstalledReadme) when the file
    // names none.
    QString HomePage() const;
};

// The one global instance: set by the program entry (and by tests) to an object they own.
extern TkvPrjInfo *PrjInfo;
