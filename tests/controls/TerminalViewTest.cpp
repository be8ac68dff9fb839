/*
 * Tests the terminal view against a real telnet server port. The fixture opens a listening winsock
 * port, connects a raw TCP client to it, waits until the port sees that peer, then attaches the
 * view and collects every KeyBytes emission in typed. Keys pressed in the view are echoed on
 * screen and handed out as bytes, but only the test writes them to the port; bytes from the peer
 * are shown while the port still keeps them for reading. Further tests cover switching, closed and
 * destroyed ports, clearing, painting, frame-by-frame drawing and mouse selection with copying.
 */
#include "controls/TerminalView.h"

#include "ports/WinsockPort.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QHostAddress>
#include <QKeyEvent>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the array from the literal's full size, so embedded NULs such as the one in "\r\0" are
// kept.
QByteArray operator""_b(const char *text, size_t size)
{
    return QByteArray(text, qsizetype(size));
}

// Runs a local event loop so sockets and timers can progress, polling done every 2 ms until it
// holds or timeoutMs passes, and returns done's final value; given a predicate that never holds,
// it simply pumps events for the timeout.
bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(2);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Sends one key press synchronously, with no modifiers and no release; text is what the key types,
// empty for keys such as arrows.
void Press(QWidget &widget, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
}

// A listening telnet port with a raw client connected, and the view attached to it.
class TerminalView : public testing::Test
{
protected:
    void SetUp() override
    {
        port.SetWsMode(TWsMode::wsServer);
        // Port 0 lets the listening side pick a number, which ListenPort then reports for the
        // client to connect to.
        port.SetWsPort(0);
        port.SetOpen(true);
        ASSERT_TRUE(port.Open());
        peer.connectToHost(QHostAddress::LocalHost, port.ListenPort());
        QObject::connect(&peer, &QTcpSocket::readyRead, [this] { peerReceived += peer.readAll(); });
        // Aborts the test if no peer shows up within WaitFor's default five seconds.
        ASSERT_TRUE(WaitFor([this] { return port.PeerConnected(); }));
        view.SetComPort(&port);
        // What the view emits is collected apart from what reaches the peer, so tests can tell the
        // two apart.
        QObject::connect(&view, &TAdTerminal::KeyBytes,
                         [this](const QByteArray &bytes) { typed += bytes; });
    }

    TApdWinsockPort port;
    QTcpSocket peer;
    QByteArray peerReceived;
    TAdTerminal view;
    QByteArray typed;
};

TEST_F(TerminalView, TypedKeysAreShownAndHandedOut)
{
    Press(view, Qt::Key_H, u"h"_s);
    Press(view, Qt::Key_I, u"i"_s);
    Press(view, Qt::Key_Backspace, u"\b"_s);
    Press(view, Qt::Key_Tab, u"\t"_s);
    Press(view, Qt::Key_Escape, u"\x1b"_s);
    Press(view, Qt::Key_Up);
    Press(view, Qt::Key_Return, u"\r"_s);
    Press(view, Qt::Key_F5); // no byte of its own: left to the window's shortcuts

    // Backspace, Tab and Escape pass as their control bytes, Up as ESC [ A, and F5 adds nothing.
    EXPECT_EQ(typed.toHex(' '), "hi\b\t\x1b\x1b[A\r"_b.toHex(' '));
    EXPECT_TRUE(view.Engine().RowText(0).startsWith(u"hi"_s)) << "half duplex: shown here too";

    // Sent the way the monitor sends them, Enter is a lone CR, which the telnet rules pad with
    // NUL on the wire.
    port.PutString(typed);
    const QByteArray expected = "hi\b\t\x1b\x1b[A\r\0"_b;
    // Waits for at least the expected byte count, then compares in hex so a mismatch shows every
    // byte.
    ASSERT_TRUE(WaitFor([&] { return peerReceived.size() >= expected.size(); }));
    EXPECT_EQ(peerReceived.toHex(' '), expected.toHex(' '));
}

TEST_F(TerminalView, TheViewNeverWritesToItsPortItself)
{
    Press(view, Qt::Key_Q, u"q"_s);
    Press(view, Qt::Key_Return, u"\r"_s);
    EXPECT_EQ(typed, "q\r"_b);
    // Pumps events for 50 ms so any stray write would have time to reach the peer before the
    // check.
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(peerReceived.isEmpty());
}

