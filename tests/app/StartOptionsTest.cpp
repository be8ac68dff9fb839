// The program's command line, run as the program itself: answers that need no window, devices
// opened at start, and requests handed to an instance that already runs.

#include "app/StartOptions.h"

#include "core/IniFile.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test has its own program directory, runtime directory (so the single-instance lock is
// its own) and working directory.
class StartOptions : public ::testing::Test
{
protected:
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TOLVANE_HOME"_s, home.dir());
        env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        return env;
    }

public:
    struct Result
    {
        int code = -1;
        QString out, err;
    };

protected:
    Result Run(const QStringList &arguments, const QProcessEnvironment &env)
    {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.start(QString::fromUtf8(TOLVANE_EXE), arguments);
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
            return {};
        }
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromLocal8Bit(program.readAllStandardOutput()),
                QString::fromLocal8Bit(program.readAllStandardError())};
    }

    // The first instance, up and listening for later starts.
    void StartFirst(QProcess &first)
    {
        first.setProcessEnvironment(Environment());
        first.setWorkingDirectory(work.path());
        first.start(QString::fromUtf8(TOLVANE_EXE), {});
        ASSERT_TRUE(first.waitForStarted());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QFile::exists(runtime.filePath(u"Tolvane"_s)); }, 20000));
    }

    static void Stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    int Setting(const QString &section, const QString &key) const
    {
        return TIniFile(home.file(u"Tolvane.ini"_s)).ReadInteger(section, key, -1);
    }

    // The COM number the program gave the device, from the [ports] section; 0 if none.
    int ComNumberOf(const QString &device) const
    {
        const TIniFile ini(home.file(u"Tolvane.ini"_s));
        const QStringList keys = ini.ReadSectionKeys(u"ports"_s);
        for (const QString &key : keys) {
            if (ini.ReadString(u"ports"_s, key, {}) == device)
                return QStringView(key).mid(3).toInt();
        }
        return 0;
    }

    TempHome home;
    QTemporaryDir runtime;
    QTemporaryDir work;
};

struct AnswerCase
{
    QStringList arguments;
    int code;
    const char16_t *out; // start of standard output
    const char16_t *err; // part of standard error
};

const AnswerCase AnswerCases[] = {
    {{u"--version"_s}, 0, u"Tolvane 1.0.4.44\n", u""},
    {{u"-v"_s}, 0, u"Tolvane 1.0.4.44\n", u""},
    {{u"--help"_s}, 0, u"Usage: tolvane [OPTION]...", u""},
    {{u"--port"_s, u"A=/dev/x,9600"_s, u"-h"_s}, 0, u"Usage: tolvane", u""},
    {{u"--frobnicate"_s}, 2, u"", u"tolvane: unknown option \"--frobnicate\"\nTry 'tolvane --help'"},
    {{u"--port"_s, u"C=/dev/ttyUSB0"_s}, 2, u"", u"A=DEVICE or B=DEVICE"},
    {{u"--port"_s, u"A=/dev/ttyUSB0,9600,9Q1"_s}, 2, u"", u"bad frame \"9Q1\""},
};

void CheckAnswer(const AnswerCase &c, const StartOptions::Result &result)
{
    const auto name = c.arguments.join(u' ').toStdString();
    const QString out = QString::fromUtf16(c.out);
    if (out.isEmpty())
        EXPECT_TRUE(result.out.isEmpty()) << name << result.out.toStdString();
    else
        EXPECT_TRUE(result.out.startsWith(out)) << name << result.out.toStdString();
    EXPECT_TRUE(result.err.contains(QString::fromUtf16(c.err))) << name << result.err.toStdString();
}

TEST_F(StartOptions, HelpVersionAndBadOptionsAnswerWithoutAWindow)
{
    // No display at all: any attempt to make a window would fail the run.
    QProcessEnvironment env = Environment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    for (const AnswerCase &c : AnswerCases) {
        const auto name = c.arguments.join(u' ').toStdString();
        const Result result = Run(c.arguments, env);
        EXPECT_EQ(result.code, c.code) << name << result.err.toStdString();
        CheckAnswer(c, result);
        // Answers come on one channel only.
        EXPECT_TRUE(c.code == 0 ? result.err.isEmpty() : result.out.isEmpty()) << name;
    }
    // Nothing was set up: no settings file, no instance lock.
    EXPECT_FALSE(QFile::exists(home.file(u"Tolvane.ini"_s)));
    EXPECT_TRUE(QDir(runtime.path()).isEmpty());
}

