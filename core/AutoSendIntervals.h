#pragma once

#include "core/MenuItemData.h"

#include <QList>

// popAutoSend in menu order: the caption is what the interval panel shows, the Tag the
// timer interval in milliseconds; "1초" (1000 ms) is the one ticked at start.
QList<TMenuItemData> AutoSendIntervals();

// The interval every monitor starts with, and its caption.
constexpr int AutoSendStartInterval = 1000;
QString AutoSendStartCaption();
