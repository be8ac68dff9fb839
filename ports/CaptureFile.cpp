/*
 * Writes a capture to a file on a thread of its own. The GUI thread hands chunks to TWorker::Push,
 * which queues them under a mutex and wakes the thread. Run swaps out the whole queue, copies or
 * formats each chunk, writes and flushes, and then checks that the file is still linked. Two
 * atomic counters of bytes queued and bytes written can be read without locking. A failure marks
 * the worker broken and reports through a callback that TCaptureFile posts back to its own thread,
 * where a session number stops a late report from an earlier capture from ending a newer one.
 */
#include "ports/CaptureFile.h"

#include "core/RecordExport.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TCaptureItem
{
    QByteArray FData;
    qint64 FTimeMs;
    TRecordDirection FDirection;
};

// Formatted output gathered before one write.
constexpr qsizetype WriteBatchBytes = 256 * 1024;

} // namespace

// Owns the file while the capture runs; only its thread touches it.
class TCaptureFile::TWorker
{
public:
    TWorker(std::unique_ptr<QFile> file, TFormat format, std::function<void(QString)> failed)
        : FFile(std::move(file)),
          FFormat(format),
          FFailed(std::move(failed)),
          FThread([this] { Run(); })
    {
    }

    ~TWorker() { Finish(); }

    // Writes what is queued, ends the thread and closes the file.
    void Finish()
    {
        // A second call, such as the destructor's after Stop, finds the thread already joined and
        // does nothing.
        if (!FThread.joinable())
            return;
        {
            const std::lock_guard lock(FMutex);
            // The flag is set under the mutex so the thread cannot miss it between testing the
            // wait predicate and going to sleep.
            FStopping = true;
        }
        FWake.notify_one();
        FThread.join();
        FFile->close();
    }

    // False once the worker failed: the capture is over.
    bool Push(TCaptureItem item)
    {
        // Once the worker has failed its thread has ended, so further chunks are refused instead
        // of queued.
        if (FBroken.load(std::memory_order_relaxed))
            return false;
        // Counted before the item enters the queue, so the thread's subtraction in Write cannot
        // come first and Queued() does not dip below zero.
        FQueued.fetch_add(item.FData.size(), std::memory_order_relaxed);
        {
            const std::lock_guard lock(FMutex);
            FQueue.push_back(std::move(item));
        }
        FWake.notify_one();
        return true;
    }

    qint64 Queued() const { return FQueued.load(std::memory_order_relaxed); }
    qint64 Written() const { return FWritten.load(std::memory_order_relaxed); }

private:
    void Run()
    {
        std::vector<TCaptureItem> items;
        QByteArray out;
        // A batch is flushed only after a whole line has been appended, so it can pass
        // WriteBatchBytes by one line; the extra room is for that line.
        out.reserve(WriteBatchBytes + 4096);
        for (;;) {
            {
                std::unique_lock lock(FMutex);
                FWake.wait(lock, [this] { return FStopping || !FQueue.empty(); });
                // An empty queue after waking means FStopping is set. Items queued before Finish
                // are still written, because the queue is tested before the flag.
                if (FQueue.empty())
                    return;
                // Swapping takes every waiting item at once and leaves FQueue empty, so Push can
                // go on while this batch is written without the lock.
                items.swap(FQueue);
            }
            for (const TCaptureItem &item : items) {
                if (!Write(item, out))
                    return Fail();
            }
            // Each round ends with the pending batch and QFile's own buffer written out, so a
            // write error shows here rather than at close.
            if (!Flush(out) || !FFile->flush())
                return Fail();
            if (Removed())
                return Fail(u"The capture file was removed."_s);
            items.clear();
        }
    }

    bool Write(const TCaptureItem &item, QByteArray &out)
    {
        const qsizetype size = item.FData.size();
        // A raw chunk goes straight to the file; any formatted output still pending is written
        // first so the order holds.
        if (FFormat == TFormat::Raw) {
            if (!Flush(out) || FFile->write(item.FData) != size)
                return false;
        } else {
            const QByteArray prefix = DumpLinePrefix(item.FTimeMs, item.FDirection);
            // A chunk becomes lines of up to DumpLineBytes bytes that share one time and direction
            // prefix; if DumpLineBytes were 16, a 40-byte chunk would give lines of 16, 16 and 8
            // bytes.
            for (qsizetype at = 0; at < size; at += DumpLineBytes) {
                AppendDumpLine(out, -1, prefix, item.FData.constData() + at,
                               std::min<qsizetype>(DumpLineBytes, size - at));
                out += '\n';
                if (out.size() >= WriteBatchBytes && !Flush(out))
                    return false;
            }
        }
        // The counters move only after the whole chunk is written or batched, so a chunk is never
        // counted half done.
        FQueued.fetch_sub(size, std::memory_order_relaxed);
        FWritten.fetch_add(size, std::memory_order_relaxed);
        return true;
    }