TEST_F(StartOptions, HelpVersionAndBadOptionsAnswerTheSameWhileAnInstanceRuns)
{
    QProcess first;
    StartFirst(first);
    for (const AnswerCase &c : AnswerCases) {
        const auto name = c.arguments.join(u' ').toStdString();
        const Result result = Run(c.arguments, Environment());
        EXPECT_EQ(result.code, c.code) << name;
        CheckAnswer(c, result);
    }
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

TEST_F(StartOptions, PortOpensAtStartWithItsLineSettingsAndTraceGoesToTheProgramDir)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    const Result result = Run({u"--screenshot"_s, home.file(u"shot.png"_s), u"--port"_s,
                               u"A="_s + pty.deviceA() + u",9600,7E2"_s, u"--trace-dir=program"_s},
                              Environment());
    ASSERT_EQ(result.code, 0) << result.err.toStdString();

    // A port that fails to open leaves "Port num" at 0, so the number shows it opened.
    const int number = ComNumberOf(pty.deviceA());
    ASSERT_GT(number, 0);
    EXPECT_EQ(Setting(u"comport0"_s, u"Port num"_s), number);
    EXPECT_EQ(Setting(u"comport0"_s, u"Baud rate"_s), 9600);
    EXPECT_EQ(Setting(u"comport0"_s, u"Data bits"_s), 7);
    EXPECT_EQ(Setting(u"comport0"_s, u"Parity"_s), 2);
    EXPECT_EQ(Setting(u"comport0"_s, u"Stop bits"_s), 2);
    // Monitor B was not asked for anything.
    EXPECT_EQ(Setting(u"comport1"_s, u"Port num"_s), 0);

    // The port closed at the end, so its trace was written: in the program directory only.
    const QByteArray closed = QByteArray("Close COM") + QByteArray::number(number);
    QFile trace(home.file(u"APRO.LOG"_s));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains(closed));
    EXPECT_FALSE(QFile::exists(work.filePath(u"APRO.LOG"_s)));
}

TEST_F(StartOptions, PortRequestGoesToTheRunningInstance)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    QProcess first;
    StartFirst(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Setting(u"comport1"_s, u"Port num"_s) == 0; }, 20000));

    const Result later = Run({u"--port"_s, u"B="_s + pty.deviceB() + u",19200"_s}, Environment());
    EXPECT_EQ(later.code, 0) << later.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Setting(u"comport1"_s, u"Port num"_s) > 0; }, 20000));
    EXPECT_EQ(Setting(u"comport1"_s, u"Port num"_s), ComNumberOf(pty.deviceB()));
    EXPECT_EQ(Setting(u"comport1"_s, u"Baud rate"_s), 19200);
    EXPECT_EQ(Setting(u"comport0"_s, u"Port num"_s), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    Stop(first);
}

TEST(ComNumberForDevice, ListedDevicesKeepTheirNumberOthersTakeTheLowestFree)
{
    TempHome home;
    const QString ini = home.file(u"Tolvane.ini"_s);
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    QString error;
    // COM1 is the user's, even empty; the pty is no device the system lists.
    TIniFile(ini).WriteString(u"ports"_s, u"COM1"_s, QString());
    const int number = ComNumberForDevice(ini, pty.deviceA(), error);
    EXPECT_GT(number, 1);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(TIniFile(ini).ReadString(u"ports"_s, u"COM"_s + QString::number(number), {}),
              pty.deviceA());
    // Asked again, by its real node, it keeps its number; the other end takes another.
    const QString node = QFileInfo(pty.deviceA()).canonicalFilePath();
    EXPECT_EQ(ComNumberForDevice(ini, node, error), number);
    const int other = ComNumberForDevice(ini, pty.deviceB(), error);
    EXPECT_GT(other, 1);
    EXPECT_NE(other, number);

    EXPECT_EQ(ComNumberForDevice(ini, home.file(u"no-such-tty"_s), error), 0);
    EXPECT_EQ(error, u"no such device"_s);
}

} // namespace
