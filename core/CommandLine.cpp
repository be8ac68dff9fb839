/*
 * Turns the program's arguments into a TCommandLine: its own long options, --port requests for
 * Monitor A or B, and Qt's single-dash options passed on untouched. ParseCommandLine walks the
 * words once, taking an option's value after the first "=" or from the next word, and returns at
 * the first error, --help or --version. ParsePort and ParseFrame read a request, Argument writes
 * one back in the form they read, and Failed builds every error result.
 */
#include "core/CommandLine.h"

using namespace Qt::StringLiterals;

namespace {

// Qt's own options that take a value, and those that do not.
const QStringList QtValueOptions = {u"-platform"_s,        u"-platformpluginpath"_s,
                                    u"-platformtheme"_s,   u"-plugin"_s,
                                    u"-qwindowgeometry"_s, u"-qwindowicon"_s,
                                    u"-qwindowtitle"_s,    u"-style"_s,
                                    u"-stylesheet"_s,      u"-session"_s,
                                    u"-display"_s,         u"-geometry"_s,
                                    u"-title"_s,           u"-name"_s};
// Both lists are matched only against the exact word; the flag options take no value.
const QStringList QtFlagOptions = {u"-reverse"_s, u"-nograb"_s, u"-dograb"_s, u"-sync"_s,
                                   u"-widgetcount"_s};

// A letter's index is the number kept in TPortRequest::parity, N 0 to S 4; Argument writes it back
// from this same table.
constexpr char16_t ParityLetters[] = u"NOEMS";

// A decimal number above zero: "9600" gives 9600, while "0", "-1", "+9600" and non-numbers give
// nullopt.
std::optional<int> PositiveNumber(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || value <= 0 || text.startsWith(u'+'))
        return std::nullopt;
    return value;
}

// "8N1", "7E2", "8N1.5": data bits 5 to 8, a parity letter, stop bits.
bool ParseFrame(const QString &text, TPortRequest &request)
{
    if (text.size() < 3)
        return false;
    const QChar bits = text[0];
    if (bits < u'5' || bits > u'8')
        return false;
    // Lower case counts too: "7e2" gives parity 2.
    const auto parity = QStringView(ParityLetters).indexOf(text[1].toUpper());
    if (parity < 0)
        return false;
    const QStringView stop = QStringView(text).mid(2);
    int stopBits = 0;
    if (stop == u"1")
        stopBits = 1;
    else if (stop == u"2")
        stopBits = 2;
    else if (stop == u"1.5")
        stopBits = 5;
    else
        return false;
    // The request is written only after every check passed, so a bad frame leaves it untouched;
    // "8N1.5" gives 8, 0 and 5.
    request.dataBits = bits.digitValue();
    request.parity = int(parity);
    request.stopBits = stopBits;
    return true;
}

// Example: "b=ttyS1,9600,7E2" gives monitor 1, /dev/ttyS1, 9600 baud, 7 data bits, parity 2 and 2
// stop bits.
std::optional<TPortRequest> ParsePort(const QString &value, QString &error)
{
    const qsizetype equals = value.indexOf(u'=');
    const QString name = value.left(equals).trimmed().toUpper();
    TPortRequest request;
    if (equals < 0 || (name != u"A"_s && name != u"B"_s)) {
        error = u"--port wants A=DEVICE or B=DEVICE, not \"%1\""_s.arg(value);
        return std::nullopt;
    }
    request.monitor = name == u"A"_s ? 0 : 1;
    // split yields at least one part, so parts[0] exists even for "A="; an empty device gets no
    // /dev/ prefix and fails below.
    const QStringList parts = value.mid(equals + 1).split(u',');
    request.device = parts[0];
    // "A=ttyUSB0" is short for "A=/dev/ttyUSB0".
    if (!request.device.isEmpty() && !request.device.contains(u'/'))
        request.device.prepend(u"/dev/"_s);
    if (request.device.isEmpty()) {
        error = u"--port %1: no device named"_s.arg(name);
        return std::nullopt;
    }
    if (parts.size() > 3) {
        error = u"--port %1: too many parts in \"%2\" (DEVICE,BAUD,FRAME)"_s.arg(name, value);
        return std::nullopt;
    }
    if (parts.size() > 1) {
        request.baudRate = PositiveNumber(parts[1]);
        if (!request.baudRate) {
            error = u"--port %1: bad baud rate \"%2\""_s.arg(name, parts[1]);
            return std::nullopt;
        }
    }
    // A frame is the third part, so it never comes without a baud rate, which is the only case in
    // which Argument writes one.
    if (parts.size() > 2 && !ParseFrame(parts[2], request)) {
        error = u"--port %1: bad frame \"%2\" (data bits 5-8, parity N/O/E/M/S, stop bits 1, "
                u"1.5 or 2, as in 8N1)"_s.arg(name, parts[2]);
        return std::nullopt;
    }
    return request;
}

// Every error result: action Error and the message, with all other fields left at their defaults.
TCommandLine Failed(QString error)
{
    TCommandLine result;
    result.action = TCommandLine::TAction::Error;
    result.error = std::move(error);
    return result;
}

} // namespace

