// The main window with its two monitors, the About box and the program entry.

#include "app/MainWindow.h"

#include "app/AboutMe.h"
#include "app/Ascii.h"
#include "app/GetIpAddress.h"
#include "controls/KvColorPanel.h"
#include "controls/KvGradiBtn.h"
#include "core/ProjectInc.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorLink.h"
#include "ports/WinsockPort.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each test gets its own TkvPrjInfo, published through the global PrjInfo while the test runs. It
// also gets a TempHome for the settings and send item files. home is declared before info, so it
// exists before the TkvPrjInfo is built.
class MainWindow : public ::testing::Test
{
protected:
    MainWindow()
        : info(std::make_unique<TkvPrjInfo>())
    {
        // Code under test reaches the project info through PrjInfo, so it is set before any window
        // is made.
        PrjInfo = info.get();
    }
    // The destructor body runs before the members are destroyed, so PrjInfo is cleared while info
    // still lives and never points at a freed object.
    ~MainWindow() override { PrjInfo = nullptr; }

    std::unique_ptr<TfrmMain> MakeWindow()
    {
        auto window = std::make_unique<TfrmMain>();
        // Errors are collected in errors instead of being shown, so tests can assert on their
        // number, order and text.
        window->SetErrorPresenter([this](const QString &text) { errors.append(text); });
        return window;
    }

    TempHome home;
    std::unique_ptr<TkvPrjInfo> info;
    QStringList errors;
};

QStringList Lines(const QString &text)
{
    // The help texts join their lines with '\r', so splitting on it gives back the table rows.
    return text.split(u'\r');
}

} // namespace

TEST_F(MainWindow, HelpTextsAreTheTabledLinesJoinedByCr)
{
    // Rows are compared exactly, including the blanks that indent continuation lines.
    const QStringList protocol = {u"stx     : x02"_s,          u"etx     : x03"_s,
                                  u"data    : input data"_s,   u"CheckSum: data sum"_s,
                                  u"          last byte"_s,    u"          to 2 ASCII byte"_s,
                                  u"xor     : xor"_s,          u"-xor    : xor and set msb to 1"_s,
                                  u"CRC16   : crc 16"_s,       u"          last byte"_s,
                                  u"          2 ASCII byte"_s, u"CRC16   : crc 32 2 ASCII byte"_s,
                                  u"              ..."_s};
    const QStringList composite = {u"{ num } : num to hex ASCII"_s, u"~num    : num to hex ASCII"_s,
                                   u"~Alpabet: make ctrl key"_s,    u":Y      : year  yyyy"_s,
                                   u":y      : year  yy"_s,         u":M      : month mm"_s,
                                   u":D      : day   dd"_s,         u":H      : hour  hh"_s,
                                   u":N      : min   nn"_s,         u":S      : sec   ss"_s,
                                   u":Z      : hund  zz"_s};
    EXPECT_EQ(Lines(TfrmMain::ProtocolHelpText()), protocol);
    EXPECT_EQ(Lines(TfrmMain::CompositeHelpText()), composite);
    auto window = MakeWindow();
    // The labels show the same rows joined by '\n' instead of '\r'.
    EXPECT_EQ(window->labExpProtocol->text().split(u'\n'), protocol);
    EXPECT_EQ(window->labExpComposite->text().split(u'\n'), composite);
}

TEST_F(MainWindow, MonitorsSideBySideWithTheirIdentityAndMinimumSize)
{
    auto window = MakeWindow();
    window->show();
    // Positions are only meaningful once the window is exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->frmMonitorLeft->Tag(), 0);
    EXPECT_EQ(window->frmMonitorRight->Tag(), 1);
    // The row runs left monitor, splitter, right monitor, colour panel, by x position.
    EXPECT_LT(window->frmMonitorLeft->x(), window->pnlSplit->x());
    EXPECT_LT(window->pnlSplit->x(), window->frmMonitorRight->x());
    EXPECT_LT(window->frmMonitorRight->x(), window->kvColorPanel1->x());
    EXPECT_EQ(window->pnlSplit->width(), 5);
    EXPECT_EQ(window->minimumSize(), QSize(1024, 812));
    // 800x600 is below the minimum, so after the resize is processed the window must still be at
    // least 1024x812.
    window->resize(800, 600);
    QCoreApplication::processEvents();
    EXPECT_GE(window->width(), 1024);
    EXPECT_GE(window->height(), 812);
    EXPECT_EQ(window->btnAscii->toolTip(), u"Ascii 테이블"_s);
    EXPECT_EQ(window->btnGoHome->toolTip(), u"Tolvane 홈페이지"_s);
    // The About button has no tooltip check, only a non-empty accessible name.
    EXPECT_FALSE(window->btnAbout->accessibleName().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// Each monitor asks for the server address through the main window's dialog, owned by it.
TEST_F(MainWindow, MonitorsAskForTheServerThroughTheAddressDialog)
{
    auto window = MakeWindow();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (TfrmMonitor *monitor : {window->frmMonitorLeft, window->frmMonitorRight}) {
        SCOPED_TRACE(monitor->Tag());
        // Socket mode is chosen first, so the connect button asks for a server address.
        monitor->findChild<QRadioButton *>(u"radWinSock"_s)->click();
        QString offered;
        QObject *owner = nullptr;
        // The click below blocks inside the dialog's modal loop. This zero-delay timer is queued
        // beforehand and runs inside that loop. It reads the offered address and the dialog's
        // parent, then cancels with Escape. A failed ASSERT here only leaves the lambda.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TfrmGetIpAddress *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            offered = dialog->edtIpAddress->text();
            owner = dialog->parent();
            QTest::keyClick(dialog->edtIpAddress, Qt::Key_Escape);
        });
        QTest::mouseClick(monitor->findChild<TkvGradiButton *>(u"btnConnectToServer"_s),
                          Qt::LeftButton);
        EXPECT_EQ(offered, u"127.0.0.1"_s);
        EXPECT_EQ(owner, monitor);
        // Escape cancels the dialog, so no socket is opened.
        EXPECT_FALSE(monitor->Link().portSock->Open());
    }
    EXPECT_TRUE(errors.isEmpty());
}

