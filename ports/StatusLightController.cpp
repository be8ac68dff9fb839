/*
 * Keeps the eight lights in step with one port while monitoring is on. Byte traffic is stamped
 * from the port's DataArrived and DataWritten signals, and a timer runs Poll. Poll reads the modem
 * lines, stamps any growth of the error and break counters, and turns each stamp into a light lit
 * for a span. SetLit is where every light changes, and it signals only real changes.
 */
#include "ports/StatusLightController.h"

TApdSLController::TApdSLController(QObject *parent)
    : QObject(parent)
{
    FClock.start();
    FPoll.setInterval(PollIntervalMs);
    // The timer starts only in SetMonitoring(true), so nothing polls before then.
    connect(&FPoll, &QTimer::timeout, this, &TApdSLController::Poll);
}

void TApdSLController::SetComPort(TApdCustomComPort *port)
{
    if (port == FPort)
        return;
    disconnect(FArrived);
    disconnect(FWritten);
    FPort = port;
    // -1 means no stamp; Recent reads it as unlit, so traffic from the old port cannot light the
    // new one.
    FLastRx = FLastTx = FLastError = FLastBreak = -1;
    if (port) {
        FArrived = connect(port, &TApdCustomComPort::DataArrived, this, [this] {
            if (!FMonitoring)
                return;
            FLastRx = FClock.elapsed();
            SetLit(TLight::RxD, true);
        });
        FWritten = connect(port, &TApdCustomComPort::DataWritten, this, [this] {
            if (!FMonitoring)
                return;
            FLastTx = FClock.elapsed();
            SetLit(TLight::TxD, true);
        });
    }
    // The new port's present counts become the base, so its old errors do not flash.
    TakeCounterBase();
    if (FMonitoring)
        Poll();
}

void TApdSLController::SetMonitoring(bool monitoring)
{
    if (monitoring == FMonitoring)
        return;
    FMonitoring = monitoring;
    if (monitoring) {
        FLastRx = FLastTx = FLastError = FLastBreak = -1;
        TakeCounterBase();
        FPoll.start();
        Poll();
    } else {
        FPoll.stop();
        AllOff();
    }
}

void TApdSLController::TakeCounterBase()
{
    // Errors from before monitoring began are old news.
    FErrorCount = FPort ? FPort->LineErrorCount() : 0;
    FBreakCount = FPort ? FPort->BreakCount() : 0;
}

bool TApdSLController::Recent(qint64 when, qint64 span) const
{
    // With ActivityMs 100, a byte stamped at 1000 ms leaves RxD lit at 1080 and dark from 1100.
    // Polling every 40 ms turns it off at most one interval late.
    return when >= 0 && FClock.elapsed() - when < span;
}

void TApdSLController::Poll()
{
    if (!FMonitoring)
        return;
    // FPort is a QPointer, so a destroyed port reads as null here and every light goes out.
    if (!FPort) {
        AllOff();
        return;
    }
    const quint64 errors = FPort->LineErrorCount();
    if (errors > FErrorCount)
        FLastError = FClock.elapsed();
    FErrorCount = errors;
    const quint64 breaks = FPort->BreakCount();
    if (breaks > FBreakCount)
        FLastBreak = FClock.elapsed();
    FBreakCount = breaks;

    SetLit(TLight::RxD, Recent(FLastRx, ActivityMs));
    SetLit(TLight::TxD, Recent(FLastTx, ActivityMs));
    SetLit(TLight::CTS, FPort->CTS());
    SetLit(TLight::DSR, FPort->DSR());
    SetLit(TLight::DCD, FPort->DCD());
    SetLit(TLight::Ring, FPort->Ring());
    SetLit(TLight::Error, Recent(FLastError, FlashMs));
    SetLit(TLight::Break, Recent(FLastBreak, FlashMs));
}

void TApdSLController::AllOff()
{
    for (int i = 0; i < LightCount; ++i)
        SetLit(TLight(i), false);
}

void TApdSLController::SetLit(TLight light, bool lit)
{
    bool &current = FLit[size_t(light)];
    if (current == lit)
        return;
    current = lit;
    emit LightChanged(light, lit);
}