QString TPortRequest::Argument() const
{
    // Monitor 1, /dev/ttyS1, 9600 baud and frame 7/2/2 give "--port=B=/dev/ttyS1,9600,7E2"; stop
    // bits 5 print as "1.5".
    QString text = u"--port="_s + (monitor == 0 ? u'A' : u'B') + u'=' + device;
    if (baudRate) {
        text += u',' + QString::number(*baudRate);
        // These test that the optionals hold values, so parity 0 (N) still counts.
        if (dataBits && parity && stopBits) {
            text += u',' + QString::number(*dataBits) + QChar(ParityLetters[*parity])
                + (*stopBits == 5 ? u"1.5"_s : QString::number(*stopBits));
        }
    }
    return text;
}

QStringList TCommandLine::PortArguments() const
{
    QStringList list;
    // A's request comes before B's; absent slots give nothing.
    for (const auto &port : ports) {
        if (port)
            list.append(port->Argument());
    }
    return list;
}

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        QString option = word;
        std::optional<QString> value;
        // Only "--" words split at "="; "-platform=x" matches no Qt option and is reported as
        // unknown.
        if (word.startsWith(u"--"_s)) {
            const qsizetype equals = word.indexOf(u'=');
            if (equals > 0) {
                option = word.left(equals);
                value = word.mid(equals + 1);
            }
        }
        // An option's value: after "=" or in the next word.
        const auto takeValue = [&]() -> std::optional<QString> {
            if (value)
                return value;
            // The next word is taken whatever it is, even "--help", and i moves past it.
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };

        // Returns at once, so later words go unchecked; "--help=x" counts too, as only the part
        // before "=" is compared.
        if (option == u"--help"_s || option == u"-h"_s) {
            result.action = TCommandLine::TAction::Help;
            return result;
        }
        if (option == u"--version"_s || option == u"-v"_s) {
            result.action = TCommandLine::TAction::Version;
            return result;
        }
        if (option == u"--port"_s) {
            const auto text = takeValue();
            if (!text)
                return Failed(u"--port needs a value, as in A=/dev/ttyUSB0,115200,8N1"_s);
            QString error;
            auto request = ParsePort(*text, error);
            if (!request)
                return Failed(error);
            // One slot per monitor, 0 for A and 1 for B.
            auto &slot = result.ports[size_t(request->monitor)];
            if (slot)
                return Failed(
                    u"--port %1 given twice"_s.arg(QChar(request->monitor == 0 ? u'A' : u'B')));
            slot = std::move(request);
        } else if (option == u"--trace-dir"_s) {
            const auto text = takeValue();
            // An empty value, as from "--trace-dir=", fails like a missing one.
            if (!text || text->isEmpty())
                return Failed(u"--trace-dir needs a directory or \"program\""_s);
            result.traceDir = *text;
        } else if (option == u"--screenshot"_s) {
            const auto text = takeValue();
            if (!text || text->isEmpty())
                return Failed(u"--screenshot needs a file name"_s);
            result.screenshot = *text;
        } else if (!word.startsWith(u"--"_s) && QtValueOptions.contains(word)) {
            if (i + 1 >= arguments.size())
                return Failed(u"%1 needs a value"_s.arg(word));
            // A value option takes the next word unchecked.
            result.qtArguments << word << arguments[++i];
        } else if (!word.startsWith(u"--"_s) && QtFlagOptions.contains(word)) {
            result.qtArguments << word;
        } else if (word.startsWith(u'-')) {
            return Failed(u"unknown option \"%1\""_s.arg(option));
        } else {
            return Failed(u"unexpected argument \"%1\""_s.arg(word));
        }
    }
    // Devices are compared as exact text after the /dev/ prefix, so "A=ttyUSB0" and
    // "B=/dev/ttyUSB0" collide.
    if (result.ports[0] && result.ports[1] && result.ports[0]->device == result.ports[1]->device)
        return Failed(
            u"--port A and --port B name the same device \"%1\""_s.arg(result.ports[0]->device));
    return result;
}

QString CommandLineHelp(const QString &programName)
{
    // The _s suffix covers the whole run of adjoining literals, giving one QString for arg.
    return u"Usage: %1 [OPTION]...\n"
           "Test serial and TCP links by hand: two monitors side by side.\n"
           "\n"
           "  --port A=DEVICE[,BAUD[,FRAME]]  open DEVICE in Monitor A at start (B for Monitor "
           "B);\n"
           "                                  FRAME as in 8N1, 7E2 or 8N1.5. With a running\n"
           "                                  instance, the request goes to it.\n"
           "  --trace-dir=DIR                 write the port trace APRO.LOG to DIR (\"program\":\n"
           "                                  the program directory); default: the current one\n"
           "  -h, --help                      show this help and exit\n"
           "  -v, --version                   show the version and exit\n"
           "\n"
           "Qt's own options (-platform, -style, ...) are passed on to Qt.\n"
           "Exit status: 0 when all went well, 2 for a bad option.\n"_s.arg(programName);
}
