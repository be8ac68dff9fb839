// TCP loopback throughput through TApdWinsockPort with telnet decoding. A raw peer on a
// thread of its own sends telnet-encoded mixed data (every byte value, 255 and lone CRs
// among them); the port connects as a client and a reader empties it on every
// TriggerAvail, as the monitor frame does. Prints the decoded data rate.
#include "ports/TelnetCodec.h"
#include "ports/WinsockPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Listens on the loopback, accepts one client and sends it `block` `count` times.
class TRawSender
{
public:
    TRawSender()
    {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(FListener, 1) != 0
            || ::getsockname(FListener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
            std::perror("listen");
            std::exit(1);
        }
        FPort = ntohs(address.sin_port);
    }
    ~TRawSender()
    {
        if (FThread.joinable())
            FThread.join();
        ::close(FListener);
    }

    quint16 Port() const { return FPort; }

    void Start(QByteArray block, int count)
    {
        FThread = std::thread([this, block = std::move(block), count] {
            const int peer = ::accept(FListener, nullptr, nullptr);
            if (peer < 0)
                return;
            for (int i = 0; i < count; ++i) {
                const char *p = block.constData();
                qsizetype left = block.size();
                while (left > 0) {
                    const ssize_t sent = ::send(peer, p, size_t(left), MSG_NOSIGNAL);
                    if (sent <= 0) {
                        ::close(peer);
                        return;
                    }
                    p += sent;
                    left -= sent;
                }
            }
            ::close(peer);
        });
    }

private:
    int FListener = -1;
    quint16 FPort = 0;
    std::thread FThread;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int mebibytes = argc > 1 ? std::atoi(argv[1]) : 256;

    // 1 MiB of data: mostly text, with runs of random bytes (255 and CR among them).
    QRandomGenerator random(1234);
    QByteArray data(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = (i / 64) % 4 == 3 ? char(random.bounded(256)) : char(' ' + random.bounded(95));
    const QByteArray wire = TTelnetCodec::Encode(data);
    const qint64 expected = qint64(data.size()) * mebibytes;

    TRawSender sender;
    TApdWinsockPort port;
    port.SetWsAddress(u"127.0.0.1:%1"_s.arg(sender.Port()));

    qint64 received = 0;
    QElapsedTimer clock;
    QObject::connect(&port, &TApdCustomComPort::TriggerAvail, [&](int) {
        received += port.ReadAll().size();
        if (received >= expected)
            app.quit();
    });
    QObject::connect(&port, &TApdCustomComPort::OpenChanged, [&](bool open, const QString &reason) {
        if (!open) {
            std::fprintf(stderr, "connection closed early: %s\n", qPrintable(reason));
            app.exit(1);
        }
    });
    QObject::connect(&port, &TApdWinsockPort::ConnectFailed, [&](const QString &reason) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(reason));
        app.exit(1);
    });
    QObject::connect(&port, &TApdWinsockPort::Connected, [&] { clock.start(); });

    sender.Start(wire, mebibytes);
    port.SetOpen(true);
    const int rc = app.exec();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (rc != 0 || received != expected) {
        std::fprintf(stderr, "received %lld of %lld bytes\n", static_cast<long long>(received),
                     static_cast<long long>(expected));
        return 1;
    }
    std::printf(
        "decoded %lld bytes (%lld on the wire) in %.3f s: %.1f MB/s decoded, %.1f MB/s wire\n",
        static_cast<long long>(received), static_cast<long long>(qint64(wire.size()) * mebibytes),
        seconds, double(received) / seconds / 1e6, double(wire.size()) * mebibytes / seconds / 1e6);
    return 0;
}
