#pragma once

#include "ports/CustomComPort.h"
#include "ports/TelnetCodec.h"

#include <QAbstractSocket>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

enum class TWsMode { wsClient, wsServer };

// The TCP port: a telnet client or a one-peer telnet server on QTcpSocket/QTcpServer.
//
// Client: SetOpen(true) starts connecting to WsAddress and returns at once; Connected
// and OpenChanged(true) follow on success, ConnectFailed(reason) on failure (the port
// stays closed). The peer closing gives OpenChanged(false, reason).
// Server: SetOpen(true) listens on WsPort on every address, IPv4 and IPv6, or throws
// TPortError; the port is open while it listens. One peer at a time: a further peer is
// closed at once, and when the peer leaves (PeerClosed) the server listens on.
// Mode, address and port take effect at the next SetOpen(true).
// A peer that keeps asking for options without reading the answers is disconnected
// once MaxPendingAnswers of them wait, with a reason that names it.
// Received data is decoded and announced ReadChunkBytes at most per TriggerAvail, for at most
// ReadTurnMs per event-loop turn; the rest waits for the next turn. At most ReadBufferBytes wait
// in the socket: a peer that floods faster is held back by TCP itself, and no byte is dropped.
class TApdWinsockPort : public TApdCustomComPort
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultWsPort = 23;
    static constexpr int DefaultConnectTimeout = 20000;
    static constexpr qint64 MaxPendingAnswers = 64 * 1024;
    static constexpr qint64 ReadChunkBytes = 16 * 1024;
    static constexpr qint64 ReadBufferBytes = 256 * 1024;
    static constexpr int ReadTurnMs = 3;

    explicit TApdWinsockPort(QObject *parent = nullptr);
    ~TApdWinsockPort() override;

    TWsMode WsMode() const { return FWsMode; }
    void SetWsMode(TWsMode mode) { FWsMode = mode; }
    // Client: host name or address, optionally with ":port" or "[v6]:port", which then
    // overrides WsPort.
    QString WsAddress() const { return FWsAddress; }
    void SetWsAddress(const QString &address) { FWsAddress = address; }
    // Port to connect to or listen on; 0 lets a server take any free port (ListenPort).
    quint16 WsPort() const { return FWsPort; }
    void SetWsPort(quint16 port) { FWsPort = port; }
    // A connection attempt that takes longer fails with ConnectFailed; 0 waits as long as
    // the system does.
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int milliseconds) { FConnectTimeout = milliseconds; }

    // Client: a connection attempt is under way.
    bool Connecting() const;
    // Data can flow: the client is connected, or the server has a peer.
    bool PeerConnected() const;
    // Server: the port it listens on; 0 when not listening.
    quint16 ListenPort() const;
    // The connected peer as "address:port"; empty without one.
    QString PeerAddress() const { return PeerName(); }

    bool Open() const override { return FOpen; }
    void SetOpen(bool open) override;

    // Throws TPortError when closed, when a server has no peer (rather than dropping
    // the data or keeping it for whoever connects next), or when more than MaxPendingOut
    // bytes already wait for the system; a frame of any size is taken while fewer wait.
    void PutString(const QByteArray &data) override;
    int OutBuffFree() const override;
    qint64 PendingOut() const override;

    bool CharReady() const override { return FInPos < FIn.size(); }
    char GetChar() override;
    QByteArray ReadAll() override;

Q_SIGNALS:
    // Client: the connection is up. Server: a peer has connected.
    void Connected();
    // Client: the connection attempt failed; the port stays closed.
    void ConnectFailed(const QString &reason);
    // Server: the peer has left; the server listens on.
    void PeerClosed(const QString &reason);

private:
    void OpenClient();
    void OpenServer();
    void Close();
    void AttachSocket(QTcpSocket *socket);
    // Stops watching the socket; a graceful release sends what is still queued first.
    void ReleaseSocket(bool graceful);
    void FailConnect(const QString &reason);
    void LosePeer(const QString &reason, bool readRest = true);
    void ResetSession();

    void OnNewConnection();
    void OnClientConnected();
    void OnReadyRead();
    // Reads for one turn and leaves the rest to the next, or, `all`, reads every byte the
    // socket holds.
    void ReadReceived(bool all);
    void Deliver(const QByteArray &data);
    // false when the peer was disconnected for not reading its answers.
    bool SendAnswers(const QByteArray &answers);
    void OnBytesWritten();
    QString PeerName() const;
    void OnSocketError(QAbstractSocket::SocketError error);
    void OnSocketDisconnected();
    void OnConnectTimeout();

    TWsMode FWsMode = TWsMode::wsClient;
    QString FWsAddress;
    quint16 FWsPort = DefaultWsPort;
    int FConnectTimeout = DefaultConnectTimeout;

    bool FOpen = false;
    quint64 FAttempt = 0; // tells stale queued connect failures apart
    QPointer<QTcpServer> FServer;
    QPointer<QTcpSocket> FSocket;
    QTimer FConnectTimer;
    QTimer FReadTimer; // the next turn of reading
    // The peer has gone but its last bytes are still being read; it is lost after them, with
    // the first reason given.
    bool FLossPending = false;
    QString FLossReason;
    TTelnetCodec FCodec;

    // Option answers queued since the socket's queue was last empty; at most this many
    // of the bytes still waiting are answers.
    qint64 FAnswersQueued = 0;
    QByteArray FWire; // bytes as read from the socket, before decoding
    QByteArray FIn;   // decoded input; bytes before FInPos have been read
    qsizetype FInPos = 0;
};
