#pragma once

#include <thread>

// Connects to the desktop's session bus on a thread of its own while the program checks for a
// running instance and builds its window. The accessibility bridge connects to that bus when the
// first widget gets an accessible name and waits for the connection; where no session bus runs,
// libdbus even forks a helper to look for one, and a fork grows dearer the more the process has
// touched. Make it after the application object; the bridge then finds the connection made.
// Only window systems with the bridge are warmed up (not "offscreen" or "minimal").
class TSessionBusWarmUp
{
public:
    TSessionBusWarmUp();
    ~TSessionBusWarmUp();
    TSessionBusWarmUp(const TSessionBusWarmUp &) = delete;
    TSessionBusWarmUp &operator=(const TSessionBusWarmUp &) = delete;

private:
    std::thread FThread;
};
