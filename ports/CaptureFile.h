#pragma once

#include "core/ReceiveRecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

// Capture of the line to a file from the moment it starts: the raw bytes, or the timestamped
// hex dump of the record's dump format. The GUI thread only queues the chunks; a worker thread
// formats and writes them.
//
// Nothing is ever dropped and the GUI thread never waits for the disk, so when the disk is
// slower than the line the queue grows (QueuedBytes() tells how far behind it is). Pushing
// back on the port instead would change the very traffic being captured. A failed write (disk
// full, the file removed) stops the capture and is reported once through Failed().
class TCaptureFile : public QObject
{
    Q_OBJECT

public:
    enum class TFormat {
        Raw,
        HexDump,
    };

    explicit TCaptureFile(QObject *parent = nullptr);
    ~TCaptureFile() override;

    // Creates or truncates `fileName` and starts capturing; a capture under way is stopped
    // first. False when the file cannot be opened (see ErrorString()).
    bool Start(const QString &fileName, TFormat format, bool withSent);
    // Writes what is queued and closes the file; waits for the disk.
    void Stop();
    bool IsActive() const { return FWorker != nullptr; }
    QString FileName() const { return FFileName; }
    QString ErrorString() const { return FErrorString; }

    // Queue a chunk with its arrival time (ms since the epoch; < 0: now). Ignored while no
    // capture runs; sent frames only when the capture was started with them.
    void AddReceived(const QByteArray &data, qint64 timeMs = -1);
    void AddSent(const QByteArray &data, qint64 timeMs = -1);

    // Bytes queued and not yet written, and bytes of the line written so far.
    qint64 QueuedBytes() const;
    qint64 WrittenBytes() const;

Q_SIGNALS:
    // The capture stopped on a write failure.
    void Failed(const QString &message);

private:
    class TWorker;

    void Add(const QByteArray &data, TRecordDirection direction, qint64 timeMs);
    void WorkerFailed(quint64 session, const QString &message);

    std::unique_ptr<TWorker> FWorker;
    QString FFileName;
    QString FErrorString;
    bool FWithSent = false;
    quint64 FSession = 0;
    qint64 FWrittenBefore = 0;
};
