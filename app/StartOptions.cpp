/*
 * Carries out the start options that act on the main window: it opens the serial devices named in
 * port requests in the two monitors, and it redirects their port traces. ComNumberForDevice turns
 * a device path into a COM number through the settings file's port map, and stores a new entry
 * when none matches. OpenRequestedPort uses that number, applies the requested line settings,
 * opens the port, and reports any failure through the monitor's ErrorRaised.
 */
#include "app/StartOptions.h"

#include "app/MainWindow.h"
#include "core/CommandLine.h"
#include "core/IniFile.h"
#include "core/ProjectInc.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorLink.h"
#include "ports/PortError.h"
#include "ports/PortMap.h"
#include "ports/SerialPort.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

QString Identity(const QString &path)
{
    // A symbolic link and the device it points to then compare equal; a path that does not exist
    // has no canonical form and is only cleaned.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// Port and settings errors carry their own message text; any other exception gives what() as
// UTF-8.
QString ErrorText(const std::exception &e)
{
    if (const auto *portError = dynamic_cast<const TPortError *>(&e))
        return portError->message();
    if (const auto *iniError = dynamic_cast<const TIniError *>(&e))
        return iniError->message();
    return QString::fromUtf8(e.what());
}

void OpenRequestedPort(TfrmMonitor &monitor, const TPortRequest &request)
{
    const QString name = monitor.Tag() == 0 ? u"Monitor A"_s : u"Monitor B"_s;
    QString failure;
    try {
        // Without the global PrjInfo the file name is "", so no new number is ever written.
        const int number = ComNumberForDevice(PrjInfo ? PrjInfo->IniFileName() : QString(),
                                              request.device, failure);
        // 0 leaves the monitor untouched; failure already holds the reason.
        if (number > 0) {
            monitor.Ui().radComPort->setChecked(true);
            // The line settings first, so that the port opens once, with them.
            if (request.baudRate)
                monitor.SetBaudRate(*request.baudRate);
            if (request.dataBits)
                monitor.SetDataBits(*request.dataBits);
            if (request.parity)
                monitor.SetParity(*request.parity);
            if (request.stopBits)
                monitor.SetStopBits(*request.stopBits);
            monitor.SetPortNumber(number);
            // A port that will not open is dropped quietly, its reason on the number label;
            // asked for by name, it deserves a message.
            if (!monitor.Link().portCom->Open())
                failure = monitor.Ui().labPortNumber->toolTip();
        }
    } catch (const std::exception &e) {
        // An exception from the map, the settings file or the port becomes the reported reason
        // too.
        failure = ErrorText(e);
    }
    if (!failure.isEmpty())
        Q_EMIT monitor.ErrorRaised(u"%1: cannot open %2: %3"_s.arg(name, request.device, failure));
}

} // namespace

int ComNumberForDevice(const QString &iniFileName, const QString &device, QString &error)
{
    // Checked first, so a missing device never gets a number stored.
    if (!QFileInfo::exists(device)) {
        error = u"no such device"_s;
        return 0;
    }
    TPortMap map(iniFileName);
    map.Refresh();
    const QString identity = Identity(device);
    const QList<int> numbers = map.ComNumbers();
    // A device the map already lists, even through a link, keeps its number.
    for (int number : numbers) {
        if (Identity(map.DevicePath(number)) == identity)
            return number;
    }
    // Keys in the file count as taken even when the map does not list them, in any letter case;
    // with numbers 1 and 2 listed and a COM3 key stored, the result is 4.
    const QStringList keys = TIniFile(iniFileName).ReadSectionKeys(TPortMap::Section);
    for (int number = 1; number <= TPortMap::MaxComNumber; ++number) {
        const QString key = u"COM"_s + QString::number(number);
        if (numbers.contains(number) || keys.contains(key, Qt::CaseInsensitive))
            continue;
        if (!iniFileName.isEmpty())
            TIniFile(iniFileName).WriteString(TPortMap::Section, key, device);
        return number;
    }
    error = u"every COM number (1 to %1) is taken"_s.arg(TPortMap::MaxComNumber);
    return 0;
}

void OpenRequestedPorts(TfrmMain &window, const TCommandLine &commandLine)
{
    TfrmMonitor *const monitors[] = {window.frmMonitorLeft, window.frmMonitorRight};
    // Request i goes to monitors[i]; a missing request or monitor is skipped.
    for (size_t i = 0; i < commandLine.ports.size(); ++i) {
        if (commandLine.ports[i] && monitors[i])
            OpenRequestedPort(*monitors[i], *commandLine.ports[i]);
    }
}

void SetTraceDir(TfrmMain &window, const QString &traceDir)
{
    if (traceDir.isEmpty())
        return;
    // "program" means the program directory only while PrjInfo is set; otherwise it is a directory
    // name made absolute against the current directory.
    const QString dir = traceDir == u"program"_s && PrjInfo ? PrjInfo->ProgramDir
                                                            : QDir(traceDir).absolutePath();
    for (TfrmMonitor *monitor : {window.frmMonitorLeft, window.frmMonitorRight}) {
        if (monitor)
            monitor->Link().portCom->SetLogName(QDir(dir).filePath(TApdComPort::DefaultLogName));
    }
}
