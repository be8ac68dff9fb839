#pragma once

class QAccessibleEvent;

// How the program's own controls tell screen readers of changes. Nothing is built or sent
// while none listens, so a control under load pays one test per change at most.

// A screen reader is active, or a spy is set.
bool AccessibleListening();
// Gives the event to the spy, if one is set, and to the screen readers.
void NotifyAccessible(QAccessibleEvent *event);

// Sees every event the controls send, as if a screen reader were active: Qt drops events
// on platforms without accessibility (the offscreen one), so tests watch them here. Returns
// the spy it replaces; nullptr removes it.
using TAccessibleSpy = void (*)(QAccessibleEvent *event);
TAccessibleSpy SetAccessibleSpy(TAccessibleSpy spy);
