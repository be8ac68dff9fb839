#pragma once

class QMenu;
class TfrmMonitor;

// The submenu "Code page" of a monitor: the radio items "949 (Korean)" and "65001 (UTF-8)",
// the monitor's code page ticked whenever the submenu opens; choosing one applies it to the
// monitor at once (TfrmMonitor::mnCodePageClick). Returns the submenu, added to `menu`.
QMenu *AddCodePageMenu(QMenu *menu, TfrmMonitor *monitor);
