/*
 * Hands text to QDesktopServices after QUrl::fromUserInput turns bare paths and host names into
 * URLs.
 */
#include "app/HomePage.h"

#include "core/ProjectInc.h"

#include <QDesktopServices>
#include <QUrl>

int OpenUrl(const QString &s)
{
    if (s.isEmpty())
        return 0;
    return QDesktopServices::openUrl(QUrl::fromUserInput(s)) ? 1 : 0;
}

int GoHomePage(const TkvPrjInfo &prjInfo)
{
    return OpenUrl(prjInfo.HomePage());
}
