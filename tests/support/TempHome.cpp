#include "tests/support/TempHome.h"

#include <QDir>

TempHome::TempHome()
    : m_previous(qgetenv("TOLVANE_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("TOLVANE_HOME"))
{
    qputenv("TOLVANE_HOME", QFile::encodeName(m_dir.path()));
}

TempHome::~TempHome()
{
    if (m_hadPrevious)
        qputenv("TOLVANE_HOME", m_previous);
    else
        qunsetenv("TOLVANE_HOME");
}

QString TempHome::dir() const
{
    return m_dir.path() + QDir::separator();
}

QString TempHome::file(const QString &name) const
{
    return dir() + name;
}
