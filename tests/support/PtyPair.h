#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A pair of linked pseudo terminals made by socat: what is written to one end
// can be read from the other. Stands in for a serial cable in tests.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isReady() const { return FReady; }
    QString deviceA() const; // symlink to the first pty
    QString deviceB() const; // symlink to the second pty
    // Stops socat: both ends lose their peer.
    void kill();
    // Stops socat and starts a new one with the same link names, as a device that is unplugged
    // and plugged in again: new ptys behind the same paths. True when both links are back.
    bool restart();

private:
    bool start();

    QTemporaryDir FDir;
    QProcess FSocat;
    bool FReady = false;
};

// Raw access to one pty end for the test's side of the cable.
class PtyPeer
{
public:
    explicit PtyPeer(const QString &device);
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isOpen() const { return FFd >= 0; }
    bool write(const QByteArray &data);
    // Reads until `count` bytes have arrived or `timeoutMs` passed, spinning the Qt event loop.
    QByteArray read(int count, int timeoutMs = 3000);
    // Reads whatever arrives within `timeoutMs`.
    QByteArray readAvailable(int timeoutMs = 200);

private:
    int FFd = -1;
};
