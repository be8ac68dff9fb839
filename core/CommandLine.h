#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// A serial device to open in a monitor at start: "--port A=/dev/ttyUSB0,115200,8N1".
// Parts left out keep the monitor's stored settings; a bare name ("ttyUSB0") is one in /dev.
struct TPortRequest
{
    int monitor = 0; // 0: Monitor A, 1: Monitor B
    QString device;
    std::optional<int> baudRate;
    std::optional<int> dataBits;
    std::optional<int> parity;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::optional<int> stopBits; // 1, 2, or 5 for 1.5

    // The request as "--port=A=<device>[,<baud>[,<frame>]]", which ParseCommandLine reads back.
    QString Argument() const;
    bool operator==(const TPortRequest &) const = default;
};

struct TCommandLine
{
    enum class TAction { Run, Help, Version, Error };

    TAction action = TAction::Run;
    QString error; // with TAction::Error: what was wrong, for the user
    std::array<std::optional<TPortRequest>, 2> ports;
    // Where APRO.LOG goes: "" the current directory, "program" the program directory, else
    // the directory named.
    QString traceDir;
    QString screenshot; // a look-checking aid: grab the window to this PNG and quit
    // Qt's own options ("-platform offscreen"), passed on to the application object.
    QStringList qtArguments;

    // The --port requests as arguments, for handing over to a running instance.
    QStringList PortArguments() const;
};

// Reads the arguments after the program name. The first --help or --version wins over
// everything after it; an unknown option or a bad value gives TAction::Error.
TCommandLine ParseCommandLine(const QStringList &arguments);

// The --help text, ending with a newline.
QString CommandLineHelp(const QString &programName);
