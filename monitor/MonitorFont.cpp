/*
 * Makes the monitor's fonts at a pixel height: a fixed-pitch one from the first installed family
 * in a preference list, else the system fixed font, and an Arial one.
 */
#include "monitor/MonitorFont.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

QFont MonitorFixedFont(int pixelSize)
{
    // Chosen once, at the first call; fonts installed afterwards are not seen.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString &name : {u"GulimChe"_s, u"NanumGothicCoding"_s, u"D2Coding"_s,
                                    u"Noto Sans Mono CJK KR"_s}) {
            if (installed.contains(name))
                return name;
        }
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }();
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont MonitorArialFont(int pixelSize)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(pixelSize);
    return font;
}
