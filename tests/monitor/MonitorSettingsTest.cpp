// Set-up, identity and the settings file of a monitor frame.

#include "controls/KvCrtPanel.h"
#include "controls/KvGradiBtn.h"
#include "controls/StatusLight.h"
#include "controls/StringGrid.h"
#include "monitor/ReceiveViews.h"
#include "tests/monitor/MonitorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Keys a first start writes to each comport section, in this order; the five chooser keys are
// added after them only by SaveSettings.
const QStringList LineKeys = {u"Port num"_s, u"Baud rate"_s, u"Data bits"_s, u"Parity"_s,
                              u"Stop bits"_s};
const QStringList ChooserKeys = {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};

} // namespace

using MonitorSettings = MonitorFixture;

// With no settings file both frames show the defaults and write line keys only, comport0 first;
// SaveSettings then appends chooser keys, 3 for chk1, the data entry, and 0 for the others.
TEST_F(MonitorSettings, FirstStartWritesLineKeysOfBothSectionsThenChoosersAtClose)
{
    auto left = MakeMonitor(0);
    auto right = MakeMonitor(1);

    for (TfrmMonitor *frame : {left.get(), right.get()}) {
        EXPECT_EQ(Find<QLabel>(*frame, "labPortNumber")->text(), u"X"_s);
        EXPECT_EQ(Find<QLabel>(*frame, "labBaudRate")->text(), u"115200"_s);
        EXPECT_EQ(Find<QLabel>(*frame, "labDataBits")->text(), u"8"_s);
        EXPECT_EQ(Find<QLabel>(*frame, "labParities")->text(), u"none"_s);
        EXPECT_EQ(Find<QLabel>(*frame, "labStopBits")->text(), u"1"_s);
        EXPECT_EQ(Find<QComboBox>(*frame, "chk1")->currentText(), u"data"_s);
        for (QComboBox *box : {Find<QComboBox>(*frame, "chk2"), Find<QComboBox>(*frame, "chk3"),
                               Find<QComboBox>(*frame, "chk4"), Find<QComboBox>(*frame, "chk5")})
            EXPECT_EQ(box->currentText(), u"-"_s);
    }
    const QByteArray ini = ReadFile(u"Tolvane.ini"_s);
    EXPECT_LT(ini.indexOf("[comport0]"), ini.indexOf("[comport1]"));
    EXPECT_EQ(SectionKeys(u"comport0"_s), LineKeys);
    EXPECT_EQ(SectionKeys(u"comport1"_s), LineKeys);
    // Port num 0 goes with the X shown on the label.
    const QStringList values = {u"0"_s, u"115200"_s, u"8"_s, u"0"_s, u"1"_s};
    for (int i = 0; i < LineKeys.size(); ++i)
        EXPECT_EQ(IniValue(u"comport1"_s, LineKeys[i]), values[i]) << LineKeys[i].toStdString();

    left->SaveSettings();
    right->SaveSettings();
    for (const QString &section : {u"comport0"_s, u"comport1"_s}) {
        EXPECT_EQ(SectionKeys(section), LineKeys + ChooserKeys);
        EXPECT_EQ(IniValue(section, u"1"_s), u"3"_s);
        for (const QString &key : {u"2"_s, u"3"_s, u"4"_s, u"5"_s})
            EXPECT_EQ(IniValue(section, key), u"0"_s);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The stored text of key 1 becomes an index into chk1's ten entries: 0x2 is read as 2 and abc
// falls back to 3, the data entry, while 10 and -3, outside 0 to 9, select nothing and are saved
// back as -1.
TEST_F(MonitorSettings, StoredChooserIndexSelectsItsElementOrNothing)
{
    const struct
    {
        const char *stored;
        int shown;
        const char *savedBack;
    } cases[] = {{"9", 9, "9"},    {"0", 0, "0"},    {"0x2", 2, "2"},
                 {"10", -1, "-1"}, {"-3", -1, "-1"}, {"abc", 3, "3"}};
    for (const auto &c : cases) {
        // Rewriting the file each round gives each new frame only this case's value.
        WriteIni(QByteArray("[comport1]\n1=") + c.stored + "\n");
        auto frame = MakeMonitor(1);
        EXPECT_EQ(Find<QComboBox>(*frame, "chk1")->currentIndex(), c.shown) << c.stored;
        if (c.shown == 9) {
            EXPECT_EQ(Find<QComboBox>(*frame, "chk1")->currentText(), u"Enter($D$A)"_s);
        }
        frame->SaveSettings();
        EXPECT_EQ(IniValue(u"comport1"_s, u"1"_s), QString::fromLatin1(c.savedBack)) << c.stored;
    }
}

// Tag 0 is Monitor A with F5, F6 and F11 and its views on the right; tag 1 is Monitor B with F7,
// F8 and F12 and its views on the left. processEvents lets the layout place the panels before
// their x positions are compared.
TEST_F(MonitorSettings, TagGivesCaptionsShortcutsAndSide)
{
    const struct
    {
        int tag;
        const char16_t *caption;
        const char16_t *send;
        const char16_t *refresh;
        Qt::Key sendKey;
        Qt::Key refreshKey;
        Qt::Key clearKey;
        bool viewsRight;
    } cases[] = {{0, u"Monitor A", u"F5", u"F6", Qt::Key_F5, Qt::Key_F6, Qt::Key_F11, true},
                 {1, u"Monitor B", u"F7", u"F8", Qt::Key_F7, Qt::Key_F8, Qt::Key_F12, false}};
    for (const auto &c : cases) {
        auto frame = MakeMonitor(c.tag);
        EXPECT_EQ(Find<QLabel>(*frame, "labCaption")->text(), QString::fromUtf16(c.caption));
        EXPECT_EQ(Find<TkvGradiButton>(*frame, "btnSend")->text(), QString::fromUtf16(c.send));
        EXPECT_EQ(Find<TkvGradiButton>(*frame, "btnConvAndSend")->text(),
                  QString::fromUtf16(c.refresh));
        EXPECT_EQ(Find<QAction>(*frame, "actSendData")->shortcut(), QKeySequence(c.sendKey));
        EXPECT_EQ(Find<QAction>(*frame, "actSendAfterRefresh")->shortcut(),
                  QKeySequence(c.refreshKey));
        EXPECT_EQ(Find<QAction>(*frame, "actClearData")->shortcut(), QKeySequence(c.clearKey));
        QCoreApplication::processEvents();
        EXPECT_EQ(Find<QWidget>(*frame, "pnlMonitorBody")->x()
                      > Find<QWidget>(*frame, "Panel4")->x(),
                  c.viewsRight);
        EXPECT_EQ(frame->width(), TMonitorUi::FrameWidth);
        EXPECT_EQ(Find<QWidget>(*frame, "pnlMonitorBody")->width(), TMonitorUi::BodyWidth);
    }
}

// Row 0 of grdSnap numbers the data columns from 1, so cell 500 reads 500; the checksum grid has
// decimal in column 1, hex in column 2 and one row each for count, sum, complement, xor, crc16 and
// crc32.
TEST_F(MonitorSettings, SetUpShowsHexLabelGridTitlesAndIntervalCaption)
{
    auto frame = MakeMonitor(0);
    EXPECT_EQ(frame->ReceiveViews().HexCount(), 0);
    EXPECT_EQ(frame->ReceiveViews().HexAddress(), 0);
    EXPECT_EQ(frame->ReceiveViews().SnapCol(), 1);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(0, 1), u"Tns"_s);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(0, 2), u"Rcv"_s);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(1, 0), u"1"_s);
    EXPECT_EQ(Find<TStringGrid>(*frame, "grdSnap")->Cell(500, 0), u"500"_s);
    const struct
    {
        int col, row;
        const char16_t *text;
    } titles[] = {{1, 0, u"10 d"}, {2, 0, u"16 h"}, {0, 1, u"count"}, {0, 2, u"sum"},
                  {0, 3, u" ^"},   {0, 4, u"xor"},  {0, 5, u"crc16"}, {0, 6, u"crc32"},
                  {1, 3, u"*"},    {1, 6, u"*"}};
    for (const auto &t : titles)
        EXPECT_EQ(Find<TStringGrid>(*frame, "grdCheckSum")->Cell(t.col, t.row),
                  QString::fromUtf16(t.text))
            << t.col << "," << t.row;
    // Ten entries, matching the chooser indices 0 to 9 used elsewhere.
    EXPECT_EQ(Find<QComboBox>(*frame, "chk1")->count(), 10);
}

