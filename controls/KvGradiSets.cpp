/*
 * Creates the colour sets of the program's windows. Each function makes a new set under the given
 * owner and gives it the object name its window uses. It then changes only the colours that differ
 * from a new set's values, so anything not set here keeps the default.
 */
#include "controls/KvGradiSets.h"

#include "controls/KvGradiClrs.h"

using namespace Qt::StringLiterals;

TkvGradiColors *NewAboutGradiColors1(QObject *owner)
{
    auto *set = new TkvGradiColors(owner);
    // This is the same object name as the monitor's set 1. The two sets differ only in the owner
    // they are created under.
    set->setObjectName(u"kvGradiColors1"_s);
    return set;
}

TkvGradiColors *NewMonitorGradiColors1(QObject *owner)
{
    auto *set = new TkvGradiColors(owner);
    set->setObjectName(u"kvGradiColors1"_s);
    set->SetClrEnd(15265518);     // 238, 238, 232
    set->SetClrMarkFace(5460819); // 83, 83, 83
    return set;
}

TkvGradiColors *NewMonitorGradiColors2(QObject *owner)
{
    auto *set = new TkvGradiColors(owner);
    set->setObjectName(u"kvGradiColors2"_s);
    set->SetClrBegin(clWhite);
    set->SetClrEnd(16185078); // 246, 246, 246
    set->SetClrOutBright(clBlack);
    set->SetClrOutShadow(clBlack);
    set->SetClrOutBorder(clBlack);
    set->SetClrMarkFace(4539717); // 69, 69, 69
    return set;
}

TkvGradiColors *NewMonitorGradiColors3(QObject *owner)
{
    auto *set = new TkvGradiColors(owner);
    set->setObjectName(u"kvGradiColors3"_s);
    // The bands run from dark gray at clrBegin to black at clrEnd, so the face darkens along the
    // band direction.
    set->SetClrBegin(5921370); // 90, 90, 90
    set->SetClrEnd(clBlack);
    set->SetClrOutBright(4013373); // 61, 61, 61
    set->SetClrOutShadow(3947580); // 60, 60, 60
    set->SetClrOutBorder(clBlack);
    set->SetClrText(13816530); // 210, 210, 210
    return set;
}
