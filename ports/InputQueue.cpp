/*
 * Holds received bytes in one array read from a moving position, and empties the array whenever
 * its last byte is taken.
 */
#include "ports/InputQueue.h"

#include <utility>

void TInputQueue::Append(const QByteArray &data)
{
    // Taken bytes are cut off only when all are taken or more than 64 KiB are, so removal stays
    // rare.
    if (FPos > 0 && (FPos == FBytes.size() || FPos > 64 * 1024)) {
        FBytes.remove(0, FPos);
        FPos = 0;
    }
    if (FBytes.isEmpty())
        FBytes = data;
    else
        FBytes.append(data);
}

std::optional<char> TInputQueue::Take()
{
    if (FPos >= FBytes.size())
        return std::nullopt;
    const char c = FBytes.at(FPos++);
    if (FPos == FBytes.size())
        Clear();
    return c;
}

QByteArray TInputQueue::TakeAll()
{
    QByteArray all = FPos == 0 ? std::exchange(FBytes, QByteArray()) : FBytes.mid(FPos);
    Clear();
    return all;
}

void TInputQueue::Clear()
{
    FBytes.clear();
    FPos = 0;
}
