#pragma once

#include "tests/support/PtyPair.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

// Records every emission of one signal, in order.
template<typename... Args>
class SignalLog
{
public:
    using Call = std::tuple<std::decay_t<Args>...>;

    template<typename Sender, typename Signal>
    SignalLog(Sender *sender, Signal signal)
    {
        QObject::connect(sender, signal, &FContext,
                         [this](Args... args) { FCalls.append(Call(args...)); });
    }

    qsizetype count() const { return FCalls.size(); }
    const Call &at(qsizetype i) const { return FCalls.at(i); }
    const QList<Call> &calls() const { return FCalls; }
    void clear() { FCalls.clear(); }

private:
    QObject FContext;
    QList<Call> FCalls;
};

// Runs the event loop until `done` holds or the time is up; says whether it held.
// Sleeps between events rather than spinning.
template<typename Predicate>
bool WaitFor(Predicate done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(5);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

inline void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline QByteArray AllByteValues()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

// A socat pty pair whose first end is COM1 in the [ports] section of a Tolvane.ini in a fresh
// TOLVANE_HOME, which is also the current directory (where the activity log goes).
class SerialFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isReady()) << "socat did not make the pty pair";
        FPreviousDir = QDir::currentPath();
        QDir::setCurrent(home.dir());
        WriteIni({{1, pty.deviceA()}});
    }

    void TearDown() override { QDir::setCurrent(FPreviousDir); }

    QString IniFile() const { return home.file(QStringLiteral("Tolvane.ini")); }

    void WriteIni(const QMap<int, QString> &ports)
    {
        QFile file(IniFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QByteArray text = "[ports]\n";
        for (auto it = ports.cbegin(); it != ports.cend(); ++it)
            text += "COM" + QByteArray::number(it.key()) + '=' + QFile::encodeName(it.value())
                + '\n';
        file.write(text);
    }

    TempHome home;
    PtyPair pty;

private:
    QString FPreviousDir;
};
