#include "monitor/ReceiveBacklog.h"

#include <algorithm>

void TReceiveBacklog::Append(const QByteArray &data)
{
    if (IsEmpty()) {
        FData = data;
        FPos = 0;
        return;
    }
    Compact();
    FData.append(data);
}

QByteArray TReceiveBacklog::Take(qsizetype count)
{
    count = std::min(count, Pending());
    QByteArray slice = FData.mid(FPos, count);
    FPos += count;
    if (IsEmpty())
        Clear();
    return slice;
}

QByteArray TReceiveBacklog::Drop(qsizetype count, qsizetype keepHead)
{
    count = std::min(count, Pending());
    QByteArray head = FData.mid(FPos, std::min(count, keepHead));
    FPos += count;
    if (IsEmpty())
        Clear();
    return head;
}

void TReceiveBacklog::Clear()
{
    FData.clear();
    FPos = 0;
}

// Moves the waiting bytes to the front once the consumed part outweighs them, so the buffer
// never holds more than about twice what waits.
void TReceiveBacklog::Compact()
{
    if (FPos > 0 && FPos >= Pending()) {
        FData.remove(0, FPos);
        FPos = 0;
    }
}
