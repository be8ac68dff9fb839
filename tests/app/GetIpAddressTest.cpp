#include "app/GetIpAddress.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs action on the dialog once its modal loop has started.
void WhenShown(std::function<void(TfrmGetIpAddress *)> action)
{
    // The action is moved into the lambda, because WhenShown returns before the timer fires; the
    // timer fires only once the caller's modal loop is running.
    QTimer::singleShot(0, [action = std::move(action)] {
        auto *dialog = qobject_cast<TfrmGetIpAddress *>(QApplication::activeModalWidget());
        // On failure this returns only from the lambda, not from the test.
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

TEST(GetIpAddress, DesignedLook)
{
    TfrmGetIpAddress dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Input IP address"_s);
    EXPECT_EQ(dialog.size(), QSize(339, 160));
    EXPECT_EQ(dialog.edtIpAddress->width(), 207);
    EXPECT_EQ(dialog.font().pixelSize(), 11);
    // BitBtn1 is the default button, so Enter in the edit reaches it.
    EXPECT_TRUE(dialog.BitBtn1->isDefault());
    EXPECT_FALSE(dialog.BitBtn2->isDefault());
}

TEST(GetIpAddress, EnterAcceptsWithTheOfferedAddressSelected)
{
    TfrmGetIpAddress dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.edtIpAddress);
    EXPECT_EQ(dialog.edtIpAddress->selectedText(), u"127.0.0.1"_s);
    // Return in the edit triggers the default button and accepts the dialog.
    QTest::keyClick(dialog.edtIpAddress, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.IpAddress(), u"127.0.0.1"_s);
}

TEST(GetIpAddress, EscapeCancels)
{
    TfrmGetIpAddress dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(dialog.edtIpAddress, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(GetIpAddress, EachUseOffersTheLoopbackAddressAgain)
{
    QWidget owner;
    QString offered;

    // Typing replaces the selected default; Enter returns what was typed.
    WhenShown([&](TfrmGetIpAddress *dialog) {
        offered = dialog->edtIpAddress->text();
        QTest::keyClicks(dialog->edtIpAddress, u"[::1]:2323"_s);
        QTest::keyClick(dialog->edtIpAddress, Qt::Key_Enter);
    });
    // A bracketed IPv6 address with a port comes back unchanged.
    EXPECT_EQ(AskIpAddress(&owner), std::optional<QString>(u"[::1]:2323"_s));
    EXPECT_EQ(offered, u"127.0.0.1"_s);

    offered.clear();
    WhenShown([&](TfrmGetIpAddress *dialog) {
        offered = dialog->edtIpAddress->text();
        QTest::keyClicks(dialog->edtIpAddress, u"10.0.0.9"_s);
        QTest::keyClick(dialog->edtIpAddress, Qt::Key_Escape);
    });
    // Escape gives nothing, even though text was typed.
    EXPECT_EQ(AskIpAddress(&owner), std::nullopt);
    // The second call offers the loopback address again, not the previous answer.
    EXPECT_EQ(offered, u"127.0.0.1"_s);
}

} // namespace
