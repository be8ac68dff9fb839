#include "ports/StatusLightController.h"

TApdSLController::TApdSLController(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_poll.setInterval(PollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &TApdSLController::Poll);
}

void TApdSLController::SetComPort(TApdCustomComPort *port)
{
    if (port == m_port)
        return;
    disconnect(m_arrived);
    disconnect(m_written);
    m_port = port;
    m_lastRx = m_lastTx = m_lastError = m_lastBreak = -1;
    if (port) {
        m_arrived = connect(port, &TApdCustomComPort::DataArrived, this, [this] {
            if (!m_monitoring)
                return;
            m_lastRx = m_clock.elapsed();
            SetLit(TLight::RxD, true);
        });
        m_written = connect(port, &TApdCustomComPort::DataWritten, this, [this] {
            if (!m_monitoring)
                return;
            m_lastTx = m_clock.elapsed();
            SetLit(TLight::TxD, true);
        });
    }
    TakeCounterBase();
    if (m_monitoring)
        Poll();
}

void TApdSLController::SetMonitoring(bool monitoring)
{
    if (monitoring == m_monitoring)
        return;
    m_monitoring = monitoring;
    if (monitoring) {
        m_lastRx = m_lastTx = m_lastError = m_lastBreak = -1;
        TakeCounterBase();
        m_poll.start();
        Poll();
    } else {
        m_poll.stop();
        AllOff();
    }
}

void TApdSLController::TakeCounterBase()
{
    // Errors from before monitoring began are old news.
    m_errorCount = m_port ? m_port->LineErrorCount() : 0;
    m_breakCount = m_port ? m_port->BreakCount() : 0;
}

bool TApdSLController::Recent(qint64 when, qint64 span) const
{
    return when >= 0 && m_clock.elapsed() - when < span;
}

void TApdSLController::Poll()
{
    if (!m_monitoring)
        return;
    if (!m_port) {
        AllOff();
        return;
    }
    const quint64 errors = m_port->LineErrorCount();
    if (errors > m_errorCount)
        m_lastError = m_clock.elapsed();
    m_errorCount = errors;
    const quint64 breaks = m_port->BreakCount();
    if (breaks > m_breakCount)
        m_lastBreak = m_clock.elapsed();
    m_breakCount = breaks;

    SetLit(TLight::RxD, Recent(m_lastRx, ActivityMs));
    SetLit(TLight::TxD, Recent(m_lastTx, ActivityMs));
    SetLit(TLight::CTS, m_port->CTS());
    SetLit(TLight::DSR, m_port->DSR());
    SetLit(TLight::DCD, m_port->DCD());
    SetLit(TLight::Ring, m_port->Ring());
    SetLit(TLight::Error, Recent(m_lastError, FlashMs));
    SetLit(TLight::Break, Recent(m_lastBreak, FlashMs));
}

void TApdSLController::AllOff()
{
    for (int i = 0; i < LightCount; ++i)
        SetLit(TLight(i), false);
}

void TApdSLController::SetLit(TLight light, bool lit)
{
    bool &current = m_lit[size_t(light)];
    if (current == lit)
        return;
    current = lit;
    emit LightChanged(light, lit);
}
