// The views' pop-up menu on a real line (a socat pty pair): selections copy the bytes received,
// the record behind the views copies, saves and finds, a capture starts and stops.

#include "monitor/ReceiveMenu.h"

#include "controls/KvCrt.h"
#include "controls/StringGrid.h"
#include "core/CodePage.h"
#include "core/RecordExport.h"
#include "monitor/MonitorLink.h"
#include "monitor/ReceiveViews.h"
#include "ports/SerialPort.h"
#include "ports/WinsockPort.h"
#include "tests/monitor/MonitorFixture.h"
#include "tests/support/PtyPair.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Pty A is COM3 and "Port num=3" selects it, so the frame opens it. A PtyPeer on pty B plays the
// far end of the line.
class ReceiveMenuTest : public MonitorFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isReady());
        Open();
    }

    // `extraSettings` lands in the [comport0] section, because it is appended right after "Port
    // num=3".
    void Open(const QByteArray &extraSettings = {})
    {
        WriteIni("[ports]\nCOM3=" + pty.deviceA().toUtf8() + "\n[comport0]\nPort num=3\n"
                 + extraSettings);
        frame = MakeMonitor(0);
        ASSERT_TRUE(frame->Link().portCom->Open());
        peer = std::make_unique<PtyPeer>(pty.deviceB());
        ASSERT_TRUE(peer->isOpen());
    }

    // Sends bytes from the far end and waits until the views have taken them.
    void Receive(const QByteArray &bytes)
    {
        // The target is taken before writing, so bytes counted earlier do not end the wait.
        // FlushReceived runs once the count is reached, before any view is read.
        const qint64 target = frame->ReceivedBytes() + bytes.size();
        ASSERT_TRUE(peer->write(bytes));
        ASSERT_TRUE(WaitFor([&] { return frame->ReceivedBytes() >= target; }, 10000));
        frame->FlushReceived();
    }

    TReceiveMenu &Menu() { return frame->ReceiveMenu(); }
    TkvCrt *TextView() { return Find<TkvCrt>(*frame, "crtTR"); }
    TkvCrt *HexView() { return Find<TkvCrt>(*frame, "crtHex"); }

    // The centre of the cell that shows received byte `index`.
    static QPoint CellOf(const TkvCrt &crt, qint64 index)
    {
        // Each cell of the grid is scanned for the one whose source is `index`. The x value is col
        // * CharWidth + 3 + CharWidth / 2. For example, with a CharWidth of 8, column 2 gives 16 +
        // 3 + 4 = 23. ADD_FAILURE does not stop the test, and the result is then (0, 0).
        const TCrtText &text = crt.Text();
        for (int row = 0; row < text.Rows(); ++row)
            for (int col = 0; col < text.Cols(); ++col)
                if (text.CellSource(row, col) == index)
                    return QPoint(col * crt.CharWidth() + 3 + crt.CharWidth() / 2,
                                  row * crt.LineHeight() + 4 + crt.LineHeight() / 2);
        ADD_FAILURE() << "byte " << index << " not shown";
        return {};
    }

    static void Drag(QWidget *widget, QPoint from, QPoint to)
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    }

    // Reads the raw bytes stored under application/octet-stream, or an empty array when the
    // clipboard holds no mime data.
    static QByteArray ClipboardBytes()
    {
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        return mime ? mime->data(u"application/octet-stream"_s) : QByteArray();
    }

    PtyPair pty;
    std::unique_ptr<TfrmMonitor> frame;
    std::unique_ptr<PtyPeer> peer;
};

} // namespace

