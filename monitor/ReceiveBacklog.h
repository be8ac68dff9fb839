#pragma once

#include <QByteArray>

// Received bytes waiting to be shown. The frame shows them a slice per event-loop turn, so
// that input events are served between slices while a peer floods the line.
class TReceiveBacklog
{
public:
    void Append(const QByteArray &data);
    qsizetype Pending() const { return FData.size() - FPos; }
    bool IsEmpty() const { return Pending() == 0; }
    // Removes and returns up to `count` of the oldest bytes.
    QByteArray Take(qsizetype count);
    // Removes the `count` oldest bytes and returns the first `keepHead` of them.
    QByteArray Drop(qsizetype count, qsizetype keepHead);
    void Clear();

private:
    void Compact();

    QByteArray FData;
    qsizetype FPos = 0;
};
