// Keys typed in the terminal view reach the line of the serial port it shows.

#include "controls/TerminalView.h"
#include "tests/monitor/ItemsFixture.h"

#include <QTest>

namespace {

class MonitorTerminal : public SerialItemsFixture
{};

TEST_F(MonitorTerminal, EditingAndAltKeysReachTheLine)
{
    StartMonitor();
    auto *terminal = Find<TAdTerminal>(*frame, "apdTerminal");
    terminal->setFocus();
    QTest::keyClick(terminal, Qt::Key_Delete);
    QTest::keyClick(terminal, Qt::Key_Home);
    QTest::keyClick(terminal, Qt::Key_F1);
    QTest::keyClick(terminal, Qt::Key_X, Qt::AltModifier);
    const QByteArray expected("\x1b[3~\x1b[H\x1bOP\x1bx");
    EXPECT_EQ(peer->read(int(expected.size())).toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
