#pragma once

#include "app/Ascii.h"

#include <QPointer>

// Keeps at most one ASCII table window per owner: the first Open builds it, later ones show
// it again and bring it to the front, and once the user has closed it (it frees itself) the
// next Open builds a fresh one.
class TAsciiWindowOpener
{
public:
    explicit TAsciiWindowOpener(QWidget *owner);

    TfrmAscii *Open();
    TfrmAscii *Window() const; // nullptr while none is open

private:
    QWidget *FOwner;
    QPointer<TfrmAscii> FWindow;
};
