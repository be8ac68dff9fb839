// Sending and receiving end to end over a pty pair and over loopback TCP.

#include "controls/KvCrtPanel.h"
#include "controls/KvGradiSpeedBtn.h"
#include "controls/StringGrid.h"
#include "core/ReceiveRecord.h"
#include "monitor/MonitorLink.h"
#include "monitor/ReceiveViews.h"
#include "ports/SerialPort.h"
#include "ports/WinsockPort.h"
#include "tests/monitor/MonitorFixture.h"
#include "tests/support/PtyPair.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// Colour counted on the crtTR panel to detect the echo of sent text: the count is zero before
// anything is sent and must rise after a send.
const QRgb EchoBlue = qRgb(0x16, 0x83, 0xE4);

// Reads columns 1 to count of one row and skips column 0, which holds the row title such as Tns or
// Rcv; cells never written come back empty, so an expected list can end in {} to prove nothing was
// written past the data.
QStringList RowCells(TStringGrid *grid, int row, int count)
{
    QStringList cells;
    for (int col = 1; col <= count; ++col)
        cells.append(grid->Cell(col, row));
    return cells;
}

} // namespace

// A frame whose serial port is one end of a pty pair named COM7 in the settings file.
class SerialMonitor : public MonitorFixture
{
protected:
    // The settings file is written before MakeMonitor so the frame reads COM7 as pty end A with
    // Port num 7 and opens it by itself at start; the peer holds end B and sees exactly what the
    // frame sends. A failed open prints the port label's tooltip, which carries the reason.
    void SetUp() override
    {
        ASSERT_TRUE(pty.isReady());
        WriteIni("[ports]\nCOM7=" + pty.deviceA().toUtf8() + "\n[comport0]\nPort num=7\n");
        frame = MakeMonitor(0);
        peer = std::make_unique<PtyPeer>(pty.deviceB());
        ASSERT_TRUE(peer->isOpen());
        ASSERT_TRUE(frame->Link().portCom->Open())
            << Find<QLabel>(*frame, "labPortNumber")->toolTip().toStdString();
    }

    // Index i goes to the box named chk(i+1), so the array runs chk1 to chk5 in order.
    void SelectChoosers(const std::array<int, 5> &indices)
    {
        for (size_t i = 0; i < indices.size(); ++i)
            frame->findChild<QComboBox *>(u"chk"_s + QString::number(i + 1))
                ->setCurrentIndex(indices[i]);
    }

    // Members are destroyed in reverse order, so peer and frame go before pty and the pair never
    // closes under an open port.
    PtyPair pty;
    std::unique_ptr<TfrmMonitor> frame;
    std::unique_ptr<PtyPeer> peer;
};

TEST_F(SerialMonitor, StoredPortOpensAtStart)
{
    EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"7"_s);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"7"_s);
    EXPECT_TRUE(Find<TkvGradiSpeedButton>(*frame, "btnOpen")->isEnabled());
}

