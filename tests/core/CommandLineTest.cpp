// The command line: options that run, print or fail, read into a plain structure.

#include "core/CommandLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TAction = TCommandLine::TAction;

// Splits on spaces with no quoting, so no value in these test lines may contain a space.
QStringList Words(const QString &line)
{
    return line.split(u' ', Qt::SkipEmptyParts);
}

// Builds the expected request in field order; monitor 0 is port A and 1 is port B, and the options
// left out stay empty.
TPortRequest Port(int monitor, const QString &device, std::optional<int> baud = {},
                  std::optional<int> dataBits = {}, std::optional<int> parity = {},
                  std::optional<int> stopBits = {})
{
    return {monitor, device, baud, dataBits, parity, stopBits};
}

TEST(CommandLine, NoArgumentsRunAsBefore)
{
    const TCommandLine line = ParseCommandLine({});
    EXPECT_EQ(line.action, TAction::Run);
    EXPECT_FALSE(line.ports[0]);
    EXPECT_FALSE(line.ports[1]);
    EXPECT_TRUE(line.traceDir.isEmpty());
    EXPECT_TRUE(line.qtArguments.isEmpty());
}

TEST(CommandLine, PortRequestsInEveryForm)
{
    struct Case
    {
        const char16_t *line;
        std::optional<TPortRequest> a, b;
    };
    // As these cases show, the frame's letter gives parity N 0, O 1, E 2, M 3 and S 4 in either
    // case, stop bits 1.5 are stored as 5, the monitor letter may be lower case, and a bare device
    // name gets /dev/ put in front.
    const Case cases[] = {
        {u"--port A=/dev/ttyUSB0", Port(0, u"/dev/ttyUSB0"_s), {}},
        {u"--port=b=/dev/ttyS0,9600", {}, Port(1, u"/dev/ttyS0"_s, 9600)},
        {u"--port A=/dev/ttyUSB0,115200,8N1", Port(0, u"/dev/ttyUSB0"_s, 115200, 8, 0, 1), {}},
        {u"--port A=/dev/ttyACM0,300,7e2 --port B=/dev/ttyACM1,57600,5S1.5",
         Port(0, u"/dev/ttyACM0"_s, 300, 7, 2, 2), Port(1, u"/dev/ttyACM1"_s, 57600, 5, 4, 5)},
        {u"--port B=ttyUSB1,19200", {}, Port(1, u"/dev/ttyUSB1"_s, 19200)},
        {u"--port A=/dev/x,1200,6O1", Port(0, u"/dev/x"_s, 1200, 6, 1, 1), {}},
        {u"--port A=/dev/x,1200,8M2", Port(0, u"/dev/x"_s, 1200, 8, 3, 2), {}},
        // A device name may carry "=": only the first one splits off the monitor.
        {u"--port A=/dev/serial/by-id/usb-a=b", Port(0, u"/dev/serial/by-id/usb-a=b"_s), {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.line);
        const TCommandLine line = ParseCommandLine(Words(text));
        // ASSERT ends this case on a parse error and prints the error text, since comparing ports
        // after a failure would tell nothing.
        ASSERT_EQ(line.action, TAction::Run) << text.toStdString() << line.error.toStdString();
        EXPECT_EQ(line.ports[0], c.a) << text.toStdString();
        EXPECT_EQ(line.ports[1], c.b) << text.toStdString();
        // What goes to a running instance reads back the same.
        const TCommandLine again = ParseCommandLine(line.PortArguments());
        EXPECT_EQ(again.ports, line.ports) << text.toStdString();
    }
}

TEST(CommandLine, HelpAndVersionWinOverWhatFollows)
{
    EXPECT_EQ(ParseCommandLine(Words(u"--help"_s)).action, TAction::Help);
    // -h and -v are short forms, and an unknown option after either of them does not turn the
    // result into an error.
    EXPECT_EQ(ParseCommandLine(Words(u"-h --bogus"_s)).action, TAction::Help);
    EXPECT_EQ(ParseCommandLine(Words(u"--version"_s)).action, TAction::Version);
    EXPECT_EQ(ParseCommandLine(Words(u"--port A=/dev/x -v --bogus"_s)).action, TAction::Version);
    // An error before them still counts.
    EXPECT_EQ(ParseCommandLine(Words(u"--bogus --help"_s)).action, TAction::Error);
}

TEST(CommandLine, TraceDirScreenshotAndQtOptions)
{
    // Both --trace-dir=VALUE and --trace-dir VALUE are accepted, and -platform with its value and
    // -reverse are kept, in order, as Qt arguments rather than rejected.
    const TCommandLine line = ParseCommandLine(
        Words(u"--trace-dir=program -platform offscreen --screenshot /tmp/s.png -reverse"_s));
    ASSERT_EQ(line.action, TAction::Run) << line.error.toStdString();
    EXPECT_EQ(line.traceDir, u"program"_s);
    EXPECT_EQ(line.screenshot, u"/tmp/s.png"_s);
    EXPECT_EQ(line.qtArguments, Words(u"-platform offscreen -reverse"_s));
    EXPECT_EQ(ParseCommandLine(Words(u"--trace-dir /var/log/t"_s)).traceDir, u"/var/log/t"_s);
}

TEST(CommandLine, BadOptionsSayWhatIsWrong)
{
    struct Case
    {
        const char16_t *line;
        const char16_t *mentions;
    };
    // Each case checks only that the message contains the given text, so the wording around it may
    // change without breaking the test.
    const Case cases[] = {
        {u"--bogus", u"unknown option \"--bogus\""},
        {u"--bogus=1", u"unknown option \"--bogus\""},
        {u"-x", u"unknown option \"-x\""},
        {u"stray", u"unexpected argument \"stray\""},
        {u"--port", u"--port needs a value"},
        {u"--port C=/dev/x", u"A=DEVICE or B=DEVICE"},
        {u"--port /dev/ttyUSB0", u"A=DEVICE or B=DEVICE"},
        {u"--port A=", u"no device"},
        {u"--port A=/dev/x,fast", u"bad baud rate \"fast\""},
        {u"--port A=/dev/x,0", u"bad baud rate \"0\""},
        {u"--port A=/dev/x,-9600", u"bad baud rate"},
        {u"--port A=/dev/x,9600,9N1", u"bad frame \"9N1\""},
        {u"--port A=/dev/x,9600,8X1", u"bad frame"},
        {u"--port A=/dev/x,9600,8N3", u"bad frame"},
        {u"--port A=/dev/x,9600,8N", u"bad frame"},
        {u"--port A=/dev/x,9600,8N1,extra", u"too many parts"},
        {u"--port A=/dev/x --port a=/dev/y", u"--port A given twice"},
        {u"--port A=/dev/x --port B=/dev/x", u"the same device \"/dev/x\""},
        {u"--trace-dir", u"--trace-dir needs"},
        {u"--trace-dir=", u"--trace-dir needs"},
        {u"--screenshot", u"--screenshot needs"},
        {u"-platform", u"-platform needs a value"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.line);
        const TCommandLine line = ParseCommandLine(Words(text));
        EXPECT_EQ(line.action, TAction::Error) << text.toStdString();
        EXPECT_TRUE(line.error.contains(QString::fromUtf16(c.mentions)))
            << text.toStdString() << " -> " << line.error.toStdString();
        // An error also leaves both port slots empty, even when an earlier --port on the same line
        // was valid.
        EXPECT_FALSE(line.ports[0] || line.ports[1]) << text.toStdString();
    }
}

TEST(CommandLine, HelpNamesEveryOption)
{
    // The program name passed in follows "Usage: " directly, and the help text ends with a
    // newline.
    const QString help = CommandLineHelp(u"tolvane"_s);
    EXPECT_TRUE(help.startsWith(u"Usage: tolvane "_s));
    for (const char16_t *option : {u"--port", u"--trace-dir", u"--help", u"--version"})
        EXPECT_TRUE(help.contains(QString::fromUtf16(option)))
            << QString::fromUtf16(option).toStdString();
    EXPECT_TRUE(help.endsWith(u'\n'));
}

} // namespace
