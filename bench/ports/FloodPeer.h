#pragma once

// The far end of a flood for the benchmarks: a thread that writes a block over and over to a
// file descriptor (a pty end or a loopback socket) as fast as the reader lets it, and the
// payloads the benchmarks send.

#include <QByteArray>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace FloodPeer {

// 1 MiB that is mostly text, with runs of random bytes (255 and lone CRs among them).
inline QByteArray MixedBlock()
{
    QRandomGenerator random(1234);
    QByteArray data(1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = (i / 64) % 4 == 3 ? char(random.bounded(256)) : char(' ' + random.bounded(95));
    return data;
}

// A socket listening on the loopback at a free port; exits on failure.
inline int ListenLoopback(quint16 *port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), length) != 0
        || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::perror("listen");
        std::exit(1);
    }
    *port = ntohs(address.sin_port);
    return listener;
}

// A socket connected to `port` on the loopback; -1 on failure.
inline int ConnectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        std::perror("connect");
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Writes `block` `count` times to a descriptor on a thread of its own, then closes it. The
// descriptor comes from `open`, called on that thread (it may block in accept or connect).
// The thread's own CPU time is kept apart, so that a benchmark can leave it out.
class TWriter
{
public:
    template<typename Open>
    TWriter(Open open, QByteArray block, qint64 count)
    {
        FThread = std::thread([this, open, block = std::move(block), count] {
            const int fd = open();
            if (fd >= 0) {
                for (qint64 i = 0; i < count && WriteAll(fd, block); ++i) {}
                ::close(fd);
            }
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            FCpuMicroseconds = qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000
                + usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
            FDone = true;
        });
    }
    ~TWriter() { Join(); }
    TWriter(const TWriter &) = delete;
    TWriter &operator=(const TWriter &) = delete;

    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }
    bool Done() const { return FDone; }
    // CPU time of the writing thread; valid once Done.
    double CpuSeconds() const { return double(FCpuMicroseconds) / 1e6; }

private:
    static bool WriteAll(int fd, const QByteArray &block)
    {
        const char *p = block.constData();
        qsizetype left = block.size();
        while (left > 0) {
            const ssize_t sent = ::send(fd, p, size_t(left), MSG_NOSIGNAL);
            const ssize_t written = sent < 0 && errno == ENOTSOCK ? ::write(fd, p, size_t(left))
                                                                  : sent;
            if (written <= 0)
                return false;
            p += written;
            left -= written;
        }
        return true;
    }

    std::thread FThread;
    std::atomic<bool> FDone = false;
    std::atomic<qint64> FCpuMicroseconds = 0;
};

} // namespace FloodPeer
