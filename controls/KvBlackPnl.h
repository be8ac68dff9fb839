#pragma once

#include "controls/KvBox.h"

// A black area inside a sunken double frame: dark then darkest on the left and top, bright
// then face on the right and bottom, from the linked palette or else white, silver, silver
// and gray. Colour, caption and border sides do not show.
class TkvBlackPanel : public TkvBox
{
    Q_OBJECT

public:
    explicit TkvBlackPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
