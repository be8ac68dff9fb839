// The send box and its item file: an edit reaches the file once typing pauses, the bytes of an
// item survive whatever the code page makes of them, and an untouched item is never rewritten.

#include "controls/KvGradiSpeedBtn.h"
#include "tests/monitor/ItemsFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <functional>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

class SendBox : public MonitorFixture
{
protected:
    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(home.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The file's identity: a replaced file has a new one even with the same bytes.
    ino_t Inode(const QString &name) const
    {
        struct stat status
        {};
        return ::stat(QFile::encodeName(home.file(name)).constData(), &status) == 0 ? status.st_ino
                                                                                    : 0;
    }
    // The frame with its idle save shortened for the test.
    std::unique_ptr<TfrmMonitor> MakeQuickMonitor()
    {
        auto frame = MakeMonitor(0);
        auto *saveTimer = Find<QTimer>(*frame, "tmrSaveSendItem");
        EXPECT_EQ(saveTimer->interval(), TfrmMonitor::SaveSendItemDelay);
        saveTimer->setInterval(50);
        return frame;
    }
    static void Type(TfrmMonitor &frame, const QString &text)
    {
        auto *box = Find<QPlainTextEdit>(frame, "memModify");
        box->moveCursor(QTextCursor::End);
        QTest::keyClicks(box, text);
    }

    // Bytes code page 949 cannot decode (a lead byte before a space, 0xFF, 0xFE, a lone lead byte,
    // 0x80) around one that it can (0xA1 0xA1) and a lone LF.
    const QByteArray Odd = QByteArray("ok \x81\x20 \xff\xfe \xc8 \xa1\xa1 \x80 end\nx");
};

TEST_F(SendBox, TypingIsSavedOnceTheBoxIsIdle)
{
    auto frame = MakeQuickMonitor();
    Type(*frame, u"AB"_s);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(u"SendItem01.txt"_s) == "AB"; }));

    // Going on typing, over lines: the later text replaces the earlier.
    Type(*frame, u"C"_s);
    QTest::keyClick(Find<QPlainTextEdit>(*frame, "memModify"), Qt::Key_Return);
    Find<QPlainTextEdit>(*frame, "memModify")->insertPlainText(u"가"_s);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(u"SendItem01.txt"_s) == "ABC\r\n\xB0\xA1"; }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_FALSE(QDir(home.dir()).entryList({u"*.tmp"_s, u"*~"_s}, QDir::Files).size());
}

TEST_F(SendBox, AFailedIdleSaveIsReportedOnceAndTheTextStays)
{
    // A directory under the item's name: it cannot be replaced.
    ASSERT_TRUE(QDir(home.dir()).mkdir(u"SendItem01.txt"_s));
    auto frame = MakeQuickMonitor();
    errors.clear();
    Type(*frame, u"AB"_s);
    ASSERT_TRUE(WaitFor([&] { return !errors.isEmpty(); }));
    QTest::qWait(200);
    EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(), u"AB"_s);
}

TEST_F(SendBox, AnUntouchedItemKeepsItsFileAtClose)
{
    WriteFile(u"SendItem01.txt"_s, Odd);
    const ino_t before = Inode(u"SendItem01.txt"_s);
    ASSERT_NE(before, 0u);
    auto frame = MakeQuickMonitor();
    QTest::qWait(150); // longer than the idle save
    frame->SaveSettings();
    EXPECT_EQ(ReadFile(u"SendItem01.txt"_s), Odd);
    EXPECT_EQ(Inode(u"SendItem01.txt"_s), before);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(SendBox, AnEditedItemKeepsTheBytesItDidNotTouch)
{
    const struct
    {
        const char *how;
        std::function<void(TfrmMonitor &)> save;
    } ways[] = {
        {"idle", [](TfrmMonitor &) {}},
        {"close", [](TfrmMonitor &frame) { frame.SaveSettings(); }},
        {"switch",
         [](TfrmMonitor &frame) { QTest::mouseClick(frame.Ui().btnSendItems[1], Qt::LeftButton); }},
    };
    for (const auto &way : ways) {
        WriteFile(u"SendItem01.txt"_s, Odd);
        auto frame = MakeMonitor(0);
        if (std::string_view(way.how) != "idle")
            Find<QTimer>(*frame, "tmrSaveSendItem")->setInterval(60 * 60 * 1000);
        else
            Find<QTimer>(*frame, "tmrSaveSendItem")->setInterval(50);
        Type(*frame, u"!"_s);
        way.save(*frame);
        // The line break the item is stored with is CR LF.
        const QByteArray expected = QByteArray("ok \x81\x20 \xff\xfe \xc8 \xa1\xa1 \x80 end\r\nx!");
        EXPECT_TRUE(WaitFor([&] { return ReadFile(u"SendItem01.txt"_s) == expected; }))
            << way.how << ": " << ReadFile(u"SendItem01.txt"_s).toHex().toStdString();
        EXPECT_TRUE(errors.isEmpty()) << way.how << errors.join(u'\n').toStdString();
    }
}

// A send item of one very long line is shown in pieces (typing stays quick), yet an edit
// writes it back as one line and the data sent is the whole line.
TEST_F(SendBox, AVeryLongLineKeepsItsShapeInTheFile)
{
    QByteArray line;
    while (line.size() < 300 * 1000)
        line += "AT+CMGS {0D 0A} ~1B data:H ";
    WriteFile(u"SendItem01.txt"_s, line + "\r\nlast");
    auto frame = MakeQuickMonitor();
    EXPECT_GT(Find<QPlainTextEdit>(*frame, "memModify")->blockCount(), 100);
    Type(*frame, u"!"_s);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(u"SendItem01.txt"_s) == line + "\r\nlast!"; }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// A text too large to parse on every key is parsed when typing pauses; a send never waits for
// that and never sends the text as it was before the last key.
class LargeSendBox : public SerialItemsFixture
{};

TEST_F(LargeSendBox, SendUsesTheTextAsTypedAndTheDataCatchesUp)
{
    StartMonitor();
    const QString text = QString(TfrmMonitor::LargeSendText + 100, u'A');
    SetText(*frame, text);
    auto *box = Find<QPlainTextEdit>(*frame, "memModify");
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, u"{42}"_s);
    Find<QAction>(*frame, "actSendData")->trigger();
    const QByteArray expected = QByteArray(text.size(), 'A') + 'B';
    EXPECT_EQ(peer->read(int(expected.size()), 10000), expected);

    QTest::keyClicks(box, u"{43}"_s);
    EXPECT_TRUE(WaitFor([&] { return frame->SendData() == expected + 'C'; }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

} // namespace
