/*
 * Covers the project info: where the program directory is chosen, the version text, the boot mode
 * read from the settings, URL opening, the home page and the installed README. It also covers the
 * single-instance guard, which is exercised by starting the probe program as a later start and
 * reading the line it prints. The fixture gives each test its own program and runtime directories,
 * so the lock is private to the test. UrlCatcher intercepts QDesktopServices, so no browser opens.
 * WaitFor spins the event loop so local socket traffic from the probe is delivered on this thread.
 */
#include "app/ProjectInc.h"

#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Receives what QDesktopServices would hand to the desktop for one URL scheme.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(const QString &scheme)
        : FScheme(scheme)
    {
        // The handler is looked up by method name, so catchUrl must be a slot; that is why the
        // class has Q_OBJECT and the moc output is included at the end.
        QDesktopServices::setUrlHandler(FScheme, this, "catchUrl");
    }
    // Unregistering keeps later tests from routing the scheme to a destroyed object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(FScheme); }

    QList<QUrl> urls;

public slots:
    void catchUrl(const QUrl &url) { urls.append(url); }

private:
    QString FScheme;
};

// Replaces an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : FName(name)
    {
        // The optional tells "was unset" apart from "was set to an empty value", so the destructor
        // can restore exactly the earlier state.
        if (qEnvironmentVariableIsSet(name))
            FPrevious = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (FPrevious)
            qputenv(FName, *FPrevious);
        else
            qunsetenv(FName);
    }

private:
    // Only the pointer is kept, so name must outlive the object; the string literals used here do.
    const char *FName;
    std::optional<QByteArray> FPrevious;
};

void WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on. The
    // file is closed, and so flushed, when the helper returns.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

template<class Predicate>
bool WaitFor(Predicate done, int ms = 5000)
{
    // Each turn processes events for up to 20 ms, then sleeps 5 ms. The predicate is checked once
    // more after the deadline, so a success at the last moment still counts. With an always-false
    // predicate and ms=300, it is a 300 ms pause that keeps the event loop running.
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// Every test gets its own program directory and its own runtime directory, so neither a
// running Tolvane of the user nor a parallel test run meets this one.
class ProjectIncTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so FRuntimeDir exists before its path goes into
    // XDG_RUNTIME_DIR. On destruction the variable is restored before the directory is removed.
    ProjectIncTest()
        : FRuntime("XDG_RUNTIME_DIR", QFile::encodeName(FRuntimeDir.path()))
    {
    }

    // Runs a second start; gives its output line, or the reason it did not finish.
    QString RunProbe(QProcess &probe, const QStringList &arguments = {})
    {
        probe.start(QStringLiteral(TOLVANE_INSTANCE_PROBE), arguments);
        if (!probe.waitForStarted(10000))
            return u"did not start: "_s + probe.errorString();
        // With --hold the probe does not exit until its standard input closes, so only its first
        // line is awaited.
        if (arguments.contains(u"--hold"_s)) {
            if (!probe.waitForReadyRead(10000))
                return u"no answer"_s;
            return QString::fromUtf8(probe.readLine()).trimmed();
        }
        if (!probe.waitForFinished(20000))
            return u"did not finish"_s;
        // A crash or a non-zero exit code is reported as "exit code N" instead of as output.
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return u"exit code %1"_s.arg(probe.exitCode());
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }

    TempHome FHome;
    QTemporaryDir FRuntimeDir;
    ScopedEnv FRuntime;
};

