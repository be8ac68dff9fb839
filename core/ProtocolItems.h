#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <string_view>

// The frame elements the five protocol choosers offer, in chooser item order. A chooser's
// index is stored in the settings file, so these values are part of its format: elements
// are only ever appended, never reordered or removed.
enum class TProtocolItem {
    none,
    stx,
    etx,
    data,
    checkSum,
    xorByte,
    markedXor,
    crc16,
    crc32,
    enter
};

constexpr int ProtocolItemCount = 10;

// What one element adds to a frame: its bytes and its cells for the sent-data grid row.
struct TFrameElement
{
    QByteArray bytes;
    QStringList cells;
};

// One row of the element table: everything the choosers, the help panel and the frame
// composer know about an element.
struct TProtocolItemInfo
{
    TProtocolItem item;
    // The caption in the chooser.
    std::u16string_view name;
    // Its lines on the help panel; unused lines are empty.
    std::array<std::u16string_view, 3> help;
    // Its bytes and cells for the data `sendData`; every check is taken over sendData alone.
    TFrameElement (*make)(const QByteArray &sendData);
};

// The element table in chooser item order.
std::span<const TProtocolItemInfo, ProtocolItemCount> ProtocolItemTable();

// The chooser index of an element.
constexpr int ProtocolItemIndex(TProtocolItem item)
{
    return int(item);
}

// The caption of element `index` ("-", "stx", ..., "Enter($D$A)"); empty outside 0..9.
QString ProtocolItemName(int index);

// All ten captions in item order.
QStringList ProtocolItemNames();

// The help panel's lines about the elements, in item order.
QStringList ProtocolHelpLines();

// Element `index` for the data `sendData`. Every check is taken over sendData alone.
// An index outside 0..9 (a chooser without a selection) gives nothing.
TFrameElement ProtocolElement(int index, const QByteArray &sendData);

// A whole frame: the elements of the five choosers concatenated in chooser order, and their
// cells one after the other. Cells are not limited here; the grid drops what does not fit.
struct TComposedFrame
{
    QByteArray bytes;
    QStringList cells;
};

TComposedFrame ComposeFrame(const std::array<int, 5> &itemIndices, const QByteArray &sendData);
