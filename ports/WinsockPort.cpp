#include "ports/WinsockPort.h"

#include "ports/PortError.h"
#include "ports/WsAddress.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// How long a closed connection may take to send what was still queued.
constexpr int LingerMilliseconds = 5000;
// The most read from the socket at once, and so the most announced by one TriggerAvail.
constexpr qint64 ReadChunk = 1024 * 1024;

} // namespace

TApdWinsockPort::TApdWinsockPort(QObject *parent)
    : TApdCustomComPort(parent)
{
    m_connectTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &TApdWinsockPort::OnConnectTimeout);
}

TApdWinsockPort::~TApdWinsockPort()
{
    // Sockets emit signals while they are destroyed; none may reach this half-destroyed port.
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        delete m_socket;
    }
    if (m_server) {
        disconnect(m_server, nullptr, this, nullptr);
        delete m_server;
    }
}

bool TApdWinsockPort::Connecting() const
{
    return !m_open && !m_server && m_socket;
}

bool TApdWinsockPort::PeerConnected() const
{
    return m_open && m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

quint16 TApdWinsockPort::ListenPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void TApdWinsockPort::SetOpen(bool open)
{
    if (!open) {
        Close();
        return;
    }
    if (m_open || m_socket || m_server)
        return;
    ResetSession();
    if (m_wsMode == TWsMode::wsServer)
        OpenServer();
    else
        OpenClient();
}

void TApdWinsockPort::OpenClient()
{
    const quint64 attempt = ++m_attempt;
    QString error;
    const auto target = ParseWsAddress(m_wsAddress, m_wsPort, &error);
    if (!target) {
        // Failures are reported after SetOpen returns, as for a refused connection.
        QMetaObject::invokeMethod(
            this,
            [this, attempt, error] {
                if (attempt == m_attempt)
                    Q_EMIT ConnectFailed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    auto *socket = new QTcpSocket(this);
    AttachSocket(socket);
    connect(socket, &QTcpSocket::connected, this, &TApdWinsockPort::OnClientConnected);
    if (m_connectTimeout > 0)
        m_connectTimer.start(m_connectTimeout);
    socket->connectToHost(target->host, target->port);
}

void TApdWinsockPort::OpenServer()
{
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::Any, m_wsPort)) {
        const QString reason = server->errorString();
        delete server;
        throw TPortError(u"Cannot listen on TCP port %1: %2"_s.arg(m_wsPort).arg(reason));
    }
    m_server = server;
    connect(server, &QTcpServer::newConnection, this, &TApdWinsockPort::OnNewConnection);
    m_open = true;
    Q_EMIT OpenChanged(true, QString());
}

void TApdWinsockPort::Close()
{
    ++m_attempt;
    m_connectTimer.stop();
    const bool wasOpen = m_open;
    m_open = false;
    ReleaseSocket(true);
    if (m_server) {
        disconnect(m_server, nullptr, this, nullptr);
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    ResetSession();
    if (wasOpen)
        Q_EMIT OpenChanged(false, QString());
}

void TApdWinsockPort::ResetSession()
{
    m_codec.Reset();
    m_in.clear();
    m_inPos = 0;
}

void TApdWinsockPort::AttachSocket(QTcpSocket *socket)
{
    socket->setParent(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &TApdWinsockPort::OnReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &TApdWinsockPort::OnSocketError);
    connect(socket, &QTcpSocket::disconnected, this, &TApdWinsockPort::OnSocketDisconnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &TApdWinsockPort::DataWritten);
}

void TApdWinsockPort::ReleaseSocket(bool graceful)
{
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    if (!socket)
        return;
    disconnect(socket, nullptr, this, nullptr);
    if (graceful && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > 0) {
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
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (m_socket) {
            // One peer at a time.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_codec.Reset(); // bytes of the last peer not yet read stay readable
        AttachSocket(socket);
        Q_EMIT Connected();
        if (m_socket == socket && socket->bytesAvailable() > 0)
            OnReadyRead();
    }
}

void TApdWinsockPort::OnClientConnected()
{
    m_connectTimer.stop();
    if (!m_socket)
        return;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_open = true;
    Q_EMIT OpenChanged(true, QString());
    if (m_open) // unless a slot closed it again
        Q_EMIT Connected();
}

void TApdWinsockPort::OnReadyRead()
{
    QTcpSocket *const socket = m_socket;
    // A slot of TriggerAvail or DataArrived may close the port: then the socket is no longer ours.
    while (socket && m_socket == socket && socket->bytesAvailable() > 0) {
        // The wire buffer is kept from read to read; the decoded data is handed on, so it
        // is new each time, allocated once at its final size.
        m_wire.resize(qsizetype(std::min<qint64>(socket->bytesAvailable(), ReadChunk)));
        const qint64 got = socket->read(m_wire.data(), m_wire.size());
        if (got <= 0)
            return;
        QByteArray data;
        data.reserve(qsizetype(got));
        QByteArray answers;
        m_codec.Decode(m_wire.constData(), qsizetype(got), data, answers);
        if (!answers.isEmpty()) {
            // Option answers go to the peer directly, never through the data path.
            socket->write(answers);
            socket->flush();
        }
        if (!data.isEmpty())
            Deliver(data);
    }
}

void TApdWinsockPort::Deliver(const QByteArray &data)
{
    if (m_inPos == m_in.size()) {
        m_in = data;
        m_inPos = 0;
    } else {
        if (m_inPos > m_in.size() / 2) {
            m_in.remove(0, m_inPos);
            m_inPos = 0;
        }
        m_in.append(data);
    }
    Q_EMIT TriggerAvail(int(data.size()));
    Q_EMIT DataArrived(data);
}

void TApdWinsockPort::OnSocketError(QAbstractSocket::SocketError)
{
    if (!m_socket)
        return;
    const QString reason = m_socket->errorString();
    if (!m_open && !m_server)
        FailConnect(reason);
    else
        LosePeer(reason);
}

void TApdWinsockPort::OnSocketDisconnected()
{
    if (!m_socket)
        return;
    if (!m_open && !m_server)
        FailConnect(u"The connection was closed"_s);
    else
        LosePeer(u"The remote host closed the connection"_s);
}

void TApdWinsockPort::OnConnectTimeout()
{
    if (m_socket && !m_open)
        FailConnect(u"Connection timed out"_s);
}

void TApdWinsockPort::FailConnect(const QString &reason)
{
    m_connectTimer.stop();
    ++m_attempt;
    ReleaseSocket(false);
    Q_EMIT ConnectFailed(reason);
}

void TApdWinsockPort::LosePeer(const QString &reason)
{
    // Whatever the peer sent before leaving still counts.
    if (m_socket && m_socket->bytesAvailable() > 0)
        OnReadyRead();
    if (!m_socket)
        return;
    ReleaseSocket(false);
    m_codec.Reset();
    if (m_server) {
        Q_EMIT PeerClosed(reason);
        return;
    }
    m_open = false;
    Q_EMIT OpenChanged(false, reason);
}

void TApdWinsockPort::PutString(const QByteArray &data)
{
    if (!m_open)
        throw TPortError(u"The TCP port is not open"_s);
    if (!PeerConnected())
        throw TPortError(u"No client connected"_s);
    if (data.isEmpty())
        return;
    const QByteArray wire = TTelnetCodec::Encode(data);
    if (PendingOut() + wire.size() > MaxPendingOut)
        throw TPortError(u"The peer is not reading: %1 bytes are still waiting to be sent"_s.arg(PendingOut()));
    m_socket->write(wire);
    m_socket->flush();
}

qint64 TApdWinsockPort::PendingOut() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

int TApdWinsockPort::OutBuffFree() const
{
    return int(std::max<qint64>(0, OutBuffSize - PendingOut()));
}

char TApdWinsockPort::GetChar()
{
    if (m_inPos >= m_in.size())
        return '\0';
    const char c = m_in.at(m_inPos++);
    if (m_inPos == m_in.size()) {
        m_in.clear();
        m_inPos = 0;
    }
    return c;
}

QByteArray TApdWinsockPort::ReadAll()
{
    QByteArray all = m_inPos == 0 ? std::move(m_in) : m_in.mid(m_inPos);
    m_in.clear();
    m_inPos = 0;
    return all;
}
