/*
 * Runs socat to join two pseudo terminals, reached through symlinks in a temporary directory, and
 * gives raw, non-blocking access to one end. start counts as ready only once both links exist.
 * kill asks socat to stop before forcing it, and restart removes stale links before starting
 * again. PtyPeer's loops poll the descriptor and spin the Qt event loop between attempts, so code
 * under test on the other end keeps running.
 */
#include "tests/support/PtyPair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

PtyPair::PtyPair()
{
    // The constructor cannot fail; callers check isReady instead.
    FReady = start();
}

bool PtyPair::start()
{
    const QString a = deviceA();
    const QString b = deviceB();
    FSocat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FSocat.start(QStringLiteral("socat"),
                 {QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0,link=") + a,
                  QStringLiteral("pty,raw,echo=0,link=") + b});
    if (!FSocat.waitForStarted(5000))
        return false;
    // socat makes the links some time after it starts, so this polls every 10 ms for up to 5 s.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(a) && QFileInfo::exists(b))
            return true;
        QThread::msleep(10);
    }
    return false;
}

bool PtyPair::restart()
{
    kill();
    // socat removes its links on exit; a killed one may leave them behind.
    QFile::remove(deviceA());
    QFile::remove(deviceB());
    // FReady follows the new start, so isReady is false if the links did not come back.
    FReady = start();
    return FReady;
}

PtyPair::~PtyPair()
{
    kill();
}

QString PtyPair::deviceA() const
{
    return FDir.path() + QStringLiteral("/ttyA");
}

QString PtyPair::deviceB() const
{
    return FDir.path() + QStringLiteral("/ttyB");
}

void PtyPair::kill()
{
    if (FSocat.state() != QProcess::NotRunning) {
        FSocat.terminate();
        // SIGTERM gets 3 s so socat can exit on its own before SIGKILL.
        if (!FSocat.waitForFinished(3000)) {
            FSocat.kill();
            FSocat.waitForFinished(3000);
        }
    }
}

PtyPeer::PtyPeer(const QString &device)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal; on failure FFd stays
    // -1 and isOpen is false.
    FFd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (FFd >= 0) {
        // cfmakeraw turns off echo and line editing; if tcgetattr fails the settings are left as
        // they are.
        termios tio{};
        if (::tcgetattr(FFd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(FFd, TCSANOW, &tio);
        }
    }
}

PtyPeer::~PtyPeer()
{
    if (FFd >= 0)
        ::close(FFd);
}

bool PtyPeer::write(const QByteArray &data)
{
    qsizetype done = 0;
    QDeadlineTimer deadline(5000);
    // A full pty buffer gives EAGAIN; the loop keeps trying for up to 5 s, letting the reader
    // drain meanwhile.
    while (done < data.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(FFd, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    // False on timeout even if part of the data went out.
    return done == data.size();
}

QByteArray PtyPeer::read(int count, int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    char buf[4096];
    // Reads whole chunks, so the result can exceed count; a count of 0 or less returns empty at
    // once.
    while (out.size() < count && !deadline.hasExpired()) {
        const ssize_t n = ::read(FFd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return out;
}

QByteArray PtyPeer::readAvailable(int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    char buf[4096];
    // Always waits out the full timeout, even after data has arrived.
    while (!deadline.hasExpired()) {
        const ssize_t n = ::read(FFd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return out;
}
