// TCP loopback throughput through TApdWinsockPort with telnet decoding. A raw peer on a
// thread of its own sends telnet-encoded mixed data (every byte value, 255 and lone CRs
// among them); the port connects as a client and a reader empties it on every
// TriggerAvail, as the monitor frame does. Prints the decoded data rate.
#include "bench/ports/FloodPeer.h"
#include "ports/TelnetCodec.h"
#include "ports/WinsockPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int mebibytes = argc > 1 ? std::atoi(argv[1]) : 256;

    const QByteArray data = FloodPeer::MixedBlock();
    const QByteArray wire = TTelnetCodec::Encode(data);
    const qint64 expected = qint64(data.size()) * mebibytes;

    quint16 listenPort = 0;
    const int listener = FloodPeer::ListenLoopback(&listenPort);
    TApdWinsockPort port;
    port.SetWsAddress(u"127.0.0.1:%1"_s.arg(listenPort));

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

    std::optional<FloodPeer::TWriter> sender;
    sender.emplace([listener] { return ::accept(listener, nullptr, nullptr); }, wire, mebibytes);
    port.SetOpen(true);
    const int rc = app.exec();
    // Closing unblocks a sender that is still writing after a failure.
    QObject::disconnect(&port, nullptr, nullptr, nullptr);
    port.SetOpen(false);
    sender.reset();
    ::close(listener);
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
