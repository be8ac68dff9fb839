#pragma once

// Makes the program's own painted widgets readable by screen readers: installs, once, the
// factory that gives them their accessible interfaces. Widgets call it from their
// constructors, so the program entry need not; calling it again does nothing.
void InstallAccessibleFactory();