TEST_F(ProjectIncTest, ProgramDirAndSettingsFileFollowTolvaneHome)
{
    TkvPrjInfo info;
    EXPECT_EQ(info.ProgramDir, FHome.dir());
    // ProgramDir ends with '/', so file names are appended to it directly.
    EXPECT_TRUE(info.ProgramDir.endsWith(u'/'));
    EXPECT_EQ(info.IniFileName(), FHome.file(u"Tolvane.ini"_s));
}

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

    // A portable directory wins, and it is created even when its parent is missing.
    EXPECT_EQ(ChooseProgramDir(tmp.filePath(u"portable/new"_s), exeDir, config, userHome),
              tmp.filePath(u"portable/new/"_s));
    EXPECT_TRUE(QDir(tmp.filePath(u"portable/new"_s)).exists());
    EXPECT_EQ(ChooseProgramDir({}, exeDir, config, userHome), exeDir + u'/');
    // Nothing can be created under a plain file, so the executable's directory is passed over in
    // favour of config/Tolvane, which is created.
    EXPECT_EQ(ChooseProgramDir({}, notADir, config, userHome), config + u"/Tolvane/"_s);
    EXPECT_TRUE(QDir(config + u"/Tolvane"_s).exists());
    // An empty or relative config directory falls back to home/.config/Tolvane.
    EXPECT_EQ(ChooseProgramDir({}, notADir, {}, userHome), userHome + u"/.config/Tolvane/"_s);
    EXPECT_EQ(ChooseProgramDir({}, notADir, u"relative/config"_s, userHome),
              userHome + u"/.config/Tolvane/"_s);
    EXPECT_TRUE(QDir(userHome + u"/.config/Tolvane"_s).exists());
}

TEST(VersionText, ShowsMajorMinorAndReleaseButNotTheBuild)
{
    EXPECT_EQ(FormatVersionText(1, 0, 4, 44), u"1.0 release 4"_s);
    EXPECT_EQ(FormatVersionText(12, 3, 0, 0), u"12.3 release 0"_s);
    // The build number is left out; all -1 gives an empty text.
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
    // With no settings file the boot mode is 0, and reading it creates no file.
    EXPECT_EQ(info.ReadBootMode(), 0);
    EXPECT_FALSE(QFile::exists(info.IniFileName()));
    WriteText(info.IniFileName(), "[PROGRAM]\nBootMode=3\n");
    EXPECT_EQ(info.ReadBootMode(), 3);
    // Lower-case section and key still match, and "$1" reads as 1.
    WriteText(info.IniFileName(), "[program]\nbootmode=$1\n");
    EXPECT_EQ(info.ReadBootMode(), 1);
}

TEST_F(ProjectIncTest, OpenUrlHandsNonEmptyTextToTheDesktop)
{
    UrlCatcher catcher(u"tolvanetest"_s);
    TkvPrjInfo info;
    // Empty text is not handed on and gives 0; a non-empty URL gives a positive result.
    EXPECT_EQ(info.OpenUrl({}), 0);
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_GT(info.OpenUrl(u"tolvanetest://example/page"_s), 0);
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(u"tolvanetest://example/page"_s)});
}

TEST_F(ProjectIncTest, HomePageComesFromTheSettingsAndIsNeverWritten)
{
    UrlCatcher catcher(u"tolvanetest"_s);
    TkvPrjInfo info;
    // With no HomePage setting, the home page is the installed README beside the running
    // executable; reading it writes no settings file.
    EXPECT_EQ(info.HomePage(), InstalledReadme(QCoreApplication::applicationDirPath()));
    EXPECT_FALSE(QFile::exists(info.IniFileName()));

    WriteText(info.IniFileName(), "[PROGRAM]\nHomePage=tolvanetest://maker/home\n");
    EXPECT_GT(info.GoHomePage(), 0);
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(u"tolvanetest://maker/home"_s)});
}

TEST(InstalledReadme, FoundBesideTheProgramsBinFolder)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(u"bin"_s));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(u"share/doc/tolvane"_s));
    const QString bin = prefix.path() + u"/bin"_s;
    const QString readme = prefix.path() + u"/share/doc/tolvane/README.md"_s;
    const QString system = u"/usr/share/doc/tolvane/README.md"_s;
    const QString fallback = QFile::exists(system) ? system : QString();
    // The README is looked for under share/doc/tolvane next to the given bin folder. When it is
    // absent there, the system copy is used if this machine has one, otherwise the result is
    // empty.
    EXPECT_EQ(InstalledReadme(bin), fallback);
    WriteText(readme, "# Tolvane\n");
    EXPECT_EQ(InstalledReadme(bin), readme);
}

