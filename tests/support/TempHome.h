#pragma once

#include <QString>
#include <QTemporaryDir>

// Points TOLVANE_HOME at a fresh temporary directory for the lifetime of the object,
// so settings and send item files of a test never touch the user's.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    // The directory with a trailing separator, as ProgramDir gives it.
    QString dir() const;
    QString file(const QString &name) const;

private:
    QTemporaryDir FDir;
    QByteArray FPrevious;
    bool FHadPrevious = false;
};
