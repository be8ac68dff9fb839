// The About box, opened from the main window's tool bar.

#include "app/AboutMe.h"

#include "app/MainWindow.h"
#include "controls/KvGradiBtn.h"
#include "controls/KvGradiClrs.h"
#include "core/ProjectInc.h"
#include "tests/support/TempHome.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a temporary home, the global PrjInfo pointing at this fixture's info, and a shown
// main window.
class AboutBox : public ::testing::Test
{
protected:
    AboutBox()
        : info(std::make_unique<TkvPrjInfo>())
    {
        // Set before the main window is built, so the window exists only while PrjInfo points at
        // live info.
        PrjInfo = info.get();
        window = std::make_unique<TfrmMain>();
        // Error messages are discarded; these tests do not check them.
        window->SetErrorPresenter([](const QString &) {});
        window->show();
        // The window must be on screen before its frame geometry is used for the centring check.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ~AboutBox() override
    {
        // The window goes before PrjInfo is cleared; the members are then destroyed in reverse
        // order, so info is destroyed after the window and home last.
        window.reset();
        PrjInfo = nullptr;
    }

    // Clicks the tool bar's About button and runs `inspect` on the box while it is shown
    // modally; returns the box's result.
    int OpenAbout(const std::function<void(TfrmAboutMe *)> &inspect)
    {
        int result = -1;
        bool seen = false;
        // click() does not return until the modal box closes, so this zero-delay timer fires
        // inside the box's modal loop, where the box is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *about = qobject_cast<TfrmAboutMe *>(QApplication::activeModalWidget());
            // On failure this returns only from the lambda, leaving seen false for the check after
            // click().
            ASSERT_NE(about, nullptr);
            seen = true;
            // If finished is never emitted, result stays -1.
            QObject::connect(about, &QDialog::finished, [&result](int r) { result = r; });
            inspect(about);
        });
        window->btnAbout->click();
        EXPECT_TRUE(seen);
        // Once click() has returned, no modal widget may remain.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return result;
    }

    TempHome home;
    std::unique_ptr<TkvPrjInfo> info;
    std::unique_ptr<TfrmMain> window;
};

TEST_F(AboutBox, ToolBarOpensItCentredWithNameAndVersionAndOKEndsIt)
{
    const int result = OpenAbout([this](TfrmAboutMe *about) {
        EXPECT_TRUE(about->isModal());
        EXPECT_EQ(about->windowTitle(), u"About"_s);
        EXPECT_EQ(about->size(), QSize(292, 182));
        // The frame centres may differ by at most 4 pixels in Manhattan distance.
        EXPECT_LE(
            (about->frameGeometry().center() - window->frameGeometry().center()).manhattanLength(),
            4);
        EXPECT_EQ(about->labCaption->text(), u"Tolvane"_s);
        EXPECT_TRUE(about->labCaption->font().bold());
        EXPECT_EQ(about->Label2->text(), u"버전:"_s);
        EXPECT_EQ(about->labVersion->text(), u"1.0 release 4"_s);
        EXPECT_EQ(about->labVersion->y(), about->Label2->y());
        EXPECT_GT(about->labVersion->x(), about->Label2->x());
        EXPECT_EQ(about->Label3->text(), u"시리얼 통신 테스트 프로그램"_s);
        EXPECT_EQ(about->Image1->size(), QSize(28, 26));
        EXPECT_FALSE(about->Image1->pixmap().isNull());
        EXPECT_EQ(about->btnOK->text(), u"O.K."_s);
        EXPECT_EQ(about->btnOK->Colors(), about->kvGradiColors1);
        // Clicking OK ends the modal loop, so click() returns with the result recorded.
        QTest::mouseClick(about->btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(AboutBox, WindowCloseButtonEndsItToo)
{
    // Closing the dialog through its window rejects it.
    const int result = OpenAbout([](TfrmAboutMe *about) { about->close(); });
    EXPECT_EQ(result, QDialog::Rejected);
    // A fresh box every time.
    EXPECT_TRUE(window->findChildren<TfrmAboutMe *>().isEmpty());
}

} // namespace