TEST_F(ProjectIncTest, SecondStartIsRefusedAndTheFirstIsActivated)
{
    int activations = 0;
    {
        TkvPrjInfo info;
        PrjInfo = &info;
        ASSERT_TRUE(info.CheckInstance());
        EXPECT_FALSE(info.StartHidden());
        info.SetActivateHandler([&] { ++activations; });

        QProcess second;
        EXPECT_EQ(RunProbe(second), u"refused"_s);
        // Each refused start activates the first instance once.
        EXPECT_TRUE(WaitFor([&] { return activations == 1; }));

        QProcess third;
        EXPECT_EQ(RunProbe(third), u"refused"_s);
        EXPECT_TRUE(WaitFor([&] { return activations == 2; }));
        PrjInfo = nullptr;
    }
    // The instance is gone: the next start is a first one.
    QProcess later;
    EXPECT_EQ(RunProbe(later), u"first"_s);
}

TEST_F(ProjectIncTest, LaterStartHandsItsRequestOverBeforeTheActivation)
{
    TkvPrjInfo info;
    PrjInfo = &info;
    ASSERT_TRUE(info.CheckInstance());
    QStringList events;
    // One request arrives before any handler is set: it waits, then comes first.
    QProcess early;
    EXPECT_EQ(RunProbe(early, {u"--request"_s, u"--port=A=/dev/early"_s}), u"refused"_s);
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    // The early request was kept while no handler was set. Setting both handlers delivers it, with
    // the newline the probe appends, and then its activation.
    info.SetRequestHandler([&](const QByteArray &request) {
        events.append(u"request "_s + QString::fromUtf8(request));
    });
    info.SetActivateHandler([&] { events.append(u"activate"_s); });
    EXPECT_TRUE(WaitFor([&] { return events.size() == 2; }));

    // A long request (a deep by-id path) is no stranger's noise.
    const QString longPath = u"--port=B=/dev/serial/by-id/"_s + QString(300, u'x');
    QProcess later;
    EXPECT_EQ(RunProbe(later, {u"--request"_s, longPath}), u"refused"_s);
    // The 300-character request arrives whole, and still before its activation.
    EXPECT_TRUE(WaitFor([&] { return events.size() == 4; }));
    EXPECT_EQ(events,
              (QStringList{u"request --port=A=/dev/early\n"_s, u"activate"_s,
                           u"request "_s + longPath + u'\n', u"activate"_s}));
    // A plain later start hands nothing over.
    QProcess plain;
    EXPECT_EQ(RunProbe(plain), u"refused"_s);
    EXPECT_TRUE(WaitFor([&] { return events.size() == 5; }));
    EXPECT_EQ(events.last(), u"activate"_s);
    PrjInfo = nullptr;
}

TEST_F(ProjectIncTest, BootModeThreeStartsHiddenAndStillRefusesASecondStart)
{
    // BootMode=3 makes the instance start hidden; the guard is taken all the same.
    WriteText(FHome.file(u"Tolvane.ini"_s), "[PROGRAM]\nBootMode=3\n");
    TkvPrjInfo info;
    ASSERT_TRUE(info.CheckInstance());
    EXPECT_TRUE(info.StartHidden());
    QProcess second;
    EXPECT_EQ(RunProbe(second), u"refused"_s);
}

TEST_F(ProjectIncTest, ActivationBeforeAHandlerRunsItWhenItIsSet)
{
    TkvPrjInfo info;
    ASSERT_TRUE(info.CheckInstance());
    QProcess second;
    EXPECT_EQ(RunProbe(second), u"refused"_s);
    // Let the request arrive with no handler there yet.
    WaitFor([] { return false; }, 300);
    int activations = 0;
    info.SetActivateHandler([&] { ++activations; });
    // The activation that arrived with no handler runs at once inside SetActivateHandler; no
    // waiting is needed.
    EXPECT_EQ(activations, 1);
}

TEST_F(ProjectIncTest, InstanceThatDiedLeavesNoLockBehind)
{
    QProcess crashed;
    // --hold keeps the probe holding the instance until it is killed.
    ASSERT_EQ(RunProbe(crashed, {u"--hold"_s}), u"first"_s);
    crashed.kill(); // no clean-up: its lock file and socket stay behind
    ASSERT_TRUE(crashed.waitForFinished(10000));

    TkvPrjInfo info;
    // The lock left by the killed probe does not block a new instance, which then serves later
    // starts as usual.
    EXPECT_TRUE(info.CheckInstance());
    int activations = 0;
    info.SetActivateHandler([&] { ++activations; });
    QProcess second;
    EXPECT_EQ(RunProbe(second), u"refused"_s);
    EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
}

} // namespace

#include "ProjectIncTest.moc"
