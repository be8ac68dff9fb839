#include "ports/WinsockPort.h"

#include "ports/PortError.h"
#include "ports/WsAddress.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How long a closed connection may take to send what was still queued.
constexpr int LingerMilliseconds = 5000;

} // namespace

TApdWinsockPort::TApdWinsockPort(QObject *parent)
    : TApdCustomComPort(parent)
{
    FConnectTimer.setSingleShot(true);
    connect(&FConnectTimer, &QTimer::timeout, this, &TApdWinsockPort::OnConnectTimeout);
    FReadTimer.setSingleShot(true);
    connect(&FReadTimer, &QTimer::timeout, this, [this] { ReadReceived(false); });
}

TApdWinsockPort::~TApdWinsockPort()
{
    // Sockets emit signals while they are destroyed; none may reach this half-destroyed port.
    if (FSocket) {
        disconnect(FSocket, nullptr, this, nullptr);
        delete FSocket;
    }
    if (FServer) {
        disconnect(FServer, nullptr, this, nullptr);
        delete FServer;
    }
}

bool TApdWinsockPort::Connecting() const
{
    return !FOpen && !FServer && FSocket;
}

bool TApdWinsockPort::PeerConnected() const
{
    return FOpen && FSocket && FSocket->state() == QAbstractSocket::ConnectedState;
}

quint16 TApdWinsockPort::ListenPort() const
{
    return FServer ? FServer->serverPort() : 0;
}

void TApdWinsockPort::SetOpen(bool open)
{
    if (!open) {
        Close();
        return;
    }
    if (FOpen || FSocket || FServer)
        return;
    ResetSession();
    if (FWsMode == TWsMode::wsServer)
        OpenServer();
    else
        OpenClient();
}

void TApdWinsockPort::OpenClient()
{
    const quint64 attempt = ++FAttempt;
    QString error;
    const auto target = ParseWsAddress(FWsAddress, FWsPort, &error);
    if (!target) {
        // Failures are reported after SetOpen returns, as for a refused connection.
        QMetaObject::invokeMethod(
            this,
            [this, attempt, error] {
                if (attempt == FAttempt)
                    Q_EMIT ConnectFailed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    auto *socket = new QTcpSocket(this);
    AttachSocket(socket);
    connect(socket, &QTcpSocket::connected, this, &TApdWinsockPort::OnClientConnected);
    if (FConnectTimeout > 0)
        FConnectTimer.start(FConnectTimeout);
    socket->connectToHost(target->host, target->port);
}

void TApdWinsockPort::OpenServer()
{
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::Any, FWsPort)) {
        const QString reason = server->errorString();
        delete server;
        throw TPortError(u"Cannot listen on TCP port %1: %2"_s.arg(FWsPort).arg(reason));
    }
    FServer = server;
    connect(server, &QTcpServer::newConnection, this, &TApdWinsockPort::OnNewConnection);
    FOpen = true;
    Q_EMIT OpenChanged(true, QString());
}

void TApdWinsockPort::Close()
{
    ++FAttempt;
    FConnectTimer.stop();
    const bool wasOpen = FOpen;
    FOpen = false;
    ReleaseSocket(true);
    if (FServer) {
        disconnect(FServer, nullptr, this, nullptr);
        FServer->close();
        FServer->deleteLater();
        FServer = nullptr;
    }
    ResetSession();
    if (wasOpen)
        Q_EMIT OpenChanged(false, QString());
}

void TApdWinsockPort::ResetSession()
{
    FCodec.Reset();
    FIn.clear();
    FInPos = 0;
    FAnswersQueued = 0;
}

void TApdWinsockPort::AttachSocket(QTcpSocket *socket)
{
    socket->setParent(this);
    socket->setReadBufferSize(ReadBufferBytes);
    FSocket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &TApdWinsockPort::OnReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &TApdWinsockPort::OnSocketError);
    connect(socket, &QTcpSocket::disconnected, this, &TApdWinsockPort::OnSocketDisconnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &TApdWinsockPort::OnBytesWritten);
    connect(socket, &QTcpSocket::bytesWritten, this, &TApdWinsockPort::DataWritten);
}

