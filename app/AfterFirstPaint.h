#pragma once

#include <functional>

class QWidget;

// Work that need not hold up the first picture: it runs from the event loop once the window's
// first paint is done, at most once. Nothing runs if the window goes first.
void RunAfterFirstPaint(QWidget &window, std::function<void()> work);

// Hands the heap memory that only the start needed back to the system.
void ReleaseStartupMemory();
