#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

// A ring of the most recent port activity: bytes read and written, opens, closes, errors.
// Adding costs a copy into preallocated slots; the text is only made when written out.
class TTraceLog
{
public:
    enum class TKind : quint8 { Read, Write, Event };

    explicit TTraceLog(int capacity);

    int Capacity() const { return FCapacity; }
    // Entries held, at most Capacity(); the oldest are overwritten first.
    int Count() const { return FCount; }

    // Bytes moved; long chunks take several entries.
    void AddData(TKind direction, QByteArrayView bytes);
    void AddEvent(const QString &text);
    void Clear();

    // One line per entry, oldest first: local time, "R", "W" or "*", then the bytes in
    // hexadecimal or the event's text.
    QByteArray Text() const;
    // Replaces the file with Text(); false when it cannot be written, or when the name
    // holds anything but a regular file of the user's own (a link, a FIFO, a directory).
    bool WriteTo(const QString &fileName) const;

private:
    static constexpr int PayloadSize = 22;
    static constexpr int BytesPerDataEntry = 16;

    enum class TSlotKind : quint8 { Read, Write, Event, EventMore };
    struct TSlot
    {
        qint64 msecs;
        TSlotKind kind;
        quint8 length;
        char payload[PayloadSize];
    };

    TSlot &NextSlot();
    template<typename Sink>
    void Format(Sink &&sink) const;

    int FCapacity;
    std::vector<TSlot> FSlots; // allocated on first use
    int FNext = 0;
    int FCount = 0;
};