// Sending stays disabled while the send box is empty; F5 is the send key of tag 0.
TEST_F(SerialMonitor, F5SendsTheTextAndEchoesItOnBlue)
{
    EXPECT_FALSE(Find<QAction>(*frame, "actSendData")->isEnabled());
    SetText(*frame, u"ABC"_s);
    EXPECT_TRUE(Find<QAction>(*frame, "actSendData")->isEnabled());
    EXPECT_EQ(CountPixels(Find<TkvCrtPanel>(*frame, "crtTR"), EchoBlue), 0);

    Press(*frame, Qt::Key_F5);
    EXPECT_EQ(peer->read(3), QByteArray("ABC"));
    EXPECT_GT(CountPixels(Find<TkvCrtPanel>(*frame, "crtTR"), EchoBlue), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Indices {1,3,2,4,9} frame the data as 02, the data, 03, the sum as two hex characters, then CR
// LF: 0x41+0x42+0x43 is 0xC6, sent as the characters C and 6 (43 36), so the sum covers only the
// data and not 02 or 03. Row 1 shows the nine bytes sent and column 10 stays empty.
TEST_F(SerialMonitor, ChoosersFrameTheDataAndFillTheTnsRow)
{
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    SetText(*frame, u"ABC"_s);
    SelectChoosers({1, 3, 2, 4, 9});
    Press(*frame, Qt::Key_F5);
    EXPECT_EQ(peer->read(9), QByteArray::fromHex("024142430343360D0A"));
    EXPECT_EQ(
        RowCells(Find<TStringGrid>(*frame, "grdSnap"), 1, 10),
        QStringList(
            {u"02"_s, u"A"_s, u"B"_s, u"C"_s, u"03"_s, u"C"_s, u"6"_s, u"(0d)"_s, u"(0a)"_s, {}}));
    EXPECT_EQ(RowCells(Find<TStringGrid>(*frame, "grdSnap"), 2, 1), QStringList({QString()}));
}

// Indices {1,3,9,0,0} give 02 A T CR LF, index 0 adding nothing; the record must hold the 5 sent
// bytes and then the 4 received as two chunks, ending at offset 9.
TEST_F(SerialMonitor, RecordKeepsTheFrameSentAndTheAnswerInOrder)
{
    SelectChoosers({1, 3, 9, 0, 0});
    SetText(*frame, u"AT"_s);
    Press(*frame, Qt::Key_F5);
    ASSERT_EQ(peer->read(5),
              QByteArray("\x02"
                         "AT\r\n"));
    ASSERT_TRUE(peer->write("OK\r\n"));
    const TReceiveRecord &record = frame->Link().Record();
    // The answer arrives through the event loop, so the test polls until all 9 bytes are recorded.
    ASSERT_TRUE(WaitFor([&] { return record.EndOffset() == 9; }));
    ASSERT_EQ(record.ChunkCount(), 2);
    EXPECT_EQ(record.Chunk(0).FDirection, TRecordDirection::Sent);
    EXPECT_EQ(record.Chunk(1).FDirection, TRecordDirection::Received);
    EXPECT_EQ(record.Bytes(0, 9),
              QByteArray("\x02"
                         "AT\r\nOK\r\n"));
}

// F6 sends as F5 does; the braces make the text hex bytes, so {41 42} goes out as AB.
TEST_F(SerialMonitor, RefreshAndSendKeySendsToo)
{
    SetText(*frame, u"{41 42}"_s);
    Press(*frame, Qt::Key_F6);
    EXPECT_EQ(peer->read(2), QByteArray("AB"));
}

// One answer must reach the grid, the hex view and the terminal; the white pixel count is taken
// after the echo so only the answer can raise it.
TEST_F(SerialMonitor, AnswerShowsInAllThreeViews)
{
    Find<QCheckBox>(*frame, "chkHexMonitor")->setChecked(true);
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    SetText(*frame, u"ABC"_s);
    Press(*frame, Qt::Key_F5);
    ASSERT_EQ(peer->read(3), QByteArray("ABC"));
    const int whiteBefore = CountPixels(Find<TkvCrtPanel>(*frame, "crtTR"), qRgb(255, 255, 255));

    ASSERT_TRUE(peer->write("OK\r\n"));
    // SnapCol is the next free column, starting at 1, so four bytes move it to 5.
    ASSERT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 5; }));
    EXPECT_EQ(RowCells(Find<TStringGrid>(*frame, "grdSnap"), 2, 5),
              QStringList({u"O"_s, u"K"_s, u"(0d)"_s, u"(0a)"_s, {}}));
    EXPECT_EQ(frame->ReceiveViews().HexCount(), 4);
    EXPECT_GT(CountPixels(Find<TkvCrtPanel>(*frame, "crtTR"), qRgb(255, 255, 255)), whiteBefore);
}

// After ClosePort, F5, F6 and a direct trigger must all send nothing while the label still shows 7
// and the earlier ABC stays in the grid. After ReopenPort the peer must read no bytes, so nothing
// was held back while closed.
TEST_F(SerialMonitor, ClosedPortMakesF5DoNothingAndKeepsTheGrid)
{
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    SetText(*frame, u"ABC"_s);
    Press(*frame, Qt::Key_F5);
    ASSERT_EQ(peer->read(3), QByteArray("ABC"));

    frame->ClosePort();
    EXPECT_FALSE(Find<QAction>(*frame, "actSendData")->isEnabled());
    EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"7"_s);
    Press(*frame, Qt::Key_F5);
    Press(*frame, Qt::Key_F6);
    Find<QAction>(*frame, "actSendData")->trigger();
    EXPECT_EQ(RowCells(Find<TStringGrid>(*frame, "grdSnap"), 1, 3),
              QStringList({u"A"_s, u"B"_s, u"C"_s}));

    frame->ReopenPort();
    ASSERT_TRUE(frame->Link().portCom->Open());
    EXPECT_EQ(peer->readAvailable(200), QByteArray());
}

