/*
 * Chooses a fixed-pitch font for Korean text from the installed families, else the system fixed
 * font, and forces typewriter style, fixed pitch and the requested pixel size.
 */
#include "controls/KoreanFixedFont.h"

#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

QFont KoreanFixedFont(int pixelSize)
{
    // Looked up once, on the first call, and the name match ignores case.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const QString &name : {u"굴림체"_s, u"GulimChe"_s, u"NanumGothicCoding"_s,
                                    u"D2Coding"_s, u"Noto Sans Mono CJK KR"_s}) {
            if (installed.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return QString();
    }();
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                  : QFont(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}