void TApdWinsockPort::ReleaseSocket(bool graceful)
{
    FReadTimer.stop();
    FLossPending = false;
    QTcpSocket *socket = FSocket;
    FSocket = nullptr;
    if (!socket)
        return;
    disconnect(socket, nullptr, this, nullptr);
    if (graceful && socket->state() == QAbstractSocket::ConnectedState
        && socket->bytesToWrite() > 0) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(LingerMilliseconds, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->disconnectFromHost();
        return;
    }
    socket->abort();
    socket->deleteLater();
}

void TApdWinsockPort::OnNewConnection()
{
    // A slot of Connected may close the port, and with it the server.
    while (FServer && FServer->hasPendingConnections()) {
        QTcpSocket *socket = FServer->nextPendingConnection();
        if (FSocket && FLossPending)
            ReadReceived(true); // the last peer's rest first; then it is gone
        if (FSocket) {
            // One peer at a time.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FCodec.Reset(); // bytes of the last peer not yet read stay readable
        FAnswersQueued = 0;
        AttachSocket(socket);
        Q_EMIT Connected();
        if (FSocket == socket && socket->bytesAvailable() > 0)
            OnReadyRead();
    }
}

void TApdWinsockPort::OnClientConnected()
{
    FConnectTimer.stop();
    if (!FSocket)
        return;
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FOpen = true;
    Q_EMIT OpenChanged(true, QString());
    if (FOpen) // unless a slot closed it again
        Q_EMIT Connected();
}

void TApdWinsockPort::OnReadyRead()
{
    // While a turn of reading is due, new data waits for it: one turn per pass of the loop.
    if (!FReadTimer.isActive())
        ReadReceived(false);
}

void TApdWinsockPort::ReadReceived(bool all)
{
    QTcpSocket *const socket = FSocket;
    QElapsedTimer turn;
    turn.start();
    // A slot of TriggerAvail or DataArrived may close the port: then the socket is no longer ours.
    while (socket && FSocket == socket) {
        if (!all && turn.elapsed() >= ReadTurnMs) {
            FReadTimer.start(0);
            return;
        }
        // The wire buffer is kept from read to read; the decoded data is handed on, so it is
        // new each time, allocated once at its final size. The read that finds the socket's
        // buffer empty also lets it take from the system again after it was full.
        FWire.resize(qsizetype(ReadChunkBytes));
        const qint64 got = socket->read(FWire.data(), FWire.size());
        if (got <= 0) {
            if (FLossPending && FSocket == socket) {
                const QString reason = FLossReason;
                LosePeer(reason, false);
            }
            return;
        }
        QByteArray data;
        data.reserve(qsizetype(got));
        QByteArray answers;
        FCodec.Decode(FWire.constData(), qsizetype(got), data, answers);
        if (!answers.isEmpty() && !SendAnswers(answers))
            return;
        if (!data.isEmpty())
            Deliver(data);
    }
}

bool TApdWinsockPort::SendAnswers(const QByteArray &answers)
{
    // Option answers go to the peer directly, never through the data path. Each request
    // costs the peer three bytes and us three bytes of queue, so a peer that asks on and
    // never reads would fill memory without this bound.
    if (FSocket->bytesToWrite() == 0)
        FAnswersQueued = 0;
    FAnswersQueued += answers.size();
    FSocket->write(answers);
    FSocket->flush();
    // Of what the system would not take yet, at most FAnswersQueued bytes are answers.
    const qint64 waiting = FSocket->bytesToWrite();
    if (std::min(FAnswersQueued, waiting) > MaxPendingAnswers) {
        LosePeer(u"Disconnected %1: it keeps sending telnet option requests without reading "
                 u"the answers (%2 bytes waiting)"_s.arg(PeerName())
                     .arg(waiting),
                 false);
        return false;
    }
    return true;
}

void TApdWinsockPort::OnBytesWritten()
{
    if (FSocket && FSocket->bytesToWrite() == 0)
        FAnswersQueued = 0;
}

QString TApdWinsockPort::PeerName() const
{
    if (!FSocket)
        return QString();
    QHostAddress address = FSocket->peerAddress();
    bool mapped = false;
    if (const quint32 v4 = address.toIPv4Address(&mapped); mapped)
        address = QHostAddress(v4);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? u"[%1]"_s.arg(address.toString())
        : address.toString();
    return u"%1:%2"_s.arg(host).arg(FSocket->peerPort());
}

void TApdWinsockPort::Deliver(const QByteArray &data)
{
    if (FInPos == FIn.size()) {
        FIn = data;
        FInPos = 0;
    } else {
        if (FInPos > FIn.size() / 2) {
            FIn.remove(0, FInPos);
            FInPos = 0;
        }
        FIn.append(data);
    }
    Q_EMIT TriggerAvail(int(data.size()));
    Q_EMIT DataArrived(data);
}

void TApdWinsockPort::OnSocketError(QAbstractSocket::SocketError)
{
    if (!FSocket)
        return;
    const QString reason = FSocket->errorString();
    if (!FOpen && !FServer)
        FailConnect(reason);
    else
        LosePeer(reason);
}

void TApdWinsockPort::OnSocketDisconnected()
{
    if (!FSocket)
        return;
    if (!FOpen && !FServer)
        FailConnect(u"The connection was closed"_s);
    else
        LosePeer(u"The remote host closed the connection"_s);
}

void TApdWinsockPort::OnConnectTimeout()
{
    if (FSocket && !FOpen)
        FailConnect(u"Connection timed out"_s);
}

void TApdWinsockPort::FailConnect(const QString &reason)
{
    FConnectTimer.stop();
    ++FAttempt;
    ReleaseSocket(false);
    Q_EMIT ConnectFailed(reason);
}

void TApdWinsockPort::LosePeer(const QString &reason, bool readRest)
{
    // Whatever the peer sent before leaving still counts. It is read in turns like any data,
    // so that a peer leaving after a flood does not stall the window, and the peer is lost
    // after its last byte.
    if (readRest && FSocket && FSocket->bytesAvailable() > 0) {
        if (!FLossPending) {
            FLossPending = true;
            FLossReason = reason;
        }
        if (!FReadTimer.isActive())
            FReadTimer.start(0);
        return;
    }
    if (!FSocket)
        return;
    ReleaseSocket(false);
    FCodec.Reset();
    if (FServer) {
        Q_EMIT PeerClosed(reason);
        return;
    }
    FOpen = false;
    Q_EMIT OpenChanged(false, reason);
}

void TApdWinsockPort::PutString(const QByteArray &data)
{
    if (!FOpen)
        throw TPortError(u"The TCP port is not open"_s);
    if (!PeerConnected())
        throw TPortError(u"No client connected"_s);
    if (data.isEmpty())
        return;
    // What counts is what still waits: a peer that reads takes frames of any size.
    if (PendingOut() > MaxPendingOut)
        throw TPortError(
            u"The peer is not reading: %1 bytes are still waiting to be sent"_s.arg(PendingOut()));
    FSocket->write(TTelnetCodec::Encode(data));
    FSocket->flush();
}

qint64 TApdWinsockPort::PendingOut() const
{
    return FSocket ? FSocket->bytesToWrite() : 0;
}

int TApdWinsockPort::OutBuffFree() const
{
    return int(std::max<qint64>(0, OutBuffSize - PendingOut()));
}

char TApdWinsockPort::GetChar()
{
    if (FInPos >= FIn.size())
        return '\0';
    const char c = FIn.at(FInPos++);
    if (FInPos == FIn.size()) {
        FIn.clear();
        FInPos = 0;
    }
    return c;
}

QByteArray TApdWinsockPort::ReadAll()
{
    QByteArray all = FInPos == 0 ? std::move(FIn) : FIn.mid(FInPos);
    FIn.clear();
    FInPos = 0;
    return all;
}
