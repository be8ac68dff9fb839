#include "core/IniFile.h"

#include "core/HexText.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Bytes as they stand in the file: names and values are ASCII, so UTF-8 only matters
// for text a user typed into the file by hand.
std::string Bytes(const QString &text)
{
    return text.toStdString();
}

// A section the parser adds after the file's own text: the comment lines at the end of a
// file become its comment, which the parser would otherwise drop on the next write.
constexpr char TailSection[] = "\x01tolvane-tail";

struct TLoadedIni
{
    CSimpleIniA ini{false, false, false};
    std::string tailComment;
    bool rewritable = true; // false: the file exists but could not be read whole
    bool regular = true;    // false: a FIFO, a device or a directory has the name
    bool understood = true; // false: the text is no settings file; a rewrite would lose it
    QByteArray original;    // the bytes read, kept aside before such a rewrite
};

// Text a settings reader makes sense of: every line blank, a comment, a section header or
// a key with "=", and no control bytes. Anything else (binary data, another kind of file)
// would be silently dropped by the parser and lost on the next write.
bool LooksLikeSettings(QByteArrayView data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    qsizetype lineStart = 0;
    while (lineStart < data.size()) {
        qsizetype lineEnd = data.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = data.size();
        QByteArrayView line = data.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte == 0x7f)
                return false;
        }
        line = line.trimmed();
        if (line.isEmpty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[' ? !line.contains(']') : !line.contains('='))
            return false;
    }
    return true;
}

// Case-insensitive names (CSimpleIniA), one value per key, no multi-line values: the
// same reading as the classic profile functions.
void LoadIni(const QString &path, TLoadedIni &loaded)
{
    loaded.ini.SetSpaces(false);
    // The name may be a link (dotfile managers make them), so it is followed; but opening
    // a FIFO would wait for a writer, so the type is checked first and the open never waits.
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno != ENOENT)
            loaded.rewritable = false;
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        loaded.rewritable = false;
        loaded.regular = false;
        return;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        loaded.rewritable = false;
        return;
    }
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        loaded.rewritable = false;
        loaded.regular = S_ISREG(info.st_mode);
        return;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        loaded.rewritable = false;
        return;
    }
    // The parser stops at a NUL byte and skips lines it cannot read: a rewrite would lose
    // them, so such a file is first kept aside.
    if (!LooksLikeSettings(data)) {
        loaded.understood = false;
        loaded.original = data;
    }
    const bool markTail = !data.contains(TailSection);
    if (markTail)
        data += QByteArray("\n[") + TailSection + "]\n";
    if (loaded.ini.LoadData(data.constData(), size_t(data.size())) < 0) {
        loaded.ini.Reset();
        loaded.rewritable = false;
        return;
    }
    if (!markTail)
        return;
    CSimpleIniA::TNamesDepend sections;
    loaded.ini.GetAllSections(sections);
    for (const CSimpleIniA::Entry &section : sections) {
        if (std::strcmp(section.pItem, TailSection) == 0 && section.pComment)
            loaded.tailComment = section.pComment;
    }
    loaded.ini.Delete(TailSection, nullptr);
}

// The parser's text with one blank line at most between lines, and the comment that
// ended the file back at its end.
std::string SavedText(const TLoadedIni &loaded)
{
    std::string raw;
    if (loaded.ini.Save(raw, false) < 0)
        return {};
    if (!loaded.tailComment.empty()) {
        raw += '\n';
        raw += loaded.tailComment;
        raw += '\n';
    }
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n' && text.size() >= 2 && text[text.size() - 1] == '\n'
            && text[text.size() - 2] == '\n')
            continue;
        text += raw[i];
    }
    // No blank line at the start of the file.
    while (!text.empty() && text.front() == '\n')
        text.erase(0, 1);
    return text;
}

bool HasLineBreakOrNul(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

bool HasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A name or value the file cannot hold as one line of its own would come back as
// something else, or break the lines after it.
bool Storable(const QString &section, const QString &key, const QString &value)
{
    if (section.isEmpty() || key.isEmpty())
        return false;
    if (HasControlCharacter(section) || HasControlCharacter(key) || HasLineBreakOrNul(value))
        return false;
    if (section.contains(u']') || section.trimmed() != section)
        return false;
    if (key.contains(u'=') || key.trimmed() != key)
        return false;
    const QChar first = key.front();
    return first != u'[' && first != u';' && first != u'#';
}

} // namespace

