#pragma once

#include <thread>

// Reads the font configuration on a thread of its own while the program connects to the
// display and checks for a running instance, so that the first font the main window asks for
// does not wait for it. The first font request must come after Wait(); fontconfig keeps the one
// configuration for the whole process.
class TFontConfigWarmUp
{
public:
    TFontConfigWarmUp();
    ~TFontConfigWarmUp();
    TFontConfigWarmUp(const TFontConfigWarmUp &) = delete;
    TFontConfigWarmUp &operator=(const TFontConfigWarmUp &) = delete;

    void Wait();

private:
    std::thread FThread;
};
