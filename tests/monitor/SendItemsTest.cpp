// The nine send items: switching saves the item left and loads the one chosen, each in its own
// file; failures are reported and leave the shown item as it was.

#include "controls/KvGradiSpeedBtn.h"
#include "tests/monitor/MonitorFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class SendItems : public MonitorFixture
{
protected:
    // Writes an item file before a monitor loads it; an open failure stops only this helper,
    // through ASSERT_TRUE.
    void WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile file(home.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A name that exists but can be neither read nor replaced as a file.
    void Block(const QString &name) { ASSERT_TRUE(QDir(home.dir()).mkdir(name)); }
    bool Exists(const QString &name) const { return QFileInfo::exists(home.file(name)); }

    // Item numbers run from 1, while btnSendItems is indexed from 0.
    static void Choose(TfrmMonitor &frame, int itemNo)
    {
        QTest::mouseClick(frame.Ui().btnSendItems[size_t(itemNo - 1)], Qt::LeftButton);
    }
    // The item buttons that are down, by number.
    static QList<int> DownButtons(const TfrmMonitor &frame)
    {
        // The result lists 1-based numbers, so a single chosen item shows as a one-element list
        // such as {4}.
        QList<int> down;
        for (size_t i = 0; i < frame.Ui().btnSendItems.size(); ++i)
            if (frame.Ui().btnSendItems[i]->Down())
                down.append(int(i) + 1);
        return down;
    }
};

// Items of MakeMonitor(1) are stored as SendItem1N.txt. Item 1 gets no file at start, and choosing
// item 4 saves it as an empty file. Item 4 gets no file just for being loaded.
TEST_F(SendItems, MonitorBFirstStartWritesAnEmptyItemOneWhenItemFourIsChosen)
{
    auto frame = MakeMonitor(1);
    EXPECT_EQ(frame->SendItemNo(), 1);
    EXPECT_EQ(DownButtons(*frame), QList<int>{1});
    EXPECT_TRUE(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText().isEmpty());
    EXPECT_FALSE(Exists(u"SendItem11.txt"_s));

    Choose(*frame, 4);
    EXPECT_EQ(frame->SendItemNo(), 4);
    EXPECT_EQ(DownButtons(*frame), QList<int>{4});
    ASSERT_TRUE(Exists(u"SendItem11.txt"_s));
    EXPECT_EQ(QFileInfo(home.file(u"SendItem11.txt"_s)).size(), 0);
    EXPECT_FALSE(Exists(u"SendItem14.txt"_s));
    EXPECT_FALSE(Exists(u"SendItem01.txt"_s));
    EXPECT_TRUE(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText().isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(SendItems, TextsGoToTheirOwnFilesAndComeBack)
{
    // Each case pairs the text in the box with the bytes its file must hold: LF is stored as CR
    // LF, and Korean text in code page 949.
    const struct
    {
        int item;
        const char16_t *text;
        QByteArray stored;
    } cases[] = {
        {1, u"ABC", "ABC"},
        {2, u"AB\nCD", "AB\r\nCD"},
        {3, u"{0d 0a}:H", "{0d 0a}:H"},
        {4, u"가A",
         "\xB0\xA1"
         "A"}, // code page 949
        {5, u"\n", "\r\n"},
    };
    auto frame = MakeMonitor(0);
    for (const auto &c : cases) {
        // Each SelectSendItem saves the item left before showing the next, so item 5 is still
        // unsaved when the loop ends.
        frame->SelectSendItem(c.item);
        SetText(*frame, QString::fromUtf16(c.text));
    }
    // Choosing 9 saves item 5, the last one filled.
    Choose(*frame, 9);
    for (const auto &c : cases)
        EXPECT_EQ(ReadFile(u"SendItem0%1.txt"_s.arg(c.item)), c.stored) << c.item;

    for (const auto &c : cases) {
        Choose(*frame, c.item);
        EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(),
                  QString::fromUtf16(c.text))
            << c.item;
    }
    // Closing saves the shown item under its own number.
    SetText(*frame, u"closed"_s);
    // Item 5 is still shown after the reload loop, so closing writes "closed" to item 5 and leaves
    // item 4 alone.
    frame->SaveSettings();
    EXPECT_EQ(ReadFile(u"SendItem05.txt"_s), QByteArray("closed"));
    EXPECT_EQ(ReadFile(u"SendItem04.txt"_s),
              QByteArray("\xB0\xA1"
                         "A"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TEST_F(SendItems, LfOnlyFileShowsLinesAndAnEditWritesItBackWithCrLf)
{
    WriteFile(u"SendItem02.txt"_s, "AB\nCD\rEF");
    auto frame = MakeMonitor(0);
    Choose(*frame, 2);
    // A lone LF and a lone CR both show as line breaks, and the data to send leaves the line
    // breaks out.
    EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(), u"AB\nCD\nEF"_s);
    EXPECT_EQ(frame->SendData(), QByteArray("ABCDEF"));
    // Left untouched, the file stays as it was.
    Choose(*frame, 1);
    // The file is not rewritten because nothing was edited, so its mixed line breaks survive.
    EXPECT_EQ(ReadFile(u"SendItem02.txt"_s), QByteArray("AB\nCD\rEF"));
    Choose(*frame, 2);
    Find<QPlainTextEdit>(*frame, "memModify")->moveCursor(QTextCursor::End);
    Find<QPlainTextEdit>(*frame, "memModify")->insertPlainText(u"G"_s);
    Choose(*frame, 1);
    // After an edit, every line break in the file becomes CR LF.
    EXPECT_EQ(ReadFile(u"SendItem02.txt"_s), QByteArray("AB\r\nCD\r\nEFG"));
}

TEST_F(SendItems, ShownItemsButtonNeitherSavesNorReloads)
{
    auto frame = MakeMonitor(0);
    SetText(*frame, u"ABC"_s);
    WriteFile(u"SendItem01.txt"_s, "XYZ");
    // Clicking the button of the item already shown keeps the box text "ABC" and does not read
    // "XYZ" back from the file.
    Choose(*frame, 1);
    EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(), u"ABC"_s);
    EXPECT_EQ(ReadFile(u"SendItem01.txt"_s), QByteArray("XYZ"));
    EXPECT_EQ(DownButtons(*frame), QList<int>{1});
}

TEST_F(SendItems, FailedSaveIsReportedAndKeepsTheShownItem)
{
    auto frame = MakeMonitor(0);
    SetText(*frame, u"ABC"_s);
    // A directory under the item's name makes saving item 1 fail, and the switch to item 2 is
    // given up.
    Block(u"SendItem01.txt"_s);
    Choose(*frame, 2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(home.file(u"SendItem01.txt"_s))) << errors[0].toStdString();
    EXPECT_EQ(frame->SendItemNo(), 1);
    EXPECT_EQ(DownButtons(*frame), QList<int>{1});
    EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(), u"ABC"_s);
    // The failed save stops the switch before item 2 is loaded, so no file is created for it.
    EXPECT_FALSE(Exists(u"SendItem02.txt"_s));
}

TEST_F(SendItems, FailedLoadGoesBackToTheItemLeft)
{
    auto frame = MakeMonitor(0);
    Block(u"SendItem03.txt"_s);
    SetText(*frame, u"ABC"_s);
    // Item 1 is saved first; the failure comes only when item 3 is loaded, so the file for item 1
    // already holds "ABC".
    Choose(*frame, 3);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(home.file(u"SendItem03.txt"_s))) << errors[0].toStdString();
    EXPECT_EQ(frame->SendItemNo(), 1);
    EXPECT_EQ(DownButtons(*frame), QList<int>{1});
    EXPECT_EQ(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText(), u"ABC"_s);
    EXPECT_EQ(frame->SendData(), QByteArray("ABC"));
    EXPECT_EQ(ReadFile(u"SendItem01.txt"_s), QByteArray("ABC"));

    // The text edited afterwards still belongs to item 1.
    SetText(*frame, u"XYZ"_s);
    Choose(*frame, 2);
    EXPECT_EQ(ReadFile(u"SendItem01.txt"_s), QByteArray("XYZ"));
    EXPECT_TRUE(QFileInfo(home.file(u"SendItem03.txt"_s)).isDir());
    EXPECT_EQ(frame->SendItemNo(), 2);
    // The second switch saves and loads without failing, so the count of errors stays at one.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(SendItems, ItemUnreadableAtStartIsReported)
{
    Block(u"SendItem01.txt"_s);
    auto frame = MakeMonitor(0);
    // Startup reports the unreadable item once, and still shows item 1 with an empty box.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(home.file(u"SendItem01.txt"_s))) << errors[0].toStdString();
    EXPECT_EQ(frame->SendItemNo(), 1);
    EXPECT_TRUE(Find<QPlainTextEdit>(*frame, "memModify")->toPlainText().isEmpty());
}

} // namespace