// With 80 columns, "a" sits at index 76 and "b" at 77. The drag from `a` to `a + 5` spans six
// bytes: a, b, \r, \n and the two bytes of "가", across the row end.
TEST_F(ReceiveMenuTest, DragInTheTextViewCopiesTheBytesAcrossARowEndAndATwoByteCharacter)
{
    TkvCrt *crt = TextView();
    const int cols = crt->ManyCol();
    ASSERT_GT(cols, 8);
    // Printable bytes up to two cells before the row end, then codes: "0d" ends the row,
    // "0a" and the two bytes of "가" start the next.
    const QByteArray line = QByteArray(cols - 4, 'x') + "ab\r\n\xb0\xa1OK";
    Receive(line);
    const qint64 a = line.indexOf("ab");
    Drag(crt, CellOf(*crt, a), CellOf(*crt, a + 5));
    ASSERT_TRUE(crt->HasSelection());
    QApplication::clipboard()->clear();
    crt->setFocus();
    QTest::keyClick(crt, Qt::Key_C, Qt::ControlModifier);
    // The clipboard carries the raw bytes as well as text in which the two bytes are decoded as
    // "가".
    EXPECT_EQ(ClipboardBytes(), QByteArray("ab\r\n\xb0\xa1"));
    EXPECT_EQ(QApplication::clipboard()->text(), u"ab\r\n가"_s);

    // The menu's Copy does the same for the view it was opened on.
    QApplication::clipboard()->clear();
    // ChooseView sets the view that the menu's actions work on.
    Menu().ChooseView(crt);
    ASSERT_TRUE(Menu().actCopy->isEnabled());
    Menu().actCopy->trigger();
    EXPECT_EQ(ClipboardBytes(), QByteArray("ab\r\n\xb0\xa1"));
}

// Received bytes are 0x30 + i, except byte 17, which is \r. Dragging over bytes 14 to 18 gives 3e
// 3f 40 0d 42.
TEST_F(ReceiveMenuTest, DragInTheHexViewCopiesHexAcrossARowAndEachRowTellsWhenItArrived)
{
    Find<QCheckBox>(*frame, "chkHexMonitor")->setChecked(true);
    QByteArray data;
    for (int i = 0; i < 40; ++i)
        data.append(char(0x30 + i));
    data[17] = '\r';
    Receive(data);
    TkvCrt *crt = HexView();
    Drag(crt, CellOf(*crt, 14), CellOf(*crt, 18));
    QApplication::clipboard()->clear();
    crt->setFocus();
    QTest::keyClick(crt, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"3e 3f 40 0d 42"_s);
    EXPECT_EQ(ClipboardBytes(), data.mid(14, 5));

    // The second row starts with byte 16.
    const qint64 offset = Menu().RecordOffsetOf(16);
    ASSERT_EQ(offset, 16);
    // Row 1's tip is the arrival time of its first record byte, formatted to the millisecond.
    const QString tip = Menu().HexRowTip(1);
    EXPECT_EQ(tip,
              QDateTime::fromMSecsSinceEpoch(frame->Link().Record().TimeAt(16))
                  .toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s));
}

TEST_F(ReceiveMenuTest, GridCellsCopyAsHex)
{
    Find<QCheckBox>(*frame, "chkGridMonitor")->setChecked(true);
    // Four bytes, one of them a control code and one above 0x7f. Each copies as two hex digits,
    // separated by spaces.
    Receive("AB\r\xff");
    auto *grid = Find<TStringGrid>(*frame, "grdSnap");
    Drag(grid->viewport(), grid->CellRect(1, 2).center(), grid->CellRect(4, 2).center());
    QApplication::clipboard()->clear();
    grid->setFocus();
    QTest::keyClick(grid->viewport(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"41 42 0d ff"_s);
}

// A peer on the loopback pouring bytes in faster than the views draw them.
using ReceiveFlood = MonitorFixture;

TEST_F(ReceiveFlood, CopyAllReceivedHoldsEveryByteOfAFlood)
{
    // Listening on port 0 yields a free port. The probe is closed so that the monitor, in server
    // mode, can listen on that port itself.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    WriteIni("[comport0]\nTcp port=" + QByteArray::number(port) + "\n");
    auto frame = MakeMonitor(0);
    Find<QCheckBox>(*frame, "chkHexMonitor")->setChecked(true);
    Find<QRadioButton>(*frame, "radWinSock")->click();
    Find<QCheckBox>(*frame, "chkServerMode")->click();
    ASSERT_TRUE(frame->Link().portSock->Open());

    // Printable bytes only: the telnet rules leave them as they are.
    QByteArray data(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(32 + (i * 7 + i / 251) % 95);
    std::atomic<bool> done{false};
    // The writer thread sends the whole 8 MiB over a plain socket and stops at the first failed
    // write. `done` is set even if the connect fails, so the wait below still ends.
    std::thread writer([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            for (qsizetype at = 0; at < data.size();) {
                const ssize_t n = ::write(fd, data.constData() + at, size_t(data.size() - at));
                if (n <= 0)
                    break;
                at += n;
            }
        }
        done = true;
        QThread::msleep(200); // let the last bytes go before the connection ends
        ::close(fd);
    });
    // Once the peer is connected, the main thread sleeps without running its event loop, so
    // received bytes pile up unhandled.
    ASSERT_TRUE(WaitFor([&] { return frame->Link().portSock->PeerConnected(); }, 10000));
    // A window busy for a moment meets a heap of bytes when it comes back.
    QThread::msleep(300);
    const bool all = WaitFor([&] { return done && frame->ReceivedBytes() >= data.size(); }, 60000);
    // The thread is joined before the ASSERT: a std::thread still joinable when the test returns
    // would end the program.
    writer.join();
    ASSERT_TRUE(all) << frame->ReceivedBytes();
    frame->FlushReceived();
    // Whether the views had to skip depends on the machine's pace; the record never does.

    QApplication::clipboard()->clear();
    TReceiveMenu &menu = frame->ReceiveMenu();
    menu.ChooseView(Find<TkvCrt>(*frame, "crtHex"));
    // Copy all received takes its bytes from the record, so all 8 MiB must match even if the views
    // skipped some.
    menu.actCopyAll->trigger();
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->data(u"application/octet-stream"_s) == data);
}