// Seventeen bytes move SnapCol to 18 and leave HexAddress at 16; F11, the clear key of tag 0,
// resets both while the row titles and check boxes stay.
TEST_F(SerialMonitor, ClearKeyEmptiesEveryView)
{
    Find<QCheckBox>(*frame, "chkHexMonitor")->setChecked(true);
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    ASSERT_TRUE(peer->write("0123456789ABCDEFG"));
    ASSERT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 18; }));
    EXPECT_EQ(frame->ReceiveViews().HexAddress(), 16);

    Press(*frame, Qt::Key_F11);
    EXPECT_EQ(frame->ReceiveViews().HexAddress(), 0);
    EXPECT_EQ(frame->ReceiveViews().HexCount(), 0);
    EXPECT_EQ(frame->ReceiveViews().SnapCol(), 1);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(1, 2), QString());
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(0, 2), u"Rcv"_s);
    EXPECT_TRUE(Find<QCheckBox>(*frame, "chkHexMonitor")->isChecked());
}

// SaveSettings closes the port, writes the send box to SendItem01.txt with CR LF line ends and
// stores each chooser index under keys 1 to 5 of comport0.
TEST_F(SerialMonitor, CloseLeavesSettingsAndSendItemOne)
{
    SetText(*frame, u"AB\nCD"_s);
    SelectChoosers({1, 3, 2, 0, 9});
    frame->SaveSettings();
    EXPECT_FALSE(frame->Link().portCom->Open());
    EXPECT_EQ(ReadFile(u"SendItem01.txt"_s), QByteArray("AB\r\nCD"));
    const QStringList stored = {u"1"_s, u"3"_s, u"2"_s, u"0"_s, u"9"_s};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(IniValue(u"comport0"_s, QString::number(i + 1)), stored[i]);
    EXPECT_EQ(IniValue(u"comport0"_s, u"Port num"_s), u"7"_s);
    // Nothing more reaches a frame that has been shut down.
    ASSERT_TRUE(peer->write("late"));
    // The late bytes are drained from the pty; they must not bring sending back on.
    peer->readAvailable(100);
    EXPECT_FALSE(Find<QAction>(*frame, "actSendData")->isEnabled());
}

using CheckSumTable = MonitorFixture;

// For ABC the sum 198 is 00c6 in hex, its 16-bit complement FFFF-00C6 is ff39, and the xor
// 41^42^43 is 0x40, shown as 64. Line breaks are dropped, so A\nB\nC matches ABC and text of only
// line breaks leaves every cell empty, while {} is zero bytes and gives ffff for the complement
// and crc32.
TEST_F(CheckSumTable, FollowsTheSendBox)
{
    const struct
    {
        const char16_t *text;
        QStringList cells; // (1,1) (2,1) (1,2) (2,2) (2,3) (1,4) (2,4) (1,5) (2,5) (2,6)
    } cases[] = {
        {u"ABC",
         {u"3"_s, u"3"_s, u"198"_s, u"00c6"_s, u"ff39"_s, u"64"_s, u"0040"_s, u"17697"_s, u"4521"_s,
          u"fcb7"_s}},
        {u"{}",
         {u"0"_s, u"0"_s, u"0"_s, u"0000"_s, u"ffff"_s, u"0"_s, u"0000"_s, u"0"_s, u"0000"_s,
          u"ffff"_s}},
        {u"\n\n", {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}}},
        {u"A\nB\nC",
         {u"3"_s, u"3"_s, u"198"_s, u"00c6"_s, u"ff39"_s, u"64"_s, u"0040"_s, u"17697"_s, u"4521"_s,
          u"fcb7"_s}},
    };
    // Column and row of each checked cell, in the order of the cells list; (1,3) and (1,6) are
    // left out because they hold * in every case.
    const int positions[][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {2, 3},
                                {1, 4}, {2, 4}, {1, 5}, {2, 5}, {2, 6}};
    auto frame = MakeMonitor(0);
    for (const auto &c : cases) {
        SetText(*frame, QString::fromUtf16(c.text));
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(
                Find<TStringGrid>(*frame, "grdCheckSum")->Cell(positions[i][0], positions[i][1]),
                c.cells[i])
                << QString::fromUtf16(c.text).toStdString() << " cell " << i;
        EXPECT_EQ(Find<TStringGrid>(*frame, "grdCheckSum")->Cell(1, 3), u"*"_s);
        EXPECT_EQ(Find<TStringGrid>(*frame, "grdCheckSum")->Cell(1, 6), u"*"_s);
    }
}

