#pragma once

#include "core/TColor.h"

#include <QObject>
#include <QPointer>

#include <array>

// The palette of a group of gradient buttons: eleven colours and two links to further sets,
// one used while the pointer is over a button, one while a push button has the focus. Many
// buttons share one set; they read it at every paint, so a changed colour shows at each
// button's next paint. A link to a set that is destroyed becomes empty.
class TkvGradiColors : public QObject
{
    Q_OBJECT

public:
    enum TColorIndex {
        ciBegin,
        ciEnd,
        ciOutBright,
        ciOutShadow,
        ciOutBorder,
        ciMarkFace,
        ciMarkBorder,
        ciText,
        ciDefault,
        ciDown,
        ciDownText,
        ColorCount
    };

    explicit TkvGradiColors(QObject *owner = nullptr);

    void SetDefaults();
    static TColor DefaultColor(int index);

    TColor GetByIndex(int index) const;
    // Stores the colour; a value equal to the stored one changes nothing.
    void SetByIndex(int index, TColor value);

    TColor clrBegin() const { return GetByIndex(ciBegin); }
    TColor clrEnd() const { return GetByIndex(ciEnd); }
    TColor clrOutBright() const { return GetByIndex(ciOutBright); }
    TColor clrOutShadow() const { return GetByIndex(ciOutShadow); }
    TColor clrOutBorder() const { return GetByIndex(ciOutBorder); }
    TColor clrMarkFace() const { return GetByIndex(ciMarkFace); }
    TColor clrMarkBorder() const { return GetByIndex(ciMarkBorder); }
    TColor clrText() const { return GetByIndex(ciText); }
    TColor clrDefault() const { return GetByIndex(ciDefault); }
    TColor clrDown() const { return GetByIndex(ciDown); }
    TColor clrDownText() const { return GetByIndex(ciDownText); }

    void SetClrBegin(TColor value) { SetByIndex(ciBegin, value); }
    void SetClrEnd(TColor value) { SetByIndex(ciEnd, value); }
    void SetClrOutBright(TColor value) { SetByIndex(ciOutBright, value); }
    void SetClrOutShadow(TColor value) { SetByIndex(ciOutShadow, value); }
    void SetClrOutBorder(TColor value) { SetByIndex(ciOutBorder, value); }
    void SetClrMarkFace(TColor value) { SetByIndex(ciMarkFace, value); }
    void SetClrMarkBorder(TColor value) { SetByIndex(ciMarkBorder, value); }
    void SetClrText(TColor value) { SetByIndex(ciText, value); }
    void SetClrDefault(TColor value) { SetByIndex(ciDefault, value); }
    void SetClrDown(TColor value) { SetByIndex(ciDown, value); }
    void SetClrDownText(TColor value) { SetByIndex(ciDownText, value); }

    TkvGradiColors *ColorsMouseIn() const { return FColorsMouseIn; }
    void SetColorsMouseIn(TkvGradiColors *colors) { FColorsMouseIn = colors; }
    TkvGradiColors *ColorsFocus() const { return FColorsFocus; }
    void SetColorsFocus(TkvGradiColors *colors) { FColorsFocus = colors; }

signals:
    // A colour took a new value. Buttons do not listen: they repaint on their own schedule.
    void changed(int index);

private:
    std::array<TColor, ColorCount> FColors{};
    QPointer<TkvGradiColors> FColorsMouseIn;
    QPointer<TkvGradiColors> FColorsFocus;
};