TEST_F(TerminalView, ShowsWhatThePortReceivesWhileThePortKeepsIt)
{
    peer.write("\x1b[2;3Hhello"_b);
    peer.flush();
    // ESC [2;3H puts the cursor on the second row, third column, so "hello" lands on row index 1
    // after two blanks, hence the trim.
    ASSERT_TRUE(WaitFor([&] { return view.Engine().RowText(1).trimmed() == u"hello"_s; }));
    // The view showing the data does not consume it: the port still returns the same bytes.
    EXPECT_EQ(port.ReadAll(), "\x1b[2;3Hhello"_b);
}

TEST_F(TerminalView, ClosedPortGetsNothingAndNothingBreaks)
{
    // A port that was never opened; the view still echoes keys locally and the peer of the open
    // port receives nothing.
    TApdWinsockPort closed;
    view.SetComPort(&closed);
    EXPECT_EQ(view.ComPort(), &closed);
    Press(view, Qt::Key_X, u"x"_s);
    Press(view, Qt::Key_Return, u"\r"_s);
    EXPECT_TRUE(view.Engine().RowText(0).startsWith(u"x"_s));
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(peerReceived.isEmpty());
}

TEST_F(TerminalView, ServerWithoutClientStillShowsTheKey)
{
    // With the only client gone, the view still echoes and emits the key.
    peer.disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !port.PeerConnected(); }));
    Press(view, Qt::Key_Y, u"y"_s);
    EXPECT_TRUE(view.Engine().RowText(0).startsWith(u"y"_s));
    EXPECT_EQ(typed, "y"_b);
}

TEST_F(TerminalView, AnotherPortDetachesThePrevious)
{
    TApdWinsockPort other;
    view.SetComPort(&other);
    peer.write("old"_b);
    peer.flush();
    // Data still arrives on the first port, yet after it is there and 30 ms more, row 0 stays
    // blank because the view now follows another port.
    ASSERT_TRUE(WaitFor([&] { return port.CharReady(); }));
    WaitFor([] { return false; }, 30);
    EXPECT_EQ(view.Engine().RowText(0).trimmed(), u""_s);

    view.SetComPort(nullptr);
    EXPECT_EQ(view.ComPort(), nullptr);
}

TEST_F(TerminalView, PortDestroyedFirstLeavesNoDanglingPort)
{
    auto temporary = std::make_unique<TApdWinsockPort>();
    view.SetComPort(temporary.get());
    // Destroying the attached port must reset the view's pointer, and the key press afterwards
    // runs with no port attached.
    temporary.reset();
    EXPECT_EQ(view.ComPort(), nullptr);
    Press(view, Qt::Key_Z, u"z"_s);
}

TEST_F(TerminalView, ClearAllBlanksAndHomes)
{
    view.WriteBytes("line one\r\nline two"_b);
    view.ClearAll();
    for (int row = 0; row < view.Engine().Rows(); ++row)
        EXPECT_EQ(view.Engine().RowText(row).trimmed(), u""_s);
    // ClearAll also homes the cursor to row 0, column 0.
    EXPECT_EQ(view.Engine().CursorRow(), 0);
    EXPECT_EQ(view.Engine().CursorCol(), 0);
}

