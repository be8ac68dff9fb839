/*
 * Lists the auto-send interval menu entries, with captions in seconds and tags in milliseconds,
 * and checks the entry whose tag is AutoSendStartInterval.
 */
#include "core/AutoSendIntervals.h"

using namespace Qt::StringLiterals;

QList<TMenuItemData> AutoSendIntervals()
{
    return {
        {.caption = u"0.1초"_s, .tag = 100},
        {.caption = u"0.2초"_s, .tag = 200},
        {.caption = u"0.5초"_s, .tag = 500},
        {.caption = u"1초"_s, .tag = AutoSendStartInterval, .checked = true},
        {.caption = u"2초"_s, .tag = 2000},
        {.caption = u"5초"_s, .tag = 5000},
        {.caption = u"10초"_s, .tag = 10000},
        {.caption = u"20초"_s, .tag = 20000},
        {.caption = u"30초"_s, .tag = 30000},
        {.caption = u"60초"_s, .tag = 60000},
    };
}

QString AutoSendStartCaption()
{
    // Must match the caption of the entry tagged AutoSendStartInterval in AutoSendIntervals.
    return u"1초"_s;
}