// Send item files that cannot be written show the order in which the monitors are saved.
TEST_F(MainWindow, ClosingSavesMonitorABeforeMonitorB)
{
    // A directory with a send item file's name cannot be written as a file, so each monitor's save
    // fails with an error naming its file. The order of the two errors shows the save order.
    ASSERT_TRUE(QDir(home.dir()).mkdir(u"SendItem01.txt"_s));
    ASSERT_TRUE(QDir(home.dir()).mkdir(u"SendItem11.txt"_s));
    auto window = MakeWindow();
    window->show();
    QCoreApplication::processEvents();
    // Only errors raised by closing are counted.
    errors.clear();
    window->close();
    ASSERT_EQ(errors.size(), 2) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].contains(u"SendItem01.txt"_s)) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(u"SendItem11.txt"_s)) << errors[1].toStdString();
    QFile ini(home.file(u"Tolvane.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // The settings file is still written at close even though both send item saves failed.
    EXPECT_TRUE(text.contains("5=0")) << text.constData();
}

TEST_F(MainWindow, AsciiButtonKeepsOneTableWindow)
{
    auto window = MakeWindow();
    window->show();
    window->btnAscii->click();
    // QPointer turns null once the table window is deleted, which lets the test see that closing
    // destroys it.
    QPointer<TfrmAscii> first = window->AsciiWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isWindow());
    window->btnAscii->click();
    // A second click reuses the open table instead of making another.
    EXPECT_EQ(window->AsciiWindow(), first.data());
    first->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    // After the old table is gone, a click makes a new one.
    window->btnAscii->click();
    EXPECT_NE(window->AsciiWindow(), nullptr);
}

TEST_F(MainWindow, AboutBoxShowsNameAndVersion)
{
    TfrmAboutMe about;
    EXPECT_EQ(about.windowTitle(), u"About"_s);
    EXPECT_EQ(about.labCaption->text(), u"Tolvane"_s);
    EXPECT_EQ(about.labVersion->text(), u"1.0 release 4"_s);
    EXPECT_EQ(about.size(), QSize(292, 182));
}

namespace {

// The environment points the child's program directory at the temporary home and uses the
// offscreen platform, so no display is needed.
QProcessEnvironment ProgramEnvironment(const TempHome &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TOLVANE_HOME"_s, home.dir());
    // The instance lock lives here: tests running side by side must not see each other's program.
    env.insert(u"XDG_RUNTIME_DIR"_s, home.dir());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return env;
}

} // namespace

TEST(Program, ScreenshotRunShowsTheWholeWindowAndSavesAtClose)
{
    TempHome home;
    QProcess program;
    program.setProcessEnvironment(ProgramEnvironment(home));
    const QString shot = home.file(u"shot.png"_s);
    // With --screenshot the program writes the window image to the given file and exits by itself;
    // 30 seconds bound the whole run.
    program.start(QString::fromUtf8(TOLVANE_EXE), {u"--screenshot"_s, shot});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QImage image(shot);
    EXPECT_GE(image.width(), 1024);
    EXPECT_GE(image.height(), 812);
    QFile ini(home.file(u"Tolvane.ini"_s));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // Monitor A's section is written before monitor B's.
    EXPECT_LT(text.indexOf("[comport0]"), text.indexOf("[comport1]"));
    // The line is expected exactly twice, once in each monitor's section.
    EXPECT_EQ(text.count("1=3"), 2) << text.constData();
}

TEST(Program, SecondStartEndsAtOnceWithExitCodeZero)
{
    TempHome home;
    QProcess first;
    first.setProcessEnvironment(ProgramEnvironment(home));
    first.start(QString::fromUtf8(TOLVANE_EXE), {});
    ASSERT_TRUE(first.waitForStarted());
    // The settings file appears once the first instance has set up its monitors.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(home.file(u"Tolvane.ini"_s)); }, 20000));

    QProcess second;
    second.setProcessEnvironment(ProgramEnvironment(home));
    second.start(QString::fromUtf8(TOLVANE_EXE), {});
    // The second start must end on its own with code 0, and the first must keep running.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // terminate asks the program to close; kill follows only if it has not ended after five
    // seconds.
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}
