#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Raised when the settings file cannot be written, or when a write had to keep the old
// file aside as <name>.bak first; the text names the file.
class TIniError : public std::runtime_error
{
public:
    explicit TIniError(const QString &message)
        : std::runtime_error(message.toStdString()),
          FMessage(message)
    {
    }

    const QString &message() const noexcept { return FMessage; }

private:
    QString FMessage;
};

// An integer as the settings file holds it: optional blanks, an optional sign, then
// decimal digits, or hexadecimal digits after "0x" or "$". Hexadecimal text up to
// FFFFFFFF wraps to the 32-bit two's complement value ("$FFFFFFFF" is -1); anything
// else that does not fit in an int, or that is no integer at all, gives nothing.
std::optional<int> IniIntegerValue(QByteArrayView text);

// The settings file, one value per call: every call reads the file afresh, and every
// write replaces the whole file in one step (a crash leaves the old or the new file,
// never half of one). Sections, keys and comments keep their order; section and key
// names match without regard to case, and an existing name keeps its spelling.
// Values are plain ASCII text, written as "key=value" without blanks.
// The name may be a link, which is followed. Anything but a regular file (a FIFO, a
// device, a directory) is never opened: reads give the defaults, writes throw. A file the
// reader cannot make sense of (binary data, a NUL byte, lines that are no settings) is
// copied to <name>.bak before the first write replaces it, and that write then throws
// TIniError to say so, after the value has been written.
class TIniFile
{
public:
    explicit TIniFile(const QString &path);

    const QString &FileName() const noexcept { return FPath; }

    // A missing file, section or key, or text that is no integer, gives the default.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Writes the value in decimal. Throws TIniError.
    void WriteInteger(const QString &section, const QString &key, int value);

    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // Throws TIniError when the file cannot be written, and also for a name or value that
    // the file could not hold as one line (line breaks, "=" in a key, "]" in a section).
    void WriteString(const QString &section, const QString &key, const QString &value);

    // The keys of a section in file order, with their spelling in the file.
    QStringList ReadSectionKeys(const QString &section) const;

private:
    [[noreturn]] void ThrowWriteError() const;

    QString FPath;
};
