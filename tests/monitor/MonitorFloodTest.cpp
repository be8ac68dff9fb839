// A peer that sends as fast as it can: the window keeps serving input, the views count every
// byte and the waiting bytes stay bounded.

#include "core/ReceiveRecord.h"
#include "monitor/MonitorLink.h"
#include "monitor/ReceiveViews.h"
#include "ports/SerialPort.h"
#include "tests/monitor/MonitorFixture.h"
#include "tests/support/PtyPair.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Writes a repeating pattern to a pty end from a thread of its own until stopped.
class Flooder
{
public:
    explicit Flooder(const QString &device)
    {
        FFd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        if (FFd < 0)
            return;
        termios tio{};
        if (::tcgetattr(FFd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(FFd, TCSANOW, &tio);
        }
        FThread = std::thread([this] { Run(); });
    }
    ~Flooder()
    {
        Stop();
        if (FFd >= 0)
            ::close(FFd);
    }
    bool IsRunning() const { return FFd >= 0; }
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    qint64 Written() const { return FWritten; }

private:
    void Run()
    {
        char block[4096];
        for (size_t i = 0; i < sizeof block; ++i)
            block[i] = char(i % 251); // printable runs and codes alike
        while (!FStop) {
            const ssize_t n = ::write(FFd, block, sizeof block);
            if (n > 0) {
                FWritten += n;
            } else if (n < 0 && errno == EAGAIN) {
                // Full: wait for room, but look at the stop flag now and then.
                pollfd p{FFd, POLLOUT, 0};
                ::poll(&p, 1, 50);
            } else if (n < 0 && errno != EINTR) {
                break;
            }
        }
    }

    int FFd = -1;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<qint64> FWritten{0};
};

} // namespace

using MonitorFlood = MonitorFixture;

TEST_F(MonitorFlood, InputIsServedAndEveryByteIsCounted)
{
    PtyPair pty;
    ASSERT_TRUE(pty.isReady());
    WriteIni("[ports]\nCOM3=" + pty.deviceA().toUtf8() + "\n[comport0]\nPort num=3\n");
    auto frame = MakeMonitor(0);
    ASSERT_TRUE(frame->Link().portCom->Open());
    Find<QCheckBox>(*frame, "chkHexMonitor")->setChecked(true);
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);

    Flooder flooder(pty.deviceB());
    ASSERT_TRUE(flooder.IsRunning());
    auto received = [&] {
        return qint64(quint32(frame->ReceiveViews().HexAddress()))
            + frame->ReceiveViews().HexCount();
    };
    qsizetype peakPending = 0;
    auto sample = [&] {
        peakPending = std::max(peakPending, frame->ReceivePending());
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return sample() || received() > 256 * 1024; }, 30000));

    // A key typed while the data pours in is served while it still pours in.
    QCoreApplication::postEvent(Find<QPlainTextEdit>(*frame, "memModify"),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s));
    EXPECT_TRUE(WaitFor(
        [&] {
            return sample() || Find<QPlainTextEdit>(*frame, "memModify")->toPlainText() == u"x"_s;
        },
        20000));
    const qint64 receivedWhenServed = received();
    EXPECT_TRUE(
        WaitFor([&] { return sample() || received() > receivedWhenServed + 64 * 1024; }, 20000));

    flooder.Stop();
    // The hex offset accounts for every byte, shown or skipped, so it ends at the total.
    EXPECT_TRUE(WaitFor([&] { return sample() || received() == flooder.Written(); }, 30000))
        << received() << " of " << flooder.Written();
    EXPECT_LE(peakPending, TMonitorLink::ReceiveBacklogLimit + 1024 * 1024);
    EXPECT_EQ(frame->ReceiveViews().SnapCol(), 501);
    // The record holds every byte, also those the views left out.
    const TReceiveRecord &record = frame->Link().Record();
    EXPECT_EQ(record.BeginOffset(), 0);
    EXPECT_EQ(record.EndOffset(), flooder.Written());
}
