#include "core/SendItemFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

QString SendItemFileName(const QString &programDir, int side, int itemNo)
{
    return programDir + u"SendItem"_s + QString::number(side) + QString::number(itemNo) + u".txt"_s;
}

QByteArray WithCrLfLineBreaks(const QByteArray &bytes)
{
    QByteArray result;
    result.reserve(bytes.size() + bytes.size() / 8);
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            result.append("\r\n");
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

QByteArray LoadSendItemFile(const QString &path)
{
    QFile file(path);
    // A dangling link counts as missing too: there is no item to show.
    if (!QFileInfo::exists(path))
        return {};
    const auto fail = [&] {
        throw TSendItemFileError(u"Cannot open file \"%1\". %2"_s.arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        fail();
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail();
    return WithCrLfLineBreaks(data);
}

void SaveSendItemFile(const QString &path, const QByteArray &bytes)
{
    // A write-protected item stays protected: replacing it by rename would get past that.
    if (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno != ENOENT) {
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
    if (file.write(bytes) != bytes.size())
        fail();
    if (!file.commit())
        fail();
}
