/*
 * Gives the monitor tests their shared helpers. The constructor installs the fixture's own project
 * information as the global `PrjInfo`, and the destructor clears it again, so each test runs
 * against a fresh `TkvPrjInfo`. `WriteIni`, `SectionKeys` and `IniValue` write and scan
 * Tolvane.ini in the temporary home; the scanners track, line by line, whether they are inside the
 * requested `[section]`. `MakeMonitor` builds a frame that is shown, active and initialised, and
 * sends its `ErrorRaised` texts into `errors`. `CountPixels` grabs a widget's current look and
 * counts the pixels of one colour, ignoring alpha.
 */
#include "tests/monitor/MonitorFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

MonitorFixture::MonitorFixture()
    : info(std::make_unique<TkvPrjInfo>())
{
    PrjInfo = info.get();
}

MonitorFixture::~MonitorFixture()
{
    // Runs before the `info` member is destroyed, so the global never points at freed project
    // information.
    PrjInfo = nullptr;
}

void MonitorFixture::WriteIni(const QByteArray &text)
{
    // `WriteOnly` truncates, so the given text replaces any earlier file content as a whole.
    QFile file(home.file(u"Tolvane.ini"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray MonitorFixture::ReadFile(const QString &name) const
{
    QFile file(home.file(name));
    // A missing or unreadable file yields an empty array, so both INI scanners then find no lines
    // and return empty results.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList MonitorFixture::SectionKeys(const QString &section) const
{
    QStringList keys;
    bool inside = false;
    const QList<QByteArray> lines = ReadFile(u"Tolvane.ini"_s).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // Every header line decides afresh, so a later section with another name ends the
            // match, and a repeated section header starts it again.
            inside = line == '[' + section.toUtf8() + ']';
        } else if (inside && line.contains('=')) {
            keys.append(QString::fromUtf8(line.left(line.indexOf('=')).trimmed()));
        }
    }
    return keys;
}

QString MonitorFixture::IniValue(const QString &section, const QString &key) const
{
    bool inside = false;
    const QList<QByteArray> lines = ReadFile(u"Tolvane.ini"_s).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith('['))
            inside = line == '[' + section.toUtf8() + ']';
        else if (inside && line.left(line.indexOf('=')).trimmed() == key.toUtf8())
            return QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed());
    }
    return {};
}

std::unique_ptr<TfrmMonitor> MonitorFixture::MakeMonitor(int tag)
{
    auto frame = std::make_unique<TfrmMonitor>(tag);
    // The frame is the connection's context, so the lambda is dropped with the frame and cannot
    // append after it is destroyed.
    QObject::connect(frame.get(), &TfrmMonitor::ErrorRaised, frame.get(),
                     [this](const QString &text) { errors.append(text); });
    frame->resize(TMonitorUi::FrameWidth, 765);
    frame->show();
    frame->activateWindow();
    // The frame is active before `InitMonitor` runs, so keyboard focus and key tests start from an
    // active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->InitMonitor();
    return frame;
}

void MonitorFixture::Press(TfrmMonitor &frame, int key)
{
    frame.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key(key));
}

void MonitorFixture::SetText(TfrmMonitor &frame, const QString &text)
{
    Find<QPlainTextEdit>(frame, "memModify")->setPlainText(text);
}

int CountPixels(QWidget *widget, QRgb colour)
{
    // Converting to RGB32 lets each scanline be read as an array of `QRgb`, one per pixel.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}
