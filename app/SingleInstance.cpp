#include "app/SingleInstance.h"

#include "core/InstanceRequest.h"
#include "core/ProjectInc.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int BootModeHidden = 3;

// Per user: the runtime directory belongs to the user and is private to them.
QString InstanceDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

} // namespace

TSingleInstance::TSingleInstance(const TkvPrjInfo &prjInfo)
    : FPrjInfo(prjInfo)
{
}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::CheckInstance(const QByteArray &request)
{
    const QString dir = InstanceDir();
    FLock = std::make_unique<QLockFile>(dir + u"/Tolvane.lock"_s);
    // A running instance holds the lock however long it runs; only a dead owner's lock
    // is stale (QLockFile checks the process id).
    FLock->setStaleLockTime(0);
    const QString socketPath = dir + u"/Tolvane"_s;

    if (FLock->tryLock(0)) {
        ListenForLaterStarts(socketPath);
    } else if (FLock->error() == QLockFile::LockFailedError) {
        // The running instance may be between taking the lock and listening: try a while.
        QLocalSocket socket;
        for (int attempt = 0; attempt < 20; ++attempt) {
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(250))
                break;
            socket.abort();
            QThread::msleep(50);
        }
        if (socket.state() == QLocalSocket::ConnectedState) {
            socket.write(FrameInstanceRequest(request));
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
        }
        FLock.reset();
        return false;
    } else {
        // No lock can be made here (no runtime directory, permissions): go on alone.
        FLock.reset();
    }

    FStartHidden = FPrjInfo.ReadBootMode() == BootModeHidden;
    return true;
}

void TSingleInstance::ListenForLaterStarts(const QString &socketPath)
{
    if (!QCoreApplication::instance())
        return;
    // Holding the lock, any socket left there belongs to an instance that died.
    QLocalServer::removeServer(socketPath);
    FServer = std::make_unique<QLocalServer>();
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(socketPath)) {
        FServer.reset();
        return;
    }
    // The program may free this guard after its application object: stop listening while
    // the event machinery still exists. The lock stays held until destruction.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, FServer.get(),
                     [server = FServer.get()] { server->close(); });
    QObject::connect(FServer.get(), &QLocalServer::newConnection, FServer.get(), [this] {
        while (QLocalSocket *socket = FServer->nextPendingConnection()) {
            // The request may arrive in pieces; anything else is no caller of ours.
            auto reader = std::make_shared<TInstanceRequestReader>();
            const auto readRequest = [this, socket, reader] {
                if (reader->State() != TInstanceRequestReader::TState::Waiting)
                    return;
                switch (reader->Append(socket->readAll())) {
                case TInstanceRequestReader::TState::Complete:
                    Activate(reader->Request());
                    break;
                case TInstanceRequestReader::TState::Refused:
                    socket->abort();
                    break;
                case TInstanceRequestReader::TState::Waiting:
                    break;
                }
            };
            QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
            QObject::connect(socket, &QLocalSocket::disconnected, socket, [socket, readRequest] {
                readRequest();
                socket->deleteLater();
            });
            if (socket->bytesAvailable() > 0)
                readRequest();
        }
    });
}

void TSingleInstance::Activate(const QByteArray &request)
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

void TSingleInstance::SetActivateHandler(std::function<void()> handler)
{
    FActivateHandler = std::move(handler);
    if (FActivateHandler && FActivationPending) {
        FActivationPending = false;
        FActivateHandler();
    }
}

void TSingleInstance::SetRequestHandler(std::function<void(const QByteArray &)> handler)
{
    FRequestHandler = std::move(handler);
    if (FRequestHandler) {
        const QList<QByteArray> pending = std::exchange(FPendingRequests, {});
        for (const QByteArray &request : pending)
            FRequestHandler(request);
    }
}