    bool Flush(QByteArray &out)
    {
        if (out.isEmpty())
            return true;
        const bool ok = FFile->write(out) == out.size();
        out.clear();
        return ok;
    }

    // Writes into a file that is no longer linked anywhere would vanish with it.
    bool Removed() const
    {
        struct stat info = {};
        // st_nlink of 0 means no directory entry names the open file any more; if fstat itself
        // fails, the file is taken as still present.
        return ::fstat(FFile->handle(), &info) == 0 && info.st_nlink == 0;
    }

    void Fail(const QString &message = {})
    {
        // Set before the callback runs, so Push starts refusing chunks at once.
        FBroken.store(true);
        // Without a message of its own, the report carries QFile's description of the last error.
        FFailed(message.isEmpty() ? FFile->errorString() : message);
    }

    std::unique_ptr<QFile> FFile;
    TFormat FFormat;
    std::function<void(QString)> FFailed;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<TCaptureItem> FQueue;
    bool FStopping = false;
    std::atomic<bool> FBroken = false;
    std::atomic<qint64> FQueued = 0;
    std::atomic<qint64> FWritten = 0;
    // Last: it starts running once everything above is set up.
    std::thread FThread;
};

TCaptureFile::TCaptureFile(QObject *parent)
    : QObject(parent)
{
}

TCaptureFile::~TCaptureFile() = default;

bool TCaptureFile::Start(const QString &fileName, TFormat format, bool withSent)
{
    // The earlier capture is written out and closed before the new file is opened, even when that
    // open then fails.
    Stop();
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        FErrorString = file->errorString();
        return false;
    }
    FErrorString.clear();
    FFileName = fileName;
    FWithSent = withSent;
    FWrittenBefore = 0;
    // Every capture gets a new number, which the callback carries so WorkerFailed can tell which
    // capture failed.
    const quint64 session = ++FSession;
    FWorker = std::make_unique<TWorker>(std::move(file), format, [this, session](QString message) {
        // Back on this object's thread; dropped if the object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, session, message] { WorkerFailed(session, message); },
            Qt::QueuedConnection);
    });
    return true;
}

void TCaptureFile::Stop()
{
    if (!FWorker)
        return;
    FWorker->Finish();
    // Kept so WrittenBytes still reports the finished capture's total once the worker is gone; the
    // next Start resets it.
    FWrittenBefore = FWorker->Written();
    FWorker.reset();
}

void TCaptureFile::AddReceived(const QByteArray &data, qint64 timeMs)
{
    Add(data, TRecordDirection::Received, timeMs);
}

void TCaptureFile::AddSent(const QByteArray &data, qint64 timeMs)
{
    if (FWithSent)
        Add(data, TRecordDirection::Sent, timeMs);
}

void TCaptureFile::Add(const QByteArray &data, TRecordDirection direction, qint64 timeMs)
{
    if (!FWorker || data.isEmpty())
        return;
    // With the default -1, the chunk is stamped here on the GUI thread, not when the worker writes
    // it.
    if (timeMs < 0)
        timeMs = QDateTime::currentMSecsSinceEpoch();
    FWorker->Push({data, timeMs, direction});
}

qint64 TCaptureFile::QueuedBytes() const
{
    return FWorker ? FWorker->Queued() : 0;
}

qint64 TCaptureFile::WrittenBytes() const
{
    return FWorker ? FWorker->Written() : FWrittenBefore;
}

void TCaptureFile::WorkerFailed(quint64 session, const QString &message)
{
    // A report from a capture that was already stopped or replaced is ignored, so Failed is
    // emitted at most once per capture.
    if (session != FSession || !FWorker)
        return;
    // The worker's thread has already returned, so Stop just joins it, closes the file and keeps
    // its written count.
    Stop();
    FErrorString = message;
    Q_EMIT Failed(message);
}
