#include "ports/CaptureFile.h"

#include "core/RecordExport.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that differ from one block to the next, so that a lost or repeated block shows.
QByteArray Block(qint64 index, qsizetype size)
{
    QByteArray block(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        block[i] = char((index * 131 + i * 7 + (i >> 8)) & 0xFF);
    return block;
}

// A peer floods a loopback TCP socket as fast as it can take data; every read goes to the
// capture at once, as a port's reads would. The file holds every byte in order.
TEST(CaptureFile, LoopbackFloodIsCapturedWhole)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"flood.bin"_s);
    TCaptureFile capture;
    ASSERT_TRUE(capture.Start(fileName, TCaptureFile::TFormat::Raw, false));

    constexpr qsizetype BlockSize = 64 * 1024;
    constexpr qint64 Blocks = 512; // 32 MiB
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    qint64 received = 0;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] {
        const QByteArray data = client.readAll();
        received += data.size();
        capture.AddReceived(data);
    });
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket *peer = server.nextPendingConnection();
    qint64 sent = 0;
    const auto feed = [&] {
        // Keep a few blocks in flight so the peer never waits and memory stays small.
        while (sent < Blocks && peer->bytesToWrite() < 4 * BlockSize)
            peer->write(Block(sent++, BlockSize));
    };
    QObject::connect(peer, &QTcpSocket::bytesWritten, feed);
    feed();
    ASSERT_TRUE(WaitFor([&] { return received == Blocks * BlockSize; }, 60000)) << received;
    capture.Stop();
    EXPECT_EQ(capture.WrittenBytes(), Blocks * BlockSize);

    const QByteArray file = ReadAll(fileName);
    ASSERT_EQ(file.size(), Blocks * BlockSize);
    for (qint64 i = 0; i < Blocks; ++i)
        ASSERT_EQ(QByteArrayView(file).sliced(i * BlockSize, BlockSize), Block(i, BlockSize))
            << "block " << i;
}

// Hex-dump capture: sent frames only when asked, each line within one chunk, and the dump
// reads back to the bytes with their times.
TEST(CaptureFile, HexDumpReadsBack)
{
    QTemporaryDir dir;
    for (const bool withSent : {false, true}) {
        SCOPED_TRACE(withSent);
        const QString fileName = dir.filePath(u"dump.txt"_s);
        TCaptureFile capture;
        ASSERT_TRUE(capture.Start(fileName, TCaptureFile::TFormat::HexDump, withSent));
        const QByteArray big = Block(3, 40);
        capture.AddReceived("ABC", 1000);
        capture.AddSent("AT\r", 2000);
        capture.AddReceived(big, 3000);
        capture.Stop();
        bool ok = false;
        const QList<TDumpLine> lines = ParseDump(ReadAll(fileName), &ok);
        ASSERT_TRUE(ok);
        QList<qsizetype> sizes;
        QByteArray sentBytes, receivedBytes;
        for (const TDumpLine &line : lines) {
            sizes.append(line.FData.size());
            (line.FDirection == TRecordDirection::Sent ? sentBytes : receivedBytes) += line.FData;
        }
        EXPECT_EQ(receivedBytes, "ABC" + big);
        EXPECT_EQ(sentBytes, withSent ? "AT\r" : "");
        EXPECT_EQ(sizes,
                  withSent ? (QList<qsizetype>{3, 3, 16, 16, 8})
                           : (QList<qsizetype>{3, 16, 16, 8}));
        EXPECT_EQ(lines.first().FTimeMs, 1000);
        EXPECT_EQ(lines.last().FTimeMs, 3000);
        EXPECT_EQ(ReadAll(fileName).left(41),
                  DumpLine(-1, 1000, TRecordDirection::Received, "ABC", 3));
    }
}

// A full disk, or the file removed under the capture: it stops and says so once.
TEST(CaptureFile, WriteFailureStopsAndReportsOnce)
{
    QTemporaryDir dir;
    const QString removed = dir.filePath(u"gone.bin"_s);
    for (const QString &fileName : {u"/dev/full"_s, removed}) {
        SCOPED_TRACE(fileName.toStdString());
        TCaptureFile capture;
        QSignalSpy failed(&capture, &TCaptureFile::Failed);
        ASSERT_TRUE(capture.Start(fileName, TCaptureFile::TFormat::Raw, false));
        if (fileName == removed) {
            ASSERT_TRUE(QFile::remove(removed));
        }
        for (int i = 0; i < 10; ++i)
            capture.AddReceived(Block(i, 100000));
        ASSERT_TRUE(WaitFor([&] { return !capture.IsActive(); }));
        for (int i = 0; i < 10; ++i)
            capture.AddReceived(Block(i, 100000));
        QTest::qWait(50);
        EXPECT_EQ(failed.size(), 1);
        EXPECT_FALSE(failed.first().first().toString().isEmpty());
        EXPECT_FALSE(capture.ErrorString().isEmpty());
    }
}

TEST(CaptureFile, StartFailsOnAFileThatCannotBeOpened)
{
    TCaptureFile capture;
    EXPECT_FALSE(capture.Start(u"/nonexistent-dir/x.bin"_s, TCaptureFile::TFormat::Raw, false));
    EXPECT_FALSE(capture.IsActive());
    EXPECT_FALSE(capture.ErrorString().isEmpty());
    capture.AddReceived("ignored");
}

// Stopping with data still queued writes it all; destroying a running capture is safe.
TEST(CaptureFile, StopWritesWhatIsQueued)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"q.bin"_s);
    QByteArray expected;
    {
        TCaptureFile capture;
        ASSERT_TRUE(capture.Start(fileName, TCaptureFile::TFormat::Raw, true));
        for (int i = 0; i < 200; ++i) {
            const QByteArray block = Block(i, 5000);
            if (i % 2)
                capture.AddSent(block);
            else
                capture.AddReceived(block);
            expected += block;
        }
    }
    EXPECT_EQ(ReadAll(fileName), expected);
}

} // namespace
