/*
 * FcInit starts on a thread at construction; Wait and the destructor join it.
 */
#include "app/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

TFontConfigWarmUp::TFontConfigWarmUp()
    : FThread([] { FcInit(); })
{
}

TFontConfigWarmUp::~TFontConfigWarmUp()
{
    Wait();
}

void TFontConfigWarmUp::Wait()
{
    if (FThread.joinable())
        FThread.join();
}
