#include "app/SessionBusWarmUp.h"

#include <QDBusConnection>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

TSessionBusWarmUp::TSessionBusWarmUp()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen"_s || platform == u"minimal"_s)
        return;
    // Qt keeps the connection for the process once made, whichever thread made it.
    FThread = std::thread([] { QDBusConnection::sessionBus(); });
}

TSessionBusWarmUp::~TSessionBusWarmUp()
{
    if (FThread.joinable())
        FThread.join();
}
