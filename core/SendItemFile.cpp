/*
 * Reads and writes the per-item send files. Loading checks the name's type before and after a
 * non-blocking open, reads through QFile on the checked descriptor, and normalises line breaks.
 * Saving refuses names that are not regular files or are write-protected, and replaces the file
 * through QSaveFile. The text functions wrap both with code-page conversion.
 */
#include "core/SendItemFile.h"

#include "core/CodePage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

QString SendItemFileName(const QString &programDir, int side, int itemNo)
{
    // The numbers are not padded: side 0, item 10 gives "SendItem010.txt".
    return programDir + u"SendItem"_s + QString::number(side) + QString::number(itemNo) + u".txt"_s;
}

QByteArray WithCrLfLineBreaks(const QByteArray &bytes)
{
    QByteArray result;
    // The extra eighth is room for the bytes added to lone CRs and LFs.
    result.reserve(bytes.size() + bytes.size() / 8);
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            result.append("\r\n");
            // CR LF is copied once; LF followed by CR counts as two breaks, so "a\n\rb" gives
            // "a\r\n\r\nb".
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            result.append("\r\n");
        } else {
            result.append(c);
        }
    }
    return result;
}

namespace {

QString NotRegularReason()
{
    return u"It is not a regular file."_s;
}

} // namespace

QByteArray LoadSendItemFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {};
    // A dangling link counts as missing too: there is no item to show.
    if (::stat(name.constData(), &info) != 0 && errno == ENOENT)
        return {};
    const auto fail = [&](const QString &reason) {
        throw TSendItemFileError(u"Cannot open file \"%1\". %2"_s.arg(path, reason));
    };
    // Opening a FIFO for reading waits for a writer, for ever if none comes: the type is
    // checked first, and the open does not wait in case the name changed in between.
    if (!S_ISREG(info.st_mode))
        fail(NotRegularReason());
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fail(qt_error_string(errno));
    // The type is checked again on the opened descriptor, so the bytes read come from a regular
    // file even if the name was replaced after stat.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail(NotRegularReason());
    }
    QFile file;
    // With AutoCloseHandle, QFile owns the descriptor once open succeeds; only a failed open needs
    // the manual close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(file.errorString());
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(file.errorString());
    return WithCrLfLineBreaks(data);
}

void SaveSendItemFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {};
    if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        throw TSendItemFileError(u"Cannot create file \"%1\". %2"_s.arg(path, NotRegularReason()));
    // A write-protected item stays protected: replacing it by rename would get past that.
    if (::access(name.constData(), W_OK) != 0 && errno != ENOENT) {
        // errno is saved first, because building the message may change it.
        const int reason = errno;
        throw TSendItemFileError(
            u"Cannot create file \"%1\". %2"_s.arg(path, qt_error_string(reason)));
    }
    QSaveFile file(path);
    const auto fail = [&] {
        throw TSendItemFileError(u"Cannot create file \"%1\". %2"_s.arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    // Any failure before commit throws, and the uncommitted QSaveFile drops its temporary, so the
    // old file stays as it was.
    if (file.write(bytes) != bytes.size())
        fail();
    if (!file.commit())
        fail();
}

QString LoadSendItemText(const QString &path, TCodePage codePage, bool *valid)
{
    const QByteArray bytes = LoadSendItemFile(path);
    // The bytes checked and decoded here already have CR LF line breaks.
    if (valid)
        *valid = ValidInCodePage(bytes, codePage);
    return FromCodePageExact(bytes, codePage);
}

void SaveSendItemText(const QString &path, const QString &text, TCodePage codePage)
{
    SaveSendItemFile(path, ToCodePage(text, codePage));
}
