#pragma once

#include <QString>

class TfrmMain;
struct TCommandLine;

// The COM number of a serial device, through the port map of the settings file: the number the
// map gives it, or, for a device the system does not list (a pseudo terminal), the lowest free
// number, stored like any other. 0 and a reason in error when the device does not exist or no
// number is free.
int ComNumberForDevice(const QString &iniFileName, const QString &device, QString &error);

// Opens the devices of --port requests in the monitors with the line settings asked for; a
// device that will not open is reported through the monitor's ErrorRaised.
void OpenRequestedPorts(TfrmMain &window, const TCommandLine &commandLine);

// Sends both monitors' port trace (APRO.LOG) to traceDir: "" leaves it in the current directory,
// "program" means the program directory.
void SetTraceDir(TfrmMain &window, const QString &traceDir);
