#pragma once

class QObject;
class TkvGradiColors;

// The colour sets of the program's windows, created under the given owner and named as in
// their windows ("kvGradiColors1" ...). None of them links a hover or focus set.

// About box: the defaults (its OK button).
TkvGradiColors *NewAboutGradiColors1(QObject *owner);
// Monitor frame: set 1 (no button uses it), set 2 (white to light gray face, black edges:
// the send, connect, clear and modem buttons, open and auto-send), set 3 (dark gray to black
// face, light gray caption: the send item buttons, special characters, clear capture).
TkvGradiColors *NewMonitorGradiColors1(QObject *owner);
TkvGradiColors *NewMonitorGradiColors2(QObject *owner);
TkvGradiColors *NewMonitorGradiColors3(QObject *owner);
