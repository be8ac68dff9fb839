/*
 * Holds the program's project information and its single-instance handshake. The program directory
 * is chosen once from TOLVANE_HOME, a writable executable directory or the XDG configuration home,
 * and the ini file, boot mode and home page are read from it. CheckInstance takes a lock file in
 * the user's runtime directory; the holder listens on a local socket, while a later start
 * connects, sends its request followed by "activate\n" and gives up. Requests and activations that
 * arrive before their handlers are set are held and replayed by SetRequestHandler and
 * SetActivateHandler.
 */
#include "app/ProjectInc.h"

#include "core/IniFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <unistd.h>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

// Set by main for the life of the program and reset to null before the object is freed.
TkvPrjInfo *PrjInfo = nullptr;

namespace {

const QString ProgramSection = u"PROGRAM"_s;
// The BootMode value at which CheckInstance marks the start as hidden.
constexpr int BootModeHidden = 3;

// What a later start sends to the running instance: its request, if any, then this line.
const QByteArray ActivateRequest = QByteArrayLiteral("activate\n");
// Caps both what a later start sends and what the listener buffers before giving up on a caller.
constexpr qsizetype MaxRequestSize = 64 * 1024;

QString WithSeparator(const QString &dir)
{
    const QString clean = QDir::cleanPath(dir);
    // cleanPath drops a trailing slash, except for the root, and one is added back:
    // "/opt/tolvane/" becomes "/opt/tolvane" and then "/opt/tolvane/".
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

bool IsWritableDir(const QString &dir)
{
    // access with W_OK checks the real user's right to write, not only the permission bits.
    return !dir.isEmpty() && QFileInfo(dir).isDir()
        && ::access(QFile::encodeName(dir).constData(), W_OK) == 0;
}

QString ExecutableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // PrjInfo is made before the application object, when applicationDirPath is not yet usable;
    // the executable's link under /proc gives the same directory.
    return QFileInfo(u"/proc/self/exe"_s).canonicalPath();
}

// Per user: the runtime directory belongs to the user and is private to them.
QString InstanceDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

QString InstalledReadme(const QString &exeDir)
{
    // The copy installed next to the executable is tried before the system path.
    const QStringList candidates = {exeDir + u"/../share/doc/tolvane/README.md"_s,
                                    u"/usr/share/doc/tolvane/README.md"_s};
    for (const QString &file : candidates) {
        if (QFileInfo(file).isFile())
            return QFileInfo(file).absoluteFilePath();
    }
    return {};
}

QString FormatVersionText(int major, int minor, int release, int build)
{
    if (major < 0 || minor < 0 || release < 0 || build < 0)
        return {};
    // Only three parts are shown: 1, 2, 3, 4 gives "1.2 release 3"; any negative part gives an
    // empty text.
    return u"%1.%2 release %3"_s.arg(major).arg(minor).arg(release);
}

QString ChooseProgramDir(const QString &tolvaneHome, const QString &exeDir,
                         const QString &configHome, const QString &userHome)
{
    // TOLVANE_HOME wins whenever it is set: made absolute, created, and used whether or not the
    // executable's directory is writable.
    if (!tolvaneHome.isEmpty()) {
        const QString dir = QDir(tolvaneHome).absolutePath();
        QDir().mkpath(dir);
        return WithSeparator(dir);
    }
    // A writable executable directory keeps the settings beside the program.
    if (IsWritableDir(exeDir))
        return WithSeparator(exeDir);
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
        ? configHome
        : userHome + u"/.config"_s;
    const QString dir = base + u"/Tolvane"_s;
    QDir().mkpath(dir);
    return WithSeparator(dir);
}

TkvPrjInfo::TkvPrjInfo()
    : ProgramDir(ChooseProgramDir(qEnvironmentVariable("TOLVANE_HOME"), ExecutableDir(),
                                  qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath()))
{
}

TkvPrjInfo::~TkvPrjInfo() = default;

QString TkvPrjInfo::IniFileName() const
{
    // ProgramDir always ends in '/', so plain concatenation is enough.
    return ProgramDir + u"Tolvane.ini"_s;
}

QString TkvPrjInfo::VersionText() const
{
#if defined(TOLVANE_VERSION_MAJOR) && defined(TOLVANE_VERSION_MINOR) \
    && defined(TOLVANE_VERSION_PATCH) && defined(TOLVANE_VERSION_TWEAK)
    // "+ 0" makes a part that CMake left empty a 0.
    return FormatVersionText(TOLVANE_VERSION_MAJOR + 0, TOLVANE_VERSION_MINOR + 0,
                             TOLVANE_VERSION_PATCH + 0, TOLVANE_VERSION_TWEAK + 0);
#else
    return {};
#endif
}

QString TkvPrjInfo::TitleText() const
{
    // With no version text this is "Tolvane " with a trailing space.
    return u"Tolvane "_s + VersionText();
}

int TkvPrjInfo::ReadBootMode() const
{
    // A missing file or key gives 0, which does not start hidden.
    return TIniFile(IniFileName()).ReadInteger(ProgramSection, u"BootMode"_s, 0);
}

bool TkvPrjInfo::CheckInstance(const QByteArray &request)
{
    const QString dir = InstanceDir();
    FLock = std::make_unique<QLockFile>(dir + u"/Tolvane.lock"_s);
    // A running instance holds the lock however long it runs; only a dead owner's lock
    // is stale (QLockFile checks the process id).
    FLock->setStaleLockTime(0);
    const QString socketPath = dir + u"/Tolvane"_s;

    // A zero timeout: the lock is taken now or not at all.
    if (FLock->tryLock(0)) {
        ListenForLaterStarts(socketPath);
    } else if (FLock->error() == QLockFile::LockFailedError) {
        // The running instance may be between taking the lock and listening: try a while.
        QLocalSocket socket;
        // Up to 20 attempts of 250 ms plus a 50 ms pause, about six seconds in all, before the
        // request is dropped.
        for (int attempt = 0; attempt < 20; ++attempt) {
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(250))
                break;
            socket.abort();
            QThread::msleep(50);
        }
        if (socket.state() == QLocalSocket::ConnectedState) {
            // The request is cut to 64 KiB, so the terminator the listener looks for always
            // follows within its limit.
            socket.write(request.left(MaxRequestSize) + ActivateRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            // Waiting for the disconnect lets the written bytes leave before the process exits.
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
        }
        // The losing start frees its lock object and returns false, so main builds no window.
        FLock.reset();
        return false;
    } else {
        // No lock can be made here (no runtime directory, permissions): go on alone.
        FLock.reset();
    }

    // Read on both paths that go on to run, including when no lock could be made.
    FStartHidden = ReadBootMode() == BootModeHidden;
    return true;
}

void TkvPrjInfo::ListenForLaterStarts(const QString &socketPath)
{
    // With no application object there is no event loop to serve the socket, so later starts find
    // no listener.
    if (!QCoreApplication::instance())
        return;
    // Holding the lock, any socket left there belongs to an instance that died.
    QLocalServer::removeServer(socketPath);
    FServer = std::make_unique<QLocalServer>();
    // Only the same user may connect to the socket.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen leaves the instance running, only unreachable by later starts.
    if (!FServer->listen(socketPath)) {
        FServer.reset();
        return;
    }
    // The program may free PrjInfo after its application object: stop listening while
    // the event machinery still exists. The lock stays held until destruction.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, FServer.get(),
                     [server = FServer.get()] { server->close(); });
    QObject::connect(FServer.get(), &QLocalServer::newConnection, FServer.get(), [this] {
        // Drains every connection queued since the signal, not only one.
        while (QLocalSocket *socket = FServer->nextPendingConnection()) {
            // The request may arrive in pieces; anything else is no caller of ours.
            auto received = std::make_shared<QByteArray>();
            const auto readRequest = [this, socket, received] {
                // The property keeps a socket from being acted on twice, as when disconnected
                // follows the readyRead that already found the terminator.
                if (socket->property("tolvaneDone").toBool())
                    return;
                received->append(socket->readAll());
                const qsizetype end = received->indexOf(ActivateRequest);
                if (end >= 0) {
                    socket->setProperty("tolvaneDone", true);
                    // The request is the bytes before the first "activate\n"; an empty one only
                    // brings the window forward.
                    Activate(received->left(end));
                } else if (received->size() > MaxRequestSize + ActivateRequest.size()) {
                    socket->setProperty("tolvaneDone", true);
                    socket->abort();
                }
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
            // A final read catches bytes that arrived with the close; the socket is then freed
            // from the event loop.
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, readRequest] {
                readRequest();
                socket->deleteLater();
            });
            // Data may already be buffered before the readyRead connection existed.
            if (socket->bytesAvailable() > 0)
                readRequest();
        }
    });
}