// Root may write anywhere, so the settings file is made unwritable by putting a directory in
// its place; every read then gives the default.
TEST_F(MonitorSettings, FailedSettingsWriteIsReportedOnceAndSetUpCompletes)
{
    // Each frame reports the failed write once, so two frames give two errors, and set-up still
    // ends with default line settings and choosers; a later SaveSettings reports one more.
    ASSERT_TRUE(QDir(home.dir()).mkdir(u"Tolvane.ini"_s));
    auto left = MakeMonitor(0);
    auto right = MakeMonitor(1);
    ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(u"Tolvane.ini"_s)) << errors[0].toStdString();
    for (TfrmMonitor *frame : {left.get(), right.get()}) {
        EXPECT_EQ(Find<QLabel>(*frame, "labStopBits")->text(), u"1"_s);
        EXPECT_EQ(Find<QComboBox>(*frame, "chk1")->currentText(), u"data"_s);
    }
    EXPECT_EQ(Find<TkvGradiButton>(*right, "btnSend")->text(), u"F7"_s);

    errors.clear();
    left->SaveSettings();
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(MonitorSettings, SendItemOfItsSideIsLoadedAndSavedWithCrLf)
{
    // Runs once untouched and once with E typed, each time first writing SendItem11.txt, the send
    // file of tag 1, with a bare LF.
    for (const bool edited : {false, true}) {
        {
            QFile file(home.file(u"SendItem11.txt"_s));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("AB\nCD");
        }
        auto frame = MakeMonitor(1);
        auto *box = Find<QPlainTextEdit>(*frame, "memModify");
        EXPECT_EQ(box->toPlainText(), u"AB\nCD"_s);
        // SendData drops the line break, so AB\nCD sends as ABCD.
        EXPECT_EQ(frame->SendData(), QByteArray("ABCD"));
        if (edited) {
            box->moveCursor(QTextCursor::End);
            box->insertPlainText(u"E"_s);
        }
        // Only an edited box is written back, and then with CR LF line ends.
        frame->SaveSettings();
        // An untouched item keeps its file as it was.
        EXPECT_EQ(ReadFile(u"SendItem11.txt"_s),
                  edited ? QByteArray("AB\r\nCDE") : QByteArray("AB\nCD"));
    }
}

// Every widget with an object name, apart from Qt's own qt_ children, must carry an accessible
// name; the listed components are looked up by name as well so none of them can be missing, and
// more than 60 named widgets are expected.
TEST_F(MonitorSettings, EveryComponentHasAnAccessibleName)
{
    auto frame = MakeMonitor(0);
    const QList<QWidget *> widgets = frame->findChildren<QWidget *>();
    int named = 0;
    for (QWidget *widget : widgets) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_"_s))
            continue;
        ++named;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name.toStdString();
    }
    const QList<QWidget *> components = {
        Find<QPlainTextEdit>(*frame, "memModify"), Find<TkvCrtPanel>(*frame, "crtTR"),
        Find<TkvCrtPanel>(*frame, "crtHex"),       Find<TStringGrid>(*frame, "grdSnap"),
        Find<TStringGrid>(*frame, "grdCheckSum"),  Find<TkvGradiButton>(*frame, "btnSend"),
        Find<QComboBox>(*frame, "chk3"),           Find<TApdStatusLight>(*frame, "litRing")};
    for (QWidget *widget : components)
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    EXPECT_GT(named, 60);
}
