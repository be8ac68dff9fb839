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

    bool isReady() const { return m_ready; }
    QString deviceA() const; // symlink to the first pty
    QString deviceB() const; // symlink to the second pty
    // Stops socat: both ends lose their peer.
    void kill();

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    bool m_ready = false;
};

// Raw access to one pty end for the test's side of the cable.
class PtyPeer
{
public:
    explicit PtyPeer(const QString &device);
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool write(const QByteArray &data);
    // Reads until `count` bytes have arrived or `timeoutMs` passed, spinning the Qt event loop.
    QByteArray read(int count, int timeoutMs = 3000);
    // Reads whatever arrives within `timeoutMs`.
    QByteArray readAvailable(int timeoutMs = 200);

private:
    int m_fd = -1;
};
