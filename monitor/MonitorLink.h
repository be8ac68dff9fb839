#pragma once

#include "core/ReceiveRecord.h"
#include "monitor/ReceiveBacklog.h"
#include "ports/CaptureFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>

class QTimer;
class TApdComPort;
class TApdCustomComPort;
class TApdSLController;
class TApdWinsockPort;

// The connection of one monitor, without any widget: its serial and TCP ports, which of them is
// active, the pacing of what they receive, the line settings in the monitor's section of the
// settings file, and the probe of the serial ports. The frame shows what it reports.
class TMonitorLink : public QObject
{
    Q_OBJECT

public:
    // Most bytes shown per event-loop turn, and the backlog beyond which the oldest waiting
    // bytes are skipped so that the views show the newest data and memory stays bounded.
    static constexpr qsizetype ReceiveSliceBytes = 16 * 1024;
    static constexpr qsizetype ReceiveBacklogLimit = 256 * 1024;
    static constexpr int ReceiveTurnMs = 5;
    // Bytes that arrive within this time are shown together: one repaint of the views for many
    // small reads of the port.
    static constexpr int ReceiveGatherMs = 10;

    // How the views take a skip of waiting bytes: how many to leave out (trimmed so that the
    // views' rows stay whole) and how many of those still go where they have room.
    struct TSkipPlan
    {
        qsizetype FCount = 0;
        qsizetype FKeepHead = 0;
    };

    // `sectionName` is the monitor's section of the settings file `iniFileName`; an empty file
    // name reads defaults and writes nothing.
    TMonitorLink(const QString &sectionName, const QString &iniFileName = {},
                 QObject *parent = nullptr);
    ~TMonitorLink() override;

    QString SectionName() const { return FSectionName; }
    QString IniFileName() const { return FIniFileName; }
    void SetIniFileName(const QString &iniFileName);
    int ReadSetting(const QString &key, int defaultValue) const;
    void WriteSetting(const QString &key, int value);

    // A local serial port, or a TRemoteComPort while the chosen number names a port on a device
    // server; ComPortReplaced says when it changes.
    TApdComPort *portCom = nullptr;
    TApdWinsockPort *portSock = nullptr;
    TApdSLController *apdLights = nullptr;

    // The active port: the serial port in serial mode, else the TCP port.
    void SetSerialMode(bool serial) { FSerialMode = serial; }
    bool SerialMode() const { return FSerialMode; }
    TApdCustomComPort *ActivePort() const;
    bool Connected() const;

    // Line settings: apply to the serial port and store. They throw when the open port rejects a
    // value or the settings file cannot be written; LineSettingShown reports the value to show
    // before the store, as the frame's labels always did.
    void SetPortNumber(int n);
    int PortNumber() const { return FPortNum; }
    void ReopenPort();
    void ClosePort();
    void SetBaudRate(int n);
    void SetDataBits(int n);
    void SetParity(int n);
    void SetStopBits(int n);
    // Reads the stored line settings and the TCP port into the ports; each failure is passed to
    // `failed` and the next setting goes on.
    void LoadLineSettings(const std::function<void(const std::exception &)> &failed);

    // Closes the serial port and forgets its number, then lists the ports of the port map without
    // opening any: an open resets many boards and disturbs a device another program uses. Each
    // entry has its device, and why it cannot be opened (empty if it can). Ends with no number
    // chosen. A failure to store the cleared port number does not stop the listing; it comes back
    // for the caller to raise once the menu is built.
    struct TPortEntry
    {
        int FNumber = 0;
        QString FDevice;
        QString FReason;
    };
    struct TProbe
    {
        QList<TPortEntry> FPorts;
        std::exception_ptr FWriteFailure;
    };
    TProbe ProbePorts();

    // A device that goes away is waited for and reopened with the same line settings when it is
    // back (same by-id name or path); the user's choice of a port or "Close Port" ends the wait.
    // Stored per monitor, on by default.
    static constexpr int ReturnPollMs = 500;
    bool ReopenOnReturn() const { return FReopenOnReturn; }
    void SetReopenOnReturn(bool on);
    // The device waited for; empty when there is no wait.
    QString AwaitedDevice() const { return FAwaitedDevice; }

    // Adds `address` ("host:port") to the port map as a remote port under the lowest COM number
    // that names nothing yet, and returns that number; a server already mapped keeps its number.
    // Throws when the address is malformed, no number is free or the settings file refuses the
    // write.
    int AddRemotePort(const QString &address);

    // Receive pacing. `PlanSkip` shapes a skip of `excess` waiting bytes; without it the bytes
    // are left out as they are.
    std::function<TSkipPlan(qsizetype excess)> PlanSkip;
    // Emits every waiting byte now.
    void FlushReceived();
    // Forgets the waiting bytes.
    void ClearReceived();
    qsizetype ReceivePending() const { return FBacklog.Pending(); }
    qint64 ReceiveSkippedBytes() const { return FSkippedBytes; }
    qint64 ReceivedBytes() const { return FReceivedBytes; }

    // Stops receiving and closes both ports; the link takes no further port events. Failures to
    // close go to `failed`.
    void Shutdown(const std::function<void(const std::exception &)> &failed);
    bool IsShutDown() const { return FShutDown; }

    // Writes typed bytes to the active port while it is open; false when the port refuses them.
    bool SendKeyBytes(const QByteArray &bytes);

    // Every byte received, recorded as it arrives (before any skip of the views), and every
    // frame sent through RecordSent; the capture to file gets the same.
    const TReceiveRecord &Record() const { return FRecord; }
    TReceiveRecord &Record() { return FRecord; }
    void RecordSent(const QByteArray &bytes);
    TCaptureFile *Capture = new TCaptureFile(this);

Q_SIGNALS:
    // Received bytes, in order, a slice at a time.
    void DataReady(const QByteArray &data);
    // `bytes` waiting bytes were left out; `head` are the first of them that the plan kept.
    void Skipped(qint64 bytes, const QByteArray &head);
    // The serial port's number as shown ("X" for none) and the device or the reason it failed.
    void PortNumberShown(const QString &text, const QString &detail);
    // Key ("Baud rate", "Data bits", "Parity", "Stop bits") and value of a line setting.
    void LineSettingShown(const QString &key, int value);
    // Either port opened or closed, or the choice of port changed its state.
    void PortStateChanged();
    // portCom is another object now (local or remote, with the same line settings); the old one
    // is deleted later and gives no more events.
    void ComPortReplaced();

private:
    void TriggerAvail(TApdCustomComPort *port);
    void ConnectComPort();
    // Makes portCom the kind of port number `n` needs.
    void UsePortKindFor(int n);
    QString PortDetail() const;
    void ComOpenChanged(bool open, const QString &reason);
    void StopWaiting();
    void CheckReturn();
    void ShowWaiting(const QString &why);
    void DrainReceived();
    void SkipBacklog();

    QString FSectionName;
    QString FIniFileName;
    bool FSerialMode = true;
    int FPortNum = 0;
    TReceiveBacklog FBacklog;
    // Fires when waiting bytes are due to be shown.
    QTimer *FDrainTimer = nullptr;
    qint64 FSkippedBytes = 0;
    qint64 FReceivedBytes = 0;
    bool FShutDown = false;
    bool FReopenOnReturn = true;
    QString FAwaitedDevice;
    QTimer *FReturnTimer = nullptr;
    TReceiveRecord FRecord;
};
