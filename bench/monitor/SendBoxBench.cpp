// Prints what one keystroke in the send box costs with a large send text: milliseconds per key
// (event, layout and paint included) for 1 MB on one line and 1 MB over many lines, loaded as a
// send item is, typing at the end and in the middle.
//
//   bench_send_box [MB, default 1] [keys per run, default 50]

#include "controls/SendBox.h"
#include "core/ProjectInc.h"
#include "monitor/Monitor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString OneLine(qsizetype size)
{
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += u"AT+CMGS {0D 0A} ~1B data:H "_s;
    text.truncate(size);
    return text;
}

QString ManyLines(qsizetype size)
{
    QString text;
    text.reserve(size);
    for (int line = 0; text.size() < size; ++line)
        text += u"line "_s + QString::number(line) + u" {0D 0A} the quick brown fox\n"_s;
    text.truncate(size);
    return text;
}

double MsPerKey(QApplication &app, QPlainTextEdit *box, int keys, bool middle)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(middle ? box->document()->characterCount() / 2
                              : box->document()->characterCount() - 1);
    box->setTextCursor(cursor);
    app.processEvents();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < keys; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_s);
        QApplication::sendEvent(box, &release);
        box->viewport()->repaint();
        app.processEvents();
    }
    return double(timer.nsecsElapsed()) / 1e6 / keys;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("TOLVANE_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    const qsizetype size = qsizetype((argc > 1 ? QByteArray(argv[1]).toDouble() : 1.0) * 1e6);
    const int keys = argc > 2 ? QByteArray(argv[2]).toInt() : 50;
    auto info = std::make_unique<TkvPrjInfo>();
    PrjInfo = info.get();
    {
        TfrmMonitor frame(0);
        frame.resize(TMonitorUi::FrameWidth, 765);
        frame.show();
        frame.InitMonitor();
        auto *box = frame.findChild<TSendBox *>(u"memModify"_s);
        const struct
        {
            const char *name;
            QString text;
        } shapes[] = {{"one line", OneLine(size)}, {"many lines", ManyLines(size)}};
        for (const auto &shape : shapes) {
            QElapsedTimer load;
            load.start();
            box->SetSendText(shape.text); // as a send item is loaded
            app.processEvents();
            const double loadMs = double(load.nsecsElapsed()) / 1e6;
            const double end = MsPerKey(app, box, keys, false);
            const double middle = MsPerKey(app, box, keys, true);
            std::printf("%-10s %7.0f chars: load %8.1f ms, per key at end %7.2f ms, in the "
                        "middle %7.2f ms\n",
                        shape.name, double(shape.text.size()), loadMs, end, middle);
        }
        frame.SaveSettings();
    }
    PrjInfo = nullptr;
    return 0;
}
