#pragma once

#include <QString>

#include <stdexcept>

// Raised by a port operation that fails: opening, a line setting the device rejects,
// writing to a closed port, an output queue that a stalled peer has filled.
class TPortError : public std::runtime_error
{
public:
    explicit TPortError(const QString &message)
        : std::runtime_error(message.toStdString()),
          FMessage(message)
    {
    }

    const QString &message() const noexcept { return FMessage; }

private:
    QString FMessage;
};
