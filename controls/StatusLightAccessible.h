#pragma once

#include <QAccessibleWidget>

class TApdStatusLight;

// A status light for screen readers: a check box that cannot be changed, checked while
// lit, named by the light's accessible name ("RXD" ... "BRK").
class TStatusLightAccessible : public QAccessibleWidget
{
public:
    explicit TStatusLightAccessible(TApdStatusLight *light);

    QAccessible::State state() const override;
    QStringList actionNames() const override { return {}; }
};
