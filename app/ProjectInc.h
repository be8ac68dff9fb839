#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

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
// the single-instance guard and the home page.
class TkvPrjInfo
{
public:
    // Sets the application's display name to TitleText when an application object exists.
    TkvPrjInfo();
    ~TkvPrjInfo();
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

    // True when this is the only running instance of the user. Call it after the
    // application object exists (without one, later starts are refused but cannot
    // reach this instance). A later start finds the instance's lock held, asks the running instance
    // to come to the front (the activation handler runs there) and gets false; it must then end
    // without showing anything. If the lock cannot be made at all, the program goes on as the first
    // instance. The first instance keeps the lock until destruction.
    // A refused start hands request (lines of text, say its command-line arguments) to the
    // running instance together with the activation; see SetRequestHandler.
    bool CheckInstance(const QByteArray &request = {});
    // Boot mode 3 seen by CheckInstance: the main window is created but not shown.
    bool StartHidden() const { return FStartHidden; }
    // Runs in the first instance, on its GUI thread, whenever a later start was refused.
    // A request that came before a handler was set runs it as soon as it is set.
    void SetActivateHandler(std::function<void()> handler);
    // Runs in the first instance with the request a later start handed over, before its
    // activation. Requests that came before a handler was set wait for it.
    void SetRequestHandler(std::function<void(const QByteArray &)> handler);

    // Opens a web address or file in the desktop's application for it. "" returns 0 and
    // starts nothing; otherwise 1 when the desktop accepted the request, 0 when not.
    int OpenUrl(const QString &s);
    // OpenUrl(HomePage()).
    int GoHomePage();
    // "HomePage" under "PROGRAM"; the installed README (see InstalledReadme) when the file
    // names none.
    QString HomePage() const;

private:
    void ListenForLaterStarts(const QString &socketPath);
    void Activate(const QByteArray &request);

    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QLocalServer> FServer;
    std::function<void()> FActivateHandler;
    std::function<void(const QByteArray &)> FRequestHandler;
    QList<QByteArray> FPendingRequests;
    bool FActivationPending = false;
    bool FStartHidden = false;
};

// The one global instance: set by the program entry (and by tests) to an object they own.
extern TkvPrjInfo *PrjInfo;
