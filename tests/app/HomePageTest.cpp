/*
 * Tests that OpenUrl hands non-empty text to the desktop and that GoHomePage opens the page named
 * in the settings file. A handler registered for a private URL scheme catches each URL, so nothing
 * is actually launched.
 */
#include "app/HomePage.h"

#include "core/ProjectInc.h"
#include "tests/support/TempHome.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Receives what QDesktopServices would hand to the desktop for one URL scheme.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit UrlCatcher(const QString &scheme)
        : FScheme(scheme)
    {
        // The slot is invoked by name, which is why catchUrl is a slot and the class is run
        // through moc.
        QDesktopServices::setUrlHandler(FScheme, this, "catchUrl");
    }
    // The handler is removed, so later calls never reach a destroyed catcher.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(FScheme); }

    QList<QUrl> urls;

public slots:
    void catchUrl(const QUrl &url) { urls.append(url); }

private:
    QString FScheme;
};

void WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(HomePage, OpenUrlHandsNonEmptyTextToTheDesktop)
{
    UrlCatcher catcher(u"tolvanetest"_s);
    // Empty text returns 0 and hands nothing to the desktop.
    EXPECT_EQ(OpenUrl({}), 0);
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_GT(OpenUrl(u"tolvanetest://example/page"_s), 0);
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(u"tolvanetest://example/page"_s)});
}

TEST(HomePage, GoHomePageOpensThePageTheSettingsName)
{
    TempHome home;
    UrlCatcher catcher(u"tolvanetest"_s);
    TkvPrjInfo info;
    // The settings file is written to info's ini path inside the temporary home, with HomePage
    // under the PROGRAM section.
    WriteText(info.IniFileName(), "[PROGRAM]\nHomePage=tolvanetest://maker/home\n");
    EXPECT_GT(GoHomePage(info), 0);
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl(u"tolvanetest://maker/home"_s)});
}

} // namespace

#include "HomePageTest.moc"
