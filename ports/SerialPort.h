#pragma once

#include "ports/CustomComPort.h"
#include "ports/InputQueue.h"
#include "ports/PortMap.h"
#include "ports/TraceLog.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <memory>

enum class TParity { pNone, pOdd, pEven, pMark, pSpace };

// A serial port named by its COM number, which the port map turns into a device.
// Line settings may change while the port is open and take effect at once. Everything runs on
// the thread that owns the object; the device is read and written from its event loop.
// The number and line setters are virtual so that a port on a device server can stand in.
class TApdComPort : public TApdCustomComPort
{
    Q_OBJECT

public:
    static constexpr int MaxComNumber = TPortMap::MaxComNumber;
    // Trace entries kept for the activity log.
    static constexpr int LogSize = 100000;
    static inline const QString DefaultLogName = QStringLiteral("APRO.LOG");

    explicit TApdComPort(QObject *parent = nullptr);
    ~TApdComPort() override;

    // The settings file whose section "ports" maps COM numbers to devices.
    void SetIniFileName(const QString &iniFileName);
    QString IniFileName() const;

    // 0 = none. Changing it while open closes the port and opens the new number (if not 0).
    int ComNumber() const { return FComNumber; }
    virtual void SetComNumber(int comNumber);
    // The device the port has open, or else the one its number maps to now (empty if none).
    QString DevicePath() const;

    int Baud() const { return FBaud; }
    virtual void SetBaud(int baud);
    // 5 to 8. A pty keeps 8 bits and no parity whatever is set; its bytes pass unchanged.
    int DataBits() const { return FDataBits; }
    virtual void SetDataBits(int dataBits);
    TParity Parity() const { return FParity; }
    virtual void SetParity(TParity parity);
    // 1, 2, or 5 for one and a half. The line gets one stop bit for 1, else the longer stop
    // of the UART: one and a half stop bits with 5 data bits, two with more.
    int StopBits() const { return FStopBits; }
    virtual void SetStopBits(int stopBits);

    // The activity log written when the port closes; relative names are in the current directory.
    QString LogName() const { return FLogName; }
    void SetLogName(const QString &logName) { FLogName = logName; }
    virtual QByteArray LogText() const { return FLog.Text(); }

    bool Open() const override { return FOpen; }
    void SetOpen(bool open) override;

    void PutString(const QByteArray &data) override;
    int OutBuffFree() const override;
    qint64 PendingOut() const override;

    bool CharReady() const override;
    // Throws TPortError when no byte waits.
    char GetChar() override;
    QByteArray ReadAll() override;

    bool CTS() const override;
    bool DSR() const override;
    bool DCD() const override;
    bool Ring() const override;
    quint64 LineErrorCount() const override;
    quint64 BreakCount() const override;

private:
    void OpenDevice();
    void CloseDevice(const QString &reason);
    void OnReadyRead();
    void OnBytesWritten(qint64 count);
    void OnError(QSerialPort::SerialPortError error);
    void CloseAfterError();
    bool ModemLine(QSerialPort::PinoutSignal line) const;
    void UpdateCounters() const;
    QString PortName() const;
    [[noreturn]] void ThrowRejected(const QString &what);

    QSerialPort *FSerial; // child
    std::unique_ptr<TPortMap> FMap;
    QElapsedTimer FSinceRefresh;

    int FComNumber = 0;
    int FBaud = 19200;
    int FDataBits = 8;
    TParity FParity = TParity::pNone;
    int FStopBits = 1;

    bool FOpen = false;
    bool FIsPty = false;
    QString FOpenPath;
    bool FClosePending = false;
    QString FCloseReason;

    TInputQueue FInput;

    // Modem lines and counters the device cannot report are given up for the rest of the session.
    mutable bool FModemLinesUnsupported = false;
    mutable bool FCountersUnsupported = false;
    mutable bool FHaveCounterBase = false;
    mutable quint64 FLastErrorTotal = 0;
    mutable quint64 FLastBreakTotal = 0;
    mutable quint64 FLineErrors = 0;
    mutable quint64 FBreaks = 0;

    TTraceLog FLog{LogSize};
    QString FLogName = DefaultLogName;
};
