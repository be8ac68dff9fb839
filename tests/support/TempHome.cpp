/*
 * Saves TOLVANE_HOME and whether it was set, points it at a temporary directory, and restores or
 * unsets it on destruction.
 */
#include "tests/support/TempHome.h"

#include <QDir>

TempHome::TempHome()
    : FPrevious(qgetenv("TOLVANE_HOME")),
      FHadPrevious(qEnvironmentVariableIsSet("TOLVANE_HOME"))
{
    qputenv("TOLVANE_HOME", QFile::encodeName(FDir.path()));
}

TempHome::~TempHome()
{
    // Unsetting, rather than restoring an empty value, keeps an unset variable unset.
    if (FHadPrevious)
        qputenv("TOLVANE_HOME", FPrevious);
    else
        qunsetenv("TOLVANE_HOME");
}

QString TempHome::dir() const
{
    return FDir.path() + QDir::separator();
}

QString TempHome::file(const QString &name) const
{
    return dir() + name;
}
