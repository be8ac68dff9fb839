#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

// The frame elements the five protocol choosers offer, in chooser item order.
constexpr int ProtocolItemCount = 10;

// The caption of element `index` ("-", "stx", ..., "Enter($D$A)"); empty outside 0..9.
QString ProtocolItemName(int index);

// All ten captions in item order.
QStringList ProtocolItemNames();

// What one element adds to a frame: its bytes and its cells for the sent-data grid row.
struct TFrameElement
{
    QByteArray bytes;
    QStringList cells;
};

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