TEST_F(ReceiveMenuTest, SaveReceivedAsGivesTheBytesBackInEachFormat)
{
    // With the _ba literal, the embedded zero byte and the bytes after it are part of the array.
    const QByteArray first = "hello\r\n\x00\xb0\xa1"_ba;
    Receive(first);
    // The sent frame goes into the record. Only the hex dump brings it back, tagged as sent.
    frame->Link().RecordSent("sent"); // sent frames are in the dump only
    Receive("world");
    const QByteArray received = first + "world";

    struct Case
    {
        TReceiveMenu::TSaveFormat format;
        const char *name;
    };
    for (const Case &c : {Case{TReceiveMenu::TSaveFormat::Raw, "raw.bin"},
                          Case{TReceiveMenu::TSaveFormat::HexDump, "dump.txt"},
                          Case{TReceiveMenu::TSaveFormat::Text, "text.txt"}}) {
        const QString path = home.file(QString::fromLatin1(c.name));
        // The dialog hook is replaced: it chooses the format through its reference argument and
        // returns the path, so no dialog opens.
        Menu().AskSaveFile = [&](QWidget *, TReceiveMenu::TSaveFormat &format) {
            format = c.format;
            return path;
        };
        Menu().actSaveAs->trigger();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray saved = file.readAll();
        switch (c.format) {
        case TReceiveMenu::TSaveFormat::Raw:
            EXPECT_EQ(saved, received);
            break;
        case TReceiveMenu::TSaveFormat::HexDump: {
            bool ok = false;
            QByteArray rx;
            QByteArray tx;
            // ParseDump's lines are split by direction and their data joined, so received and sent
            // bytes are compared separately.
            for (const TDumpLine &line : ParseDump(saved, &ok))
                (line.FDirection == TRecordDirection::Received ? rx : tx) += line.FData;
            EXPECT_TRUE(ok);
            EXPECT_EQ(rx, received);
            EXPECT_EQ(tx, QByteArray("sent"));
            break;
        }
        case TReceiveMenu::TSaveFormat::Text:
            // The text file holds the received bytes decoded by FromCodePage and written as UTF-8.
            EXPECT_EQ(QString::fromUtf8(saved), FromCodePage(received));
            break;
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // A file that cannot be written says so.
    Menu().AskSaveFile = [&](QWidget *, TReceiveMenu::TSaveFormat &) {
        return home.file(u"no/such/dir/x.bin"_s);
    };
    Menu().actSaveAs->trigger();
    EXPECT_EQ(errors.size(), 1);
}

using ReceiveMenuSettings = MonitorFixture;

// The size is in MiB. A missing key, 0 or 1025 falls back to 64, while 2 and 1024 are taken as
// stored.
TEST_F(ReceiveMenuSettings, RecordSizeIsReadFromTheMonitorsSectionWithinBounds)
{
    struct Case
    {
        QByteArray stored;
        qint64 mib;
    };
    for (const Case &c : {Case{"", 64}, Case{"Record size=2\n", 2}, Case{"Record size=0\n", 64},
                          Case{"Record size=1025\n", 64}, Case{"Record size=1024\n", 1024}}) {
        WriteIni("[comport0]\n" + c.stored);
        auto frame = MakeMonitor(0);
        EXPECT_EQ(frame->Link().Record().Capacity(), c.mib * 1024 * 1024) << c.stored.data();
    }
}

TEST_F(ReceiveMenuTest, FindLocatesAPatternAcrossTheRingsWrapAndShowsItInTheView)
{
    // The frame and the peer are dropped first, so Open can rebuild both with a 1 MiB record.
    frame.reset();
    peer.reset();
    Open("Record size=1\n");
    constexpr qint64 Ring = 1024 * 1024;
    ASSERT_EQ(frame->Link().Record().Capacity(), Ring);
    // "OK\r" straddles the ring's wrap and two arrivals.
    Receive(QByteArray(Ring - 1, 'x') + "O");
    QTest::qWait(20);
    Receive("K\rtail");

    TRecordFindResult found;
    QByteArray asked;
    // The test expects the match to select "OK\r", so "^M" in the pattern stands for the
    // carriage-return byte.
    Menu().AskFindPattern = [](QWidget *) { return std::optional<QByteArray>("OK^M"); };
    Menu().ShowFindResult = [&](QWidget *, const QByteArray &pattern,
                                const TRecordFindResult &result) {
        asked = pattern;
        found = result;
    };
    Menu().actFind->trigger();
    EXPECT_EQ(asked, QByteArray("OK^M"));
    ASSERT_EQ(found.FMatches.size(), 1);
    // The offset counts from the first byte received, not from a position within the ring.
    EXPECT_EQ(found.FMatches[0].FOffset, Ring - 1);
    EXPECT_EQ(found.FMatches[0].FTimeMs, frame->Link().Record().TimeAt(Ring - 1));

    // ShowMatch selects the given number of bytes from the match in the text view.
    ASSERT_TRUE(Menu().ShowMatch(found.FMatches[0], 3));
    EXPECT_EQ(TextView()->SelectedBytes(), QByteArray("OK\r"));
}

TEST_F(ReceiveMenuTest, CaptureStartsAndStopsFromTheMenuAndTheCaptionShowsIt)
{
    auto *caption = Find<QLabel>(*frame, "labCaption");
    EXPECT_EQ(caption->text(), u"Monitor A"_s);
    const QString path = home.file(u"line.bin"_s);
    // The hook chooses raw format without sent frames, so the file should hold only received
    // bytes.
    Menu().AskCaptureFile = [&](QWidget *, TCaptureFile::TFormat &format, bool &withSent) {
        format = TCaptureFile::TFormat::Raw;
        withSent = false;
        return path;
    };
    // "before" arrives before the capture starts, so it must not be in the file.
    Receive("before");
    Menu().actCapture->trigger();
    ASSERT_TRUE(frame->Link().Capture->IsActive());
    EXPECT_EQ(caption->text(), u"Monitor A  ● capture: line.bin"_s);
    EXPECT_EQ(caption->accessibleName(), caption->text());
    EXPECT_EQ(Menu().actCapture->text(), u"Stop ca&pture"_s);

    Receive("during\r\n");
    Menu().actCapture->trigger();
    EXPECT_FALSE(frame->Link().Capture->IsActive());
    EXPECT_EQ(caption->text(), u"Monitor A"_s);
    EXPECT_EQ(Menu().actCapture->text(), u"Ca&pture to file…"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the bytes received while the capture ran are in the file.
    EXPECT_EQ(file.readAll(), QByteArray("during\r\n"));
}

TEST_F(ReceiveMenuTest, MenuItemsHaveNamesForScreenReaders)
{
    QMenu *menu = Menu().Menu();
    menu->popup(frame->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(accessible, nullptr);
    QStringList names;
    // Children without a name are skipped, so only the named items are compared.
    for (int i = 0; i < accessible->childCount(); ++i) {
        const QString name = accessible->child(i)->text(QAccessible::Name);
        if (!name.isEmpty())
            names.append(name);
    }
    menu->close();
    EXPECT_EQ(
        names,
        (QStringList{u"Copy"_s, u"Select all"_s, u"Copy all received"_s, u"Save received as…"_s,
                     u"Find…"_s, u"Capture to file…"_s, u"Code page"_s}));
    // A right click on a view opens the menu for that view.
    TkvCrt *hex = HexView();
    // A mouse context-menu event on the hex view opens the same menu, with the hex view as its
    // current view.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), hex->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(hex, &click);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(Menu().CurrentView(), hex);
    menu->close();

    // Another part adds a submenu of its own.
    auto *more = new QMenu(u"Code page"_s, menu);
    // The submenu is appended after the menu's own items.
    Menu().AddSubmenu(more);
    EXPECT_EQ(menu->actions().last()->menu(), more);
}

TEST_F(ReceiveMenuTest, ACaptureThatCannotWriteStopsAndSaysSoOnce)
{
    Menu().AskCaptureFile = [](QWidget *, TCaptureFile::TFormat &format, bool &) {
        format = TCaptureFile::TFormat::Raw;
        // Every write to /dev/full fails with no space left on the device.
        return u"/dev/full"_s; // every write fails: the disk is full
    };
    Menu().actCapture->trigger();
    ASSERT_TRUE(frame->Link().Capture->IsActive());
    // The 64 KiB make sure the capture has to write. It then stops itself. The later "more" must
    // add no second error, and the caption and item text return to their idle state.
    Receive(QByteArray(64 * 1024, 'x'));
    ASSERT_TRUE(WaitFor([&] { return !frame->Link().Capture->IsActive(); }, 10000));
    Receive("more");
    QTest::qWait(50);
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(Find<QLabel>(*frame, "labCaption")->text(), u"Monitor A"_s);
    EXPECT_EQ(Menu().actCapture->text(), u"Ca&pture to file…"_s);
}

// "AT\r" is 3 bytes long, so the first "OK\r\n" starts at 3. The second follows the 4 bytes of
// that one and the 5 bytes of "AT+X\r": 3 + 4 + 5 = 12, or 0x0c. The braces in the pattern hold
// hex bytes.
TEST_F(ReceiveMenuTest, TheFindDialogListsMatchesAndShowsTheBytesAroundTheChosenOne)
{
    Receive("AT\r");
    QTest::qWait(20);
    Receive("OK\r\nAT+X\rOK\r\n");
    Menu().AskFindPattern = [](QWidget *) { return std::optional<QByteArray>("OK{0d 0a}"); };
    QStringList listed;
    QString around;
    QByteArray selected;
    // The find dialog blocks inside trigger. This zero-delay timer runs once the dialog's event
    // loop is running, reads and drives the dialog, and then rejects it so trigger returns.
    QTimer::singleShot(0, [&] {
        auto *dialog = frame->findChild<QDialog *>(u"dlgFindResult"_s);
        ASSERT_NE(dialog, nullptr);
        auto *list = dialog->findChild<QListWidget *>(u"lstMatches"_s);
        for (int i = 0; i < list->count(); ++i)
            listed.append(list->item(i)->text());
        // Choosing the second match fills the bytes around it and selects it in the text view.
        list->setCurrentRow(1);
        around = dialog->findChild<QPlainTextEdit *>(u"memMatchBytes"_s)->toPlainText();
        selected = TextView()->SelectedBytes();
        dialog->reject();
    });
    Menu().actFind->trigger();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0].startsWith(u"00000003  "_s)) << listed[0].toStdString();
    EXPECT_TRUE(listed[1].startsWith(u"0000000c  "_s)) << listed[1].toStdString();
    EXPECT_TRUE(around.contains(u"4f 4b 0d 0a"_s)) << around.toStdString();
    EXPECT_EQ(selected, QByteArray("OK\r\n"));
}
