#include "app/SingleInstance.h"

#include "core/ProjectInc.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Replaces an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : FName(name)
    {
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
    const char *FName;
    std::optional<QByteArray> FPrevious;
};

void WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

template<class Predicate>
bool WaitFor(Predicate done, int ms = 5000)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// Every test gets its own program directory and its own runtime directory, so neither a
// running Tolvane of the user nor a parallel test run meets this one.
class SingleInstanceTest : public ::testing::Test
{
protected:
    SingleInstanceTest()
        : FRuntime("XDG_RUNTIME_DIR", QFile::encodeName(FRuntimeDir.path()))
    {
    }

    // Runs a second start; gives its output line, or the reason it did not finish.
    QString RunProbe(QProcess &probe, const QStringList &arguments = {})
    {
        probe.start(QStringLiteral(TOLVANE_INSTANCE_PROBE), arguments);
        if (!probe.waitForStarted(10000))
            return u"did not start: "_s + probe.errorString();
        if (arguments.contains(u"--hold"_s)) {
            if (!probe.waitForReadyRead(10000))
                return u"no answer"_s;
            return QString::fromUtf8(probe.readLine()).trimmed();
        }
        if (!probe.waitForFinished(20000))
            return u"did not finish"_s;
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            return u"exit code %1"_s.arg(probe.exitCode());
        return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    }

    TempHome FHome;
    QTemporaryDir FRuntimeDir;
    ScopedEnv FRuntime;
};

TEST_F(SingleInstanceTest, SecondStartIsRefusedAndTheFirstIsActivated)
{
    int activations = 0;
    {
        TkvPrjInfo info;
        TSingleInstance instance(info);
        ASSERT_TRUE(instance.CheckInstance());
        EXPECT_FALSE(instance.StartHidden());
        instance.SetActivateHandler([&] { ++activations; });

        QProcess second;
        EXPECT_EQ(RunProbe(second), u"refused"_s);
        EXPECT_TRUE(WaitFor([&] { return activations == 1; }));

        QProcess third;
        EXPECT_EQ(RunProbe(third), u"refused"_s);
        EXPECT_TRUE(WaitFor([&] { return activations == 2; }));
    }
    // The instance is gone: the next start is a first one.
    QProcess later;
    EXPECT_EQ(RunProbe(later), u"first"_s);
}

TEST_F(SingleInstanceTest, LaterStartHandsItsRequestOverBeforeTheActivation)
{
    TkvPrjInfo info;
    TSingleInstance instance(info);
    ASSERT_TRUE(instance.CheckInstance());
    QStringList events;
    // One request arrives before any handler is set: it waits, then comes first.
    QProcess early;
    EXPECT_EQ(RunProbe(early, {u"--request"_s, u"--port=A=/dev/early"_s}), u"refused"_s);
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    instance.SetRequestHandler([&](const QByteArray &request) {
        events.append(u"request "_s + QString::fromUtf8(request));
    });
    instance.SetActivateHandler([&] { events.append(u"activate"_s); });
    EXPECT_TRUE(WaitFor([&] { return events.size() == 2; }));

    // A long request (a deep by-id path) is no stranger's noise.
    const QString longPath = u"--port=B=/dev/serial/by-id/"_s + QString(300, u'x');
    QProcess later;
    EXPECT_EQ(RunProbe(later, {u"--request"_s, longPath}), u"refused"_s);
    EXPECT_TRUE(WaitFor([&] { return events.size() == 4; }));
    EXPECT_EQ(events,
              (QStringList{u"request --port=A=/dev/early\n"_s, u"activate"_s,
                           u"request "_s + longPath + u'\n', u"activate"_s}));
    // A plain later start hands nothing over.
    QProcess plain;
    EXPECT_EQ(RunProbe(plain), u"refused"_s);
    EXPECT_TRUE(WaitFor([&] { return events.size() == 5; }));
    EXPECT_EQ(events.last(), u"activate"_s);
}

TEST_F(SingleInstanceTest, BootModeThreeStartsHiddenAndStillRefusesASecondStart)
{
    WriteText(FHome.file(u"Tolvane.ini"_s), "[PROGRAM]\nBootMode=3\n");
    TkvPrjInfo info;
    TSingleInstance instance(info);
    ASSERT_TRUE(instance.CheckInstance());
    EXPECT_TRUE(instance.StartHidden());
    QProcess second;
    EXPECT_EQ(RunProbe(second), u"refused"_s);
}

TEST_F(SingleInstanceTest, ActivationBeforeAHandlerRunsItWhenItIsSet)
{
    TkvPrjInfo info;
    TSingleInstance instance(info);
    ASSERT_TRUE(instance.CheckInstance());
    QProcess second;
    EXPECT_EQ(RunProbe(second), u"refused"_s);
    // Let the request arrive with no handler there yet.
    WaitFor([] { return false; }, 300);
    int activations = 0;
    instance.SetActivateHandler([&] { ++activations; });
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, InstanceThatDiedLeavesNoLockBehind)
{
    QProcess crashed;
    ASSERT_EQ(RunProbe(crashed, {u"--hold"_s}), u"first"_s);
    crashed.kill(); // no clean-up: its lock file and socket stay behind
    ASSERT_TRUE(crashed.waitForFinished(10000));

    TkvPrjInfo info;
    TSingleInstance instance(info);
    EXPECT_TRUE(instance.CheckInstance());
    int activations = 0;
    instance.SetActivateHandler([&] { ++activations; });
    QProcess second;
    EXPECT_EQ(RunProbe(second), u"refused"_s);
    EXPECT_TRUE(WaitFor([&] { return activations == 1; }));
}

} // namespace
