#pragma once

#include <QByteArray>

#include <optional>

// Received bytes a port keeps for GetChar and ReadAll, in order. Bytes taken one at a time
// are not moved until enough are taken, so reading a flood byte by byte stays linear.
class TInputQueue
{
public:
    void Append(const QByteArray &data);
    bool Ready() const { return FPos < FBytes.size(); }
    // The next byte, or nothing when none waits.
    std::optional<char> Take();
    // Every waiting byte; the queue is empty after it.
    QByteArray TakeAll();
    // The waiting bytes, left in the queue.
    QByteArray Waiting() const { return FBytes.mid(FPos); }
    void Clear();

private:
    QByteArray FBytes;
    qsizetype FPos = 0;
};
