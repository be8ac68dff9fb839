#pragma once

#include <QTest>

#include <functional>

// Spins the event loop until `done` holds or `timeoutMs` passed.
inline bool WaitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    return QTest::qWaitFor(done, timeoutMs);
}
