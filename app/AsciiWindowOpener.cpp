/*
 * Builds the ASCII window on the first Open; the QPointer clears when the window frees itself.
 */
#include "app/AsciiWindowOpener.h"

TAsciiWindowOpener::TAsciiWindowOpener(QWidget *owner)
    : FOwner(owner)
{
}

TfrmAscii *TAsciiWindowOpener::Open()
{
    if (!FWindow)
        FWindow = new TfrmAscii(FOwner);
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
    return FWindow;
}

TfrmAscii *TAsciiWindowOpener::Window() const
{
    return FWindow;
}