void TkvPrjInfo::Activate(const QByteArray &request)
{
    if (!request.isEmpty()) {
        if (FRequestHandler)
            FRequestHandler(request);
        else
            FPendingRequests.append(request);
    }
    if (FActivateHandler)
        FActivateHandler();
    else
        FActivationPending = true;
}

void TkvPrjInfo::SetActivateHandler(std::function<void()> handler)
{
    FActivateHandler = std::move(handler);
    // Setting an empty handler replays nothing and keeps the flag.
    if (FActivateHandler && FActivationPending) {
        FActivationPending = false;
        FActivateHandler();
    }
}

void TkvPrjInfo::SetRequestHandler(std::function<void(const QByteArray &)> handler)
{
    FRequestHandler = std::move(handler);
    if (FRequestHandler) {
        // The list is emptied before replay, so a request held during the handler's calls is not
        // lost in the loop.
        const QList<QByteArray> pending = std::exchange(FPendingRequests, {});
        for (const QByteArray &request : pending)
            FRequestHandler(request);
    }
}

int TkvPrjInfo::OpenUrl(const QString &s)
{
    if (s.isEmpty())
        return 0;
    // Gives 1 only when the desktop accepted the URL; an empty string starts nothing.
    return QDesktopServices::openUrl(QUrl::fromUserInput(s)) ? 1 : 0;
}

int TkvPrjInfo::GoHomePage()
{
    return OpenUrl(HomePage());
}

QString TkvPrjInfo::HomePage() const
{
    // Without a HomePage key the installed README is used; with neither, the text is empty and
    // GoHomePage returns 0.
    return TIniFile(IniFileName())
        .ReadString(ProgramSection, u"HomePage"_s, InstalledReadme(ExecutableDir()));
}
