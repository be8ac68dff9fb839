// A second start of the program as far as the single-instance guard goes: prints
// "refused" when another instance runs, "first" when this one may go on (then, with
// "--hold", keeps the instance until its standard input closes). "--request TEXT" hands TEXT
// and a newline to the running instance.
#include "app/SingleInstance.h"
#include "core/ProjectInc.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TkvPrjInfo info;
    PrjInfo = &info;
    TSingleInstance instance(info);
    QTextStream out(stdout);
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(u"--request"_s);
    const QByteArray request = at > 0 && at + 1 < arguments.size()
        ? arguments[at + 1].toUtf8() + '\n'
        : QByteArray();
    if (!instance.CheckInstance(request)) {
        out << "refused" << Qt::endl;
        return 0;
    }
    out << (instance.StartHidden() ? "first hidden" : "first") << Qt::endl;
    if (app.arguments().contains(u"--hold"_s)) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            in.readAll();
    }
    PrjInfo = nullptr;
    return 0;
}