TEST_F(TerminalView, PaintsSilverTextOnBlack)
{
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(view.sizeHint().isEmpty());
    view.WriteBytes("@@@@@@@@\x1b[20;27H"_b); // the cursor out of the way
    const QImage image = view.grab().toImage();
    // The cell size is the grabbed image divided by the engine's columns and rows.
    const int cellWidth = image.width() / view.Engine().Cols();
    const int cellHeight = image.height() / view.Engine().Rows();
    // Counts pixels with red above 60 in a block given in cell units, and checks on every pixel
    // that red equals green, so any coloured pixel fails.
    auto litPixels = [&](QRect cells) {
        int lit = 0;
        const QRect area(cells.x() * cellWidth, cells.y() * cellHeight, cells.width() * cellWidth,
                         cells.height() * cellHeight);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > 60)
                    ++lit;
                EXPECT_EQ(pixel.red(), pixel.green()) << "grey only";
            }
        }
        return lit;
    };
    EXPECT_GT(litPixels(QRect(0, 0, 8, 1)), 0) << "text is drawn";
    // Columns 0-26 of rows 5-14 hold no text and so must stay dark.
    EXPECT_EQ(litPixels(QRect(0, 5, 27, 10)), 0) << "the rest is black";

    // Only damaged cells are drawn again, and they are drawn correctly.
    view.WriteBytes("\x1b[1;1H\x1b[K\x1b[20;27H"_b);
    const QImage cleared = view.grab().toImage();
    for (int x = 0; x < 8 * cellWidth; ++x)
        for (int y = 0; y < cellHeight; ++y)
            ASSERT_EQ(cleared.pixelColor(x, y).red() > 60, false) << x << "," << y;
}

// A screen of characters never drawn before is drawn over several frames, a few new cell
// pictures in each, and ends as the same picture as one drawn a character per frame.
TEST(TerminalViewFrames, NewCellPicturesWaitForLaterFramesAndEndTheSame)
{
    QByteArray text;
    // 200 distinct characters from U+AC00 on, each three bytes in UTF-8.
    for (int i = 0; i < 200; ++i)
        text += QString(QChar(char16_t(0xAC00 + 7 * i))).toUtf8();
    TAdTerminal whole;
    TAdTerminal bySteps;
    whole.SetCodePage(TCodePage::Utf8);
    bySteps.SetCodePage(TCodePage::Utf8);

    whole.WriteBytes(text);
    (void)whole.grab();
    // One grab after writing everything still leaves damage; up to 100 further grabs must clear
    // it.
    EXPECT_TRUE(whole.Engine().HasDamage()) << "the first frame leaves cells for later ones";
    for (int frame = 0; frame < 100 && whole.Engine().HasDamage(); ++frame)
        (void)whole.grab();
    EXPECT_FALSE(whole.Engine().HasDamage());

    // Three bytes at a time is one whole character per write, so each frame has one new cell to
    // draw.
    for (qsizetype at = 0; at < text.size(); at += 3) {
        bySteps.WriteBytes(text.mid(at, 3));
        (void)bySteps.grab();
    }
    EXPECT_EQ(whole.grab().toImage(), bySteps.grab().toImage());
}

} // namespace

TEST_F(TerminalView, DragSelectsScreenTextAndCtrlShiftCCopiesIt)
{
    view.show();
    view.WriteBytes("line one\r\nline two"_b);
    // The cell size is the widget size over columns and rows; centre gives a cell's middle pixel.
    const QSize cell(view.width() / view.Engine().Cols(), view.height() / view.Engine().Rows());
    const auto centre = [&cell](int col, int row) {
        return QPoint(col * cell.width() + cell.width() / 2,
                      row * cell.height() + cell.height() / 2);
    };
    const QImage plain = view.grab().toImage();
    QTest::mousePress(&view, Qt::LeftButton, {}, centre(5, 0));
    QTest::mouseMove(&view, centre(3, 1));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, centre(3, 1));
    ASSERT_TRUE(view.HasSelection());
    // From column 5 of row 0 to column 3 of row 1 takes "one", without its trailing blanks, and
    // "line", joined by a newline.
    EXPECT_EQ(view.SelectedText(), u"one\nline"_s);
    const QImage selected = view.grab().toImage();
    // A selected cell is shown inverted: its pixel is the bitwise complement of the unselected
    // one.
    EXPECT_EQ(selected.pixel(centre(5, 0)) & 0xFFFFFF, ~plain.pixel(centre(5, 0)) & 0xFFFFFF);

    // Ctrl+C is the line's ^C; Ctrl+Shift+C copies.
    QApplication::clipboard()->clear();
    typed.clear();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"one\nline"_s);
    EXPECT_TRUE(typed.isEmpty());
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(typed.isEmpty()); // went to the line, not to the clipboard

    view.ClearSelection();
    // Clearing the selection restores the original pixel.
    EXPECT_EQ(view.grab().toImage().pixel(centre(5, 0)), plain.pixel(centre(5, 0)));
}
