// Automatic sending over a pty pair: the interval menu, the switch, and each tick's fresh frame.

#include "controls/KvColorPanel.h"
#include "controls/KvGradiSpeedBtn.h"
#include "tests/monitor/ItemsFixture.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

using AutoSend = SerialItemsFixture;

// Captions of the auto-send items that are ticked; the tests expect exactly one at a time.
QStringList CheckedItems(const TfrmMonitor &frame)
{
    QStringList checked;
    for (QAction *item : frame.Menus().AutoSendItems)
        if (item->isChecked())
            checked.append(item->text());
    return checked;
}

TEST_F(AutoSend, StartsOffAtOneSecond)
{
    StartMonitor();
    EXPECT_EQ(Find<TkvColorPanel>(*frame, "pnlInterval")->Caption(), u"1초"_s);
    EXPECT_EQ(CheckedItems(*frame), QStringList{u"1초"_s});
    EXPECT_EQ(Find<QAction>(*frame, "mn1sec")->text(), u"1초"_s);
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend")->Down());
    EXPECT_FALSE(Find<QTimer>(*frame, "tmrAutoSend")->isActive());
    // The timer keeps the chosen interval even while it is stopped, so turning it on needs no
    // other setting.
    EXPECT_EQ(Find<QTimer>(*frame, "tmrAutoSend")->interval(), 1000);
    const QStringList captions = {u"0.1초"_s, u"0.2초"_s, u"0.5초"_s, u"1초"_s,  u"2초"_s,
                                  u"5초"_s,   u"10초"_s,  u"20초"_s,  u"30초"_s, u"60초"_s};
    // Each item's tag is its interval in milliseconds, the value that ends up in the timer: "1초"
    // gives 1000.
    const QList<int> tags = {100, 200, 500, 1000, 2000, 5000, 10000, 20000, 30000, 60000};
    ASSERT_EQ(Find<QMenu>(*frame, "popAutoSend")->actions().size(), captions.size());
    for (qsizetype i = 0; i < captions.size(); ++i) {
        EXPECT_EQ(Find<QMenu>(*frame, "popAutoSend")->actions()[i]->text(), captions[i]);
        EXPECT_EQ(TSendMenus::ItemTag(Find<QMenu>(*frame, "popAutoSend")->actions()[i]), tags[i]);
    }
}

// Each tick parses the text afresh: seconds and hundredths of the tick, then CR LF.
TEST_F(AutoSend, EveryTickSendsAFreshFrameUntilSwitchedOff)
{
    StartMonitor();
    SetText(*frame, u":S:Z"_s);
    Find<QComboBox>(*frame, "chk1")->setCurrentIndex(3); // data
    Find<QComboBox>(*frame, "chk2")->setCurrentIndex(9); // CR LF

    Item(Find<QMenu>(*frame, "popAutoSend"), u"0.1초"_s)->trigger();
    EXPECT_EQ(Find<TkvColorPanel>(*frame, "pnlInterval")->Caption(), u"0.1초"_s);
    EXPECT_EQ(CheckedItems(*frame), QStringList{u"0.1초"_s});
    EXPECT_TRUE(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend")->Down());
    EXPECT_TRUE(Find<QTimer>(*frame, "tmrAutoSend")->isActive());
    EXPECT_EQ(Find<QTimer>(*frame, "tmrAutoSend")->interval(), 100);

    // Each frame is four digits (seconds and hundredths) plus CR LF, so four frames are 24 bytes;
    // the wait is at most 10 s.
    const QByteArray frames = peer->read(4 * 6, 10000);
    ASSERT_EQ(frames.size(), 4 * 6);
    QSet<QByteArray> distinct;
    // Static, so the pattern is compiled only once.
    static const QRegularExpression form(u"^\\d{4}\r\n$"_s);
    for (int i = 0; i < 4; ++i) {
        const QByteArray one = frames.mid(i * 6, 6);
        EXPECT_TRUE(form.match(QString::fromLatin1(one)).hasMatch()) << one.toStdString();
        distinct.insert(one);
    }
    // With 100 ms ticks the hundredths differ from tick to tick, so two or more distinct frames
    // show that each tick parses the text again and does not reuse one frame.
    EXPECT_GT(distinct.size(), 1);

    Click(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend"));
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend")->Down());
    EXPECT_FALSE(Find<QTimer>(*frame, "tmrAutoSend")->isActive());
    // Bytes already written before the switch went off are drained first, so the 500 ms of silence
    // that follows shows that sending has stopped.
    peer->readAvailable(300); // what was already on its way
    EXPECT_EQ(peer->readAvailable(500), QByteArray());

    // The switch alone turns it on again, at the chosen interval.
    Click(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend"));
    EXPECT_TRUE(Find<QTimer>(*frame, "tmrAutoSend")->isActive());
    EXPECT_EQ(Find<QTimer>(*frame, "tmrAutoSend")->interval(), 100);
    // Turned back on, the switch sends at least one full frame within 10 s.
    EXPECT_EQ(peer->read(6, 10000).size(), 6);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(AutoSend, ChosenWhileClosedGoesOnOnceThePortOpens)
{
    StartMonitor(false);
    SetText(*frame, u"AB"_s);
    Item(Find<QMenu>(*frame, "popAutoSend"), u"0.2초"_s)->trigger();
    EXPECT_TRUE(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend")->Down());
    // With the port closed the switch stays down but cannot be clicked, and the timer still runs.
    EXPECT_FALSE(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend")->isEnabled());
    EXPECT_TRUE(Find<QTimer>(*frame, "tmrAutoSend")->isActive());
    // 600 ms is three 0.2 s ticks, and none of them reaches the peer while the port is closed.
    EXPECT_EQ(peer->readAvailable(600), QByteArray());

    // The monitor is given port 7 and opened by hand; the timer that is already running then sends
    // "AB" on each tick.
    frame->SetPortNumber(7);
    ASSERT_TRUE(frame->Link().portCom->Open());
    EXPECT_TRUE(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend")->isEnabled());
    EXPECT_EQ(peer->read(4, 10000), QByteArray("ABAB"));

    // Another interval while on keeps it on.
    Item(Find<QMenu>(*frame, "popAutoSend"), u"0.5초"_s)->trigger();
    EXPECT_TRUE(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend")->Down());
    EXPECT_EQ(Find<QTimer>(*frame, "tmrAutoSend")->interval(), 500);
    EXPECT_EQ(CheckedItems(*frame), QStringList{u"0.5초"_s});
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Ticks that fell due while the window was busy do not pile up into a burst afterwards.
TEST_F(AutoSend, LateTicksAreNotQueuedUp)
{
    StartMonitor();
    SetText(*frame, u"A"_s);
    Item(Find<QMenu>(*frame, "popAutoSend"), u"0.2초"_s)->trigger();
    ASSERT_EQ(peer->read(1, 10000), QByteArray("A"));

    // Sleeping blocks the event loop, so no tick can be handled during these 1200 ms.
    QThread::msleep(1200); // six intervals with no event handled
    // A predicate that never holds makes WaitFor spin the event loop for the full 100 ms, letting
    // any pending timer events run.
    WaitFor([] { return false; }, 100);
    Click(Find<TkvGradiSpeedButton>(*frame, "btnAutoSend"));
    const QByteArray after = peer->readAvailable(500);
    EXPECT_GE(after.size(), 1);
    // One or two bytes, not the six intervals that were missed, show that the late ticks were
    // folded into one.
    EXPECT_LE(after.size(), 2);
}

} // namespace