std::optional<int> IniIntegerValue(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < n && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return std::nullopt;

    const int base = hex ? 16 : 10;
    const std::uint64_t limit = hex ? 0xFFFFFFFFu
                                    : std::uint64_t(std::numeric_limits<int>::max()) + 1;
    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * std::uint64_t(base) + std::uint64_t(digit);
        if (magnitude > limit)
            return std::nullopt;
    }

    if (hex) {
        const std::uint32_t bits = std::uint32_t(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    if (!negative && magnitude > std::uint64_t(std::numeric_limits<int>::max()))
        return std::nullopt;
    return negative ? int(-std::int64_t(magnitude)) : int(magnitude);
}

TIniFile::TIniFile(const QString &path)
    : FPath(path)
{
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    TLoadedIni loaded;
    LoadIni(FPath, loaded);
    const char *text = loaded.ini.GetValue(Bytes(section).c_str(), Bytes(key).c_str(), nullptr);
    if (!text)
        return defaultValue;
    return IniIntegerValue(QByteArrayView(text)).value_or(defaultValue);
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

QString TIniFile::ReadString(const QString &section, const QString &key,
                             const QString &defaultValue) const
{
    TLoadedIni loaded;
    LoadIni(FPath, loaded);
    const char *text = loaded.ini.GetValue(Bytes(section).c_str(), Bytes(key).c_str(), nullptr);
    return text ? QString::fromUtf8(text) : defaultValue;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    if (!Storable(section, key, value))
        ThrowWriteError();

    TLoadedIni loaded;
    LoadIni(FPath, loaded);
    // Rewriting a file that could not be read would throw away everything in it, and a
    // write-protected file is the user's way of saying it must stay as it is.
    if (!loaded.regular)
        throw TIniError(u"Unable to write to %1: it is not a regular file"_s.arg(FPath));
    const QFileInfo info(FPath);
    if (!loaded.rewritable || (info.exists() && !info.isWritable()))
        ThrowWriteError();
    const QString backup = FPath + u".bak"_s;
    if (!loaded.understood) {
        QSaveFile kept(backup);
        if (!kept.open(QIODevice::WriteOnly)
            || kept.write(loaded.original) != loaded.original.size() || !kept.commit())
            throw TIniError(u"Unable to write to %1: it holds no readable settings and could "
                            u"not be kept as %2"_s.arg(FPath, backup));
    }

    if (loaded.ini.SetValue(Bytes(section).c_str(), Bytes(key).c_str(), Bytes(value).c_str()) < 0)
        ThrowWriteError();
    std::string text = SavedText(loaded);
    // What the parser made of a file it could not read may be no better: then the new
    // file starts from this value alone (the old one is in the backup).
    if (!loaded.understood
        && !LooksLikeSettings(QByteArrayView(text.data(), qsizetype(text.size())))) {
        loaded.ini.Reset();
        loaded.tailComment.clear();
        if (loaded.ini.SetValue(Bytes(section).c_str(), Bytes(key).c_str(), Bytes(value).c_str())
            < 0)
            ThrowWriteError();
        text = SavedText(loaded);
    }
    if (text.empty())
        ThrowWriteError();

    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly))
        ThrowWriteError();
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()))
        ThrowWriteError(); // the temporary file is discarded, the old file stays
    if (!file.commit())
        ThrowWriteError();
    // Said once: the new file is one the reader understands.
    if (!loaded.understood)
        throw TIniError(u"%1 held no readable settings; it was kept as %2 and a new one was "
                        u"started"_s.arg(FPath, backup));
}

QStringList TIniFile::ReadSectionKeys(const QString &section) const
{
    TLoadedIni loaded;
    LoadIni(FPath, loaded);
    CSimpleIniA::TNamesDepend keys;
    if (!loaded.ini.GetAllKeys(Bytes(section).c_str(), keys))
        return {};
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    result.reserve(qsizetype(keys.size()));
    for (const CSimpleIniA::Entry &entry : keys)
        result.append(QString::fromUtf8(entry.pItem));
    return result;
}

void TIniFile::ThrowWriteError() const
{
    throw TIniError(u"Unable to write to %1"_s.arg(FPath));
}
