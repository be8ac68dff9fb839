#pragma once

#include "ports/ComPortOption.h"
#include "ports/InputQueue.h"
#include "ports/PortMap.h"
#include "ports/SerialPort.h"
#include "ports/TelnetCodec.h"

#include <QAbstractSocket>

#include <functional>
#include <optional>

class QEventLoop;
class QTcpSocket;

// A serial port on a device server (RFC 2217), named by a COM number that the port map turns
// into rfc2217://host:port. It behaves as the local port: opening connects and sets the line,
// a line setting the server refuses throws and is not kept, the modem lines and the line
// errors come from the server's notifications, a lost connection closes the port with a reason.
//
// Every request waits for the server's answer, at most AnswerTimeoutMs, with the event loop
// running (user input held back) so the window keeps painting. Modem-line requests (SET-CONTROL)
// are not waited for: some servers never answer them, for example for a pty.
// A server that does not agree to COM-PORT-OPTION leaves a plain telnet data port; StatusText
// says so.
class TRemoteComPort : public TApdComPort
{
    Q_OBJECT

public:
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int AnswerTimeoutMs = 1500;

    explicit TRemoteComPort(QObject *parent = nullptr);
    ~TRemoteComPort() override;

    void SetComNumber(int comNumber) override;
    void SetBaud(int baud) override;
    void SetDataBits(int dataBits) override;
    void SetParity(TParity parity) override;
    void SetStopBits(int stopBits) override;
    QByteArray LogText() const override { return FLog.Text(); }

    // The server of the open port, or else of the number now (empty host if none).
    TRemoteAddress Address() const;
    // Whether the server controls the line (agreed to COM-PORT-OPTION); false while closed.
    bool LineControl() const { return FOpen && FLineControl; }
    // Empty, or why the open port is less than a serial port (said once per open by StatusChanged).
    QString StatusText() const { return FStatusText; }

    // Drops the bytes waiting here and asks the server to drop its buffers both ways.
    void Purge();

    bool Open() const override { return FOpen; }
    void SetOpen(bool open) override;

    void PutString(const QByteArray &data) override;
    qint64 PendingOut() const override; // OutBuffFree follows it

    bool CharReady() const override;
    // Throws TPortError when no byte waits.
    char GetChar() override;
    QByteArray ReadAll() override;

    bool CTS() const override { return Modem(TComPortOption::ModemCts); }
    bool DSR() const override { return Modem(TComPortOption::ModemDsr); }
    bool DCD() const override { return Modem(TComPortOption::ModemDcd); }
    bool Ring() const override { return Modem(TComPortOption::ModemRing); }
    quint64 LineErrorCount() const override { return FLineErrors; }
    quint64 BreakCount() const override { return FBreaks; }

Q_SIGNALS:
    void StatusChanged(const QString &text);

private:
    using TCommand = TComPortOption::TCommand;

    void OpenConnection();
    void CloseConnection(const QString &reason);
    void OnReadyRead();
    void OnSocketError(QAbstractSocket::SocketError error);
    void OnDisconnected();
    void CloseAfterLoss();
    void Deliver(const QByteArray &data);
    void Handle(const TComPortOption::TMessage &message);
    void Send(TCommand command, quint32 value);
    void SendRaw(const QByteArray &wire);
    // Sends the requests and waits for every answer; returns, per request, the value answered
    // (nothing if none came in time).
    QList<std::optional<quint32>> Ask(const QList<std::pair<TCommand, quint32>> &requests);
    // Asks for one line setting while open; throws, keeping nothing, when the server refuses.
    void SetLine(TCommand command, quint32 value, const QString &what);
    bool WaitUntil(const std::function<bool()> &done, int timeoutMs);
    void Wake();
    bool Modem(quint8 bit) const { return FOpen && FLineControl && (FModemState & bit) != 0; }
    QString PortName() const;
    QString LineReason() const;

    QTcpSocket *FSocket; // child
    TTelnetCodec FCodec;

    bool FOpen = false;
    bool FOpening = false;
    bool FLineControl = false;
    TRemoteAddress FAddress;
    QString FStatusText;
    bool FLossPending = false;
    QString FLossReason;

    // Answers by command, filled as they arrive while a request waits.
    QList<std::pair<TCommand, quint32>> FAnswers;
    QEventLoop *FWaitLoop = nullptr;

    TInputQueue FInput;
    bool FHeldBack = false; // bytes came while opening; announced once open

    quint8 FModemState = 0;
    quint64 FLineErrors = 0;
    quint64 FBreaks = 0;

    TTraceLog FLog{LogSize};
};
