// Writes the program's icon, painted by the same code as the window icon, to the files the
// desktop installs: tolvane.svg and tolvane-<size>.png for each size given.
//
//     tolvane_icon_export OUTDIR SIZE...

#include "controls/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: tolvane_icon_export OUTDIR SIZE...\n", stderr);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    // A large drawing area keeps the generator's rounding out of the picture.
    constexpr int SvgSize = 256;
    QSvgGenerator svg;
    svg.setFileName(dir.filePath(u"tolvane.svg"_s));
    svg.setSize(QSize(SvgSize, SvgSize));
    svg.setViewBox(QRect(0, 0, SvgSize, SvgSize));
    svg.setTitle(u"Tolvane"_s);
    svg.setDescription(u"Two arrows passing each other on a dark screen"_s);
    {
        QPainter painter(&svg);
        PaintProgramIcon(painter, SvgSize);
    }

    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0 || size > 1024) {
            std::fprintf(stderr, "bad size %s\n", argv[i]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            PaintProgramIcon(painter, size);
        }
        const QString file = dir.filePath(u"tolvane-%1.png"_s.arg(size));
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
