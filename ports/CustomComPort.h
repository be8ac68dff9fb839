#pragma once

#include <QByteArray>
#include <QObject>

// What the monitor frame, the terminal view and the lights use of a port, serial or TCP.
// All of it lives on the GUI thread; received bytes wait in the port's input buffer
// until read with GetChar or ReadAll.
class TApdCustomComPort : public QObject
{
    Q_OBJECT

public:
    // Room the sender may assume in the output buffer.
    static constexpr int OutBuffSize = 4096;
    // More than this waiting for a peer that stopped reading makes PutString refuse.
    static constexpr qint64 MaxPendingOut = 1024 * 1024;

    using QObject::QObject;
    ~TApdCustomComPort() override = default;

    virtual bool Open() const = 0;
    // true opens (throws TPortError with the system's reason on failure); false closes.
    virtual void SetOpen(bool open) = 0;

    // Queues the bytes for sending, whole and in order; never blocks.
    // Throws TPortError when the port is closed or more than MaxPendingOut bytes wait.
    virtual void PutString(const QByteArray &data) = 0;
    // OutBuffSize minus the bytes not yet handed to the system, never below 0;
    // a closed port reports OutBuffSize.
    virtual int OutBuffFree() const = 0;
    // Bytes queued but not yet handed to the system.
    virtual qint64 PendingOut() const = 0;

    virtual bool CharReady() const = 0;
    virtual char GetChar() = 0;
    // Takes every waiting byte at once.
    virtual QByteArray ReadAll() = 0;

    // Modem status lines; false where the device cannot report them.
    virtual bool CTS() const { return false; }
    virtual bool DSR() const { return false; }
    virtual bool DCD() const { return false; }
    virtual bool Ring() const { return false; }
    // Counters of line errors (parity, framing, overrun) and of breaks received; they only grow.
    virtual quint64 LineErrorCount() const { return 0; }
    virtual quint64 BreakCount() const { return 0; }

Q_SIGNALS:
    // New bytes have been put into the input buffer. Delivered on the GUI thread.
    void TriggerAvail(int count);
    // The same new bytes, for watchers such as the terminal view; the input buffer keeps them.
    void DataArrived(const QByteArray &data);
    // Bytes were handed to the system.
    void DataWritten(qint64 count);
    // Open changed: opened, closed by the program, or closed because the device or peer went away
    // (then `reason` says why).
    void OpenChanged(bool open, const QString &reason);
};
