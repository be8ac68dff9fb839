// Throughput of TRemoteComPort through ser2net (telnet(rfc2217) on loopback) serving one end of
// a socat pty pair: bytes written by the peer at the other end and read through the port, then
// bytes sent through the port and read by the peer. Every byte value goes, so 0xFF is doubled.
#include "ports/RemoteComPort.h"
#include "tests/ports/Ser2netServer.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace {

// Each direction moves exactly this many bytes, and MegabytesPerSecond divides by 1024 * 1024, so
// the printed MB are MiB: 16 MiB is printed as 16.
constexpr qint64 Total = 16LL * 1024 * 1024;

// Raw mode keeps the pty line discipline from echoing or translating bytes such as CR. The result
// is -1 only when open fails; the termios calls are not checked.
int OpenPeer(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

double MegabytesPerSecond(qint64 bytes, qint64 nsecs)
{
    return double(bytes) / (1024.0 * 1024.0) / (double(nsecs) / 1e9);
}

// A writer thread pushes Total bytes into the peer end while the event loop drains the port on
// each TriggerAvail. The loop ends when Total bytes are counted or after 120 s, and the rate is
// taken over whatever arrived.
double Receive(TRemoteComPort &port, int peer)
{
    qint64 received = 0;
    QEventLoop loop;
    const auto connection = QObject::connect(&port, &TApdCustomComPort::TriggerAvail, &loop, [&] {
        received += port.ReadAll().size();
        if (received >= Total)
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    std::thread writer([peer] {
        // Since 31 is odd, i * 31 taken mod 256 runs through all 256 byte values once per 256
        // positions (0, 31, 62, …), so 0xFF occurs and the telnet path must double it.
        QByteArray chunk(64 * 1024, '\0');
        for (int i = 0; i < chunk.size(); ++i)
            chunk[i] = char(i * 31);
        qint64 done = 0;
        while (done < Total) {
            // The last write is cut to the bytes still owed, so exactly Total are written; a
            // failed write ends the thread, and the loop then waits for the timeout.
            const ssize_t n = ::write(peer, chunk.constData(),
                                      size_t(std::min<qint64>(chunk.size(), Total - done)));
            if (n <= 0)
                return;
            done += n;
        }
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    // The time is read before joining the writer, since the reading side has already counted every
    // byte by then.
    const qint64 elapsed = clock.nsecsElapsed();
    writer.join();
    QObject::disconnect(connection);
    if (received < Total)
        std::printf("receive: only %lld of %lld bytes arrived\n", qlonglong(received),
                    qlonglong(Total));
    return MegabytesPerSecond(received, elapsed);
}

// A reader thread drains the peer end while the port is kept fed from DataWritten; the rate counts
// only the bytes the peer actually read.
double Send(TRemoteComPort &port, int peer)
{
    qint64 readByPeer = 0;
    std::thread reader([peer, &readByPeer] {
        QByteArray buffer(64 * 1024, '\0');
        qint64 done = 0;
        while (done < Total) {
            const ssize_t n = ::read(peer, buffer.data(), size_t(buffer.size()));
            if (n <= 0)
                break;
            done += n;
        }
        readByPeer = done;
    });
    QByteArray chunk(16 * 1024, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 31);
    qint64 queued = 0;
    QEventLoop loop;
    auto topUp = [&] {
        // Keeps a few chunks waiting, as a sender that watches OutBuffFree would.
        while (queued < Total && port.PendingOut() < 4 * chunk.size()) {
            port.PutString(chunk);
            queued += chunk.size();
        }
        // Quitting needs both all bytes queued and an empty out buffer; queued alone would stop
        // while data is still in flight.
        if (queued >= Total && port.PendingOut() == 0)
            loop.quit();
    };
    const auto connection = QObject::connect(&port, &TApdCustomComPort::DataWritten, &loop, topUp);
    QElapsedTimer clock;
    clock.start();
    topUp();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    // Joining before reading the clock makes the time include the peer reading the last bytes
    // through ser2net.
    reader.join();
    const qint64 elapsed = clock.nsecsElapsed();
    QObject::disconnect(connection);
    if (readByPeer < Total)
        std::printf("send: the peer read only %lld of %lld bytes\n", qlonglong(readByPeer),
                    qlonglong(Total));
    return MegabytesPerSecond(readByPeer, elapsed);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without the ser2net program there is nothing to test against, so the run stops before making
    // files or a pty pair.
    if (Ser2netServer::Program().isEmpty()) {
        std::printf("ser2net is not installed\n");
        return 1;
    }
    TempHome home;
    const QString previousDir = QDir::currentPath();
    // The working directory stays the temporary home for the run and is put back before returning.
    QDir::setCurrent(home.dir());
    PtyPair pty;
    if (!pty.isReady()) {
        std::printf("socat did not make a pty pair\n");
        return 1;
    }
    Ser2netServer server(pty.deviceA());
    if (!server.IsRunning()) {
        std::printf("ser2net did not start\n");
        return 1;
    }
    QFile ini(home.file(QStringLiteral("Tolvane.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    // The ini maps COM9 to the server's URL; SetComNumber(9) below selects that entry.
    ini.write(QByteArray("[ports]\nCOM9=").append(server.Url().toUtf8()).append('\n'));
    ini.close();

    TRemoteComPort port;
    port.SetIniFileName(ini.fileName());
    port.SetComNumber(9);
    port.SetBaud(115200);
    QElapsedTimer openClock;
    openClock.start();
    port.SetOpen(true);
    std::printf("open (connect, COM-PORT-OPTION, line settings answered): %.1f ms\n",
                double(openClock.nsecsElapsed()) / 1e6);
    // The peer end is opened only after the port is open, and stays open for both directions.
    const int peer = OpenPeer(pty.deviceB());
    if (peer < 0) {
        std::printf("cannot open the peer end\n");
        return 1;
    }

    const double in = Receive(port, peer);
    std::printf("pty -> ser2net -> TRemoteComPort: %.1f MB/s (%lld MB, ReadAll on TriggerAvail)\n",
                in, qlonglong(Total >> 20));
    const double out = Send(port, peer);
    std::printf(
        "TRemoteComPort -> ser2net -> pty: %.1f MB/s (%lld MB, PutString in 16 KB pieces)\n", out,
        qlonglong(Total >> 20));

    QElapsedTimer setClock;
    setClock.start();
    constexpr int Changes = 50;
    // Alternating 115200 and 9600 makes every call a real change; the total is divided by 50 for
    // the time per change.
    for (int i = 0; i < Changes; ++i)
        port.SetBaud(i % 2 ? 9600 : 115200);
    std::printf("baud change answered by the server: %.2f ms each\n",
                double(setClock.nsecsElapsed()) / 1e6 / Changes);

    port.SetOpen(false);
    ::close(peer);
    QDir::setCurrent(previousDir);
    return 0;
}
