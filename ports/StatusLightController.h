#pragma once

#include "ports/CustomComPort.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>

enum class TLight { RxD, TxD, CTS, DSR, DCD, Ring, Error, Break };

// Drives the eight line-status lights of a port. RxD and TxD are lit while bytes moved in the
// last ActivityMs; CTS, DSR, DCD and Ring follow the port's modem lines, polled; Error and Break
// are lit for FlashMs after the port's counters grew. Nothing is lit while not monitoring.
class TApdSLController : public QObject
{
    Q_OBJECT

public:
    static constexpr int LightCount = 8;
    static constexpr int PollIntervalMs = 40;
    static constexpr qint64 ActivityMs = 100;
    static constexpr qint64 FlashMs = 300;

    explicit TApdSLController(QObject *parent = nullptr);

    void SetComPort(TApdCustomComPort *port);
    TApdCustomComPort *ComPort() const { return FPort; }

    void SetMonitoring(bool monitoring);
    bool Monitoring() const { return FMonitoring; }

    bool Lit(TLight light) const { return FLit[size_t(light)]; }

Q_SIGNALS:
    void LightChanged(TLight light, bool lit);

private:
    void Poll();
    void SetLit(TLight light, bool lit);
    void TakeCounterBase();
    void AllOff();
    bool Recent(qint64 when, qint64 span) const;

    QPointer<TApdCustomComPort> FPort;
    QMetaObject::Connection FArrived;
    QMetaObject::Connection FWritten;
    bool FMonitoring = false;
    std::array<bool, LightCount> FLit{};
    QTimer FPoll;
    QElapsedTimer FClock;
    qint64 FLastRx = -1;
    qint64 FLastTx = -1;
    qint64 FLastError = -1;
    qint64 FLastBreak = -1;
    quint64 FErrorCount = 0;
    quint64 FBreakCount = 0;
};
