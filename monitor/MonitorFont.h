#pragma once

#include <QFont>

// The fixed-pitch Korean font of the frame and the main window ("굴림체"), at a pixel height.
QFont MonitorFixedFont(int pixelSize);

// The proportional font of the buttons ("Arial"), at a pixel height.
QFont MonitorArialFont(int pixelSize);
