// Any bytes as a send item file: loading gives CR LF line breaks only, and the text of
// the item saved unchanged writes back exactly the bytes loaded, in either code page.
#include "core/CodePage.h"
#include "core/SendItemFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir(QFileInfo(u"/dev/shm"_s).isWritable()
                                 ? u"/dev/shm/fuzz_send_item_file-XXXXXX"_s
                                 : QDir::tempPath() + u"/fuzz_send_item_file-XXXXXX"_s);
    static const QString path = dir.filePath(u"SendItem01.txt"_s);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(bytes);
    }
    const QByteArray loaded = LoadSendItemFile(path);
    if (loaded != WithCrLfLineBreaks(bytes))
        std::abort();
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        if ((loaded[i] == '\r') != (i + 1 < loaded.size() && loaded[i + 1] == '\n'))
            std::abort();
        if (loaded[i] == '\n' && (i == 0 || loaded[i - 1] != '\r'))
            std::abort();
    }
    for (const TCodePage codePage : {TCodePage::Korean, TCodePage::Utf8}) {
        const QString text = LoadSendItemText(path, codePage);
        SaveSendItemText(path, text, codePage);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != loaded)
            std::abort();
    }
    return 0;
}
