#pragma once

#include "core/CodePage.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Raised when a send item file exists but cannot be read, or cannot be written; the text
// names the file and the system's reason.
class TSendItemFileError : public std::runtime_error
{
public:
    explicit TSendItemFileError(const QString &message)
        : std::runtime_error(message.toStdString()),
          FMessage(message)
    {
    }

    const QString &message() const noexcept { return FMessage; }

private:
    QString FMessage;
};

// programDir (with its trailing separator) + "SendItem" + side + itemNo + ".txt":
// side 0, item 1 is "SendItem01.txt"; side 1, item 9 is "SendItem19.txt".
QString SendItemFileName(const QString &programDir, int side, int itemNo);

// The stored bytes of a send item with every line break made CR LF. A missing file is an
// empty item. Throws TSendItemFileError when the file exists but cannot be read, at once
// (without waiting on it) when it is no regular file: a FIFO, a device, a directory.
QByteArray LoadSendItemFile(const QString &path);

// Stores the bytes exactly, replacing the file in one step: a crash leaves the old item
// or the new one. Throws TSendItemFileError, also when the name holds no regular file.
void SaveSendItemFile(const QString &path, const QByteArray &bytes);

// The item as text, through the monitor's code page; bytes the code page cannot decode are
// kept (see FromCodePageExact), so saving the text unchanged writes the same bytes back.
// *valid (when given) tells whether every byte was part of a character: a file written in
// the other code page is not, and its text is then not what the file was written as.
QString LoadSendItemText(const QString &path, TCodePage codePage = TCodePage::Korean,
                         bool *valid = nullptr);
void SaveSendItemText(const QString &path, const QString &text,
                      TCodePage codePage = TCodePage::Korean);

// Every lone CR and every lone LF becomes CR LF; CR LF stays as it is.
QByteArray WithCrLfLineBreaks(const QByteArray &bytes);