// The same over TCP: the frame's TCP port connects as a client to a server of the test.
class TcpMonitor : public MonitorFixture
{
protected:
    // The tag 1 frame switches to its TCP port and connects as a client to the test's server on a
    // free local port; the wait needs both the port open and the connection pending so that peer
    // is not null.
    void SetUp() override
    {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        frame = MakeMonitor(1);
        Find<QRadioButton>(*frame, "radWinSock")->setChecked(true);
        frame->Link().portSock->SetWsMode(TWsMode::wsClient);
        frame->Link().portSock->SetWsAddress(u"127.0.0.1"_s);
        frame->Link().portSock->SetWsPort(server.serverPort());
        frame->Link().portSock->SetOpen(true);
        ASSERT_TRUE(WaitFor(
            [&] { return frame->Link().portSock->Open() && server.hasPendingConnections(); }));
        // The accepted socket is a child of server, so it goes with it; frame, declared after
        // server, is destroyed first.
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
    }

    // TCP may deliver the bytes in pieces, so reads are gathered until count bytes have come; on
    // timeout whatever arrived is returned and the caller's comparison fails.
    QByteArray PeerRead(int count)
    {
        QByteArray data;
        WaitFor([&] {
            data += peer->readAll();
            return data.size() >= count;
        });
        return data;
    }

    QTcpServer server;
    std::unique_ptr<TfrmMonitor> frame;
    QTcpSocket *peer = nullptr;
};

// F7 is the send key of tag 1; the same chooser indices as over the pty must give the same nine
// bytes over TCP.
TEST_F(TcpMonitor, SendsFramesAndShowsTheAnswer)
{
    EXPECT_TRUE(frame->Connected());
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    Find<QCheckBox>(*frame, "chkHexMonitor")->setChecked(true);
    SetText(*frame, u"ABC"_s);
    Find<QComboBox>(*frame, "chk1")->setCurrentIndex(1);
    Find<QComboBox>(*frame, "chk2")->setCurrentIndex(3);
    Find<QComboBox>(*frame, "chk3")->setCurrentIndex(2);
    Find<QComboBox>(*frame, "chk4")->setCurrentIndex(4);
    Find<QComboBox>(*frame, "chk5")->setCurrentIndex(9);
    Press(*frame, Qt::Key_F7);
    EXPECT_EQ(PeerRead(9), QByteArray::fromHex("024142430343360D0A"));
    EXPECT_GT(CountPixels(Find<TkvCrtPanel>(*frame, "crtTR"), EchoBlue), 0);

    peer->write("OK\r\n");
    ASSERT_TRUE(WaitFor([&] { return frame->ReceiveViews().SnapCol() == 5; }));
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(3, 2), u"(0d)"_s);
    EXPECT_EQ(frame->ReceiveViews().HexCount(), 4);
}

TEST_F(TcpMonitor, RefusedSendIsReportedAndTheWindowGoesOn)
{
    // A peer that stops reading: the system's buffers fill, then the port keeps what it cannot
    // hand on, up to its limit.
    peer->setReadBufferSize(1024);
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    SetText(*frame, QString(64 * 1024, u'A'));
    // Sends 64 KiB per trigger until the first error, with 400 as a bound so the loop ends if none
    // comes; processEvents lets the socket write between triggers.
    for (int i = 0; i < 400 && errors.isEmpty(); ++i) {
        Find<QAction>(*frame, "actSendData")->trigger();
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(errors.isEmpty())
        << frame->Link().portSock->PendingOut() << " "
        << Find<QAction>(*frame, "actSendData")->isEnabled() << " " << frame->SendData().size();
    EXPECT_TRUE(Find<QAction>(*frame, "actSendData")->isEnabled());
    // The frames before it went out and showed; the refused one is nowhere in the grid.
    auto *grid = Find<TStringGrid>(*frame, "grdSnap");
    EXPECT_EQ(grid->Cell(0, 1), u"Tns"_s);
    for (int col = 1; col < grid->ColCount(); ++col)
        EXPECT_TRUE(grid->Cell(col, 1).isEmpty()) << "column " << col;
}

// Closing the server side must reach the frame through the event loop and turn sending off.
TEST_F(TcpMonitor, PeerLeavingDisablesSending)
{
    SetText(*frame, u"ABC"_s);
    EXPECT_TRUE(Find<QAction>(*frame, "actSendData")->isEnabled());
    peer->close();
    ASSERT_TRUE(WaitFor([&] { return !Find<QAction>(*frame, "actSendData")->isEnabled(); }));
}
