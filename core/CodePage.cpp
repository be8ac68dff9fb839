#include "core/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr char CodePageName[] = "CP949";

// What to do with input the converter refuses: how many input bytes to drop (at least one)
// and what to write instead.
struct TReplacement
{
    size_t skip;
    QByteArray output;
};
using TBadInputHandler = std::function<TReplacement(const char *at, size_t left)>;

// One iconv conversion descriptor, closed with its owner.
class TIconv
{
public:
    TIconv(const char *toCode, const char *fromCode)
        : FHandle(iconv_open(toCode, fromCode))
    {
        if (FHandle == InvalidHandle()) {
            const int error = errno;
            throw TCodePageError(std::string("No converter from ") + fromCode + " to " + toCode
                                 + ": " + std::strerror(error));
        }
    }
    ~TIconv() { iconv_close(FHandle); }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;

    // Converts all of `input`; refused input goes through `onBadInput`.
    QByteArray Convert(const QByteArray &input, const TBadInputHandler &onBadInput)
    {
        QByteArray out;
        out.resize(input.size() * 2 + 16);
        size_t used = 0;
        char *in = const_cast<char *>(input.constData()); // iconv does not write through it
        size_t inLeft = size_t(input.size());

        while (inLeft > 0) {
            char *outPtr = out.data() + used;
            size_t outLeft = size_t(out.size()) - used;
            const size_t result = iconv(FHandle, &in, &inLeft, &outPtr, &outLeft);
            used = size_t(out.size()) - outLeft;
            if (result != size_t(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            if (errno != EILSEQ && errno != EINVAL)
                throw TCodePageError(std::string("Code page conversion failed: ")
                                     + std::strerror(errno));
            const TReplacement replacement = onBadInput(in, inLeft);
            const size_t skip = std::clamp<size_t>(replacement.skip, 1, inLeft);
            in += skip;
            inLeft -= skip;
            const size_t needed = used + size_t(replacement.output.size());
            if (needed > size_t(out.size()))
                out.resize(qsizetype(needed) * 2);
            std::memcpy(out.data() + used, replacement.output.constData(),
                        size_t(replacement.output.size()));
            used = needed;
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(qsizetype(used));
        return out;
    }

private:
    static iconv_t InvalidHandle() { return reinterpret_cast<iconv_t>(-1); }

    iconv_t FHandle;
};

// The length of the UTF-8 sequence that starts with `lead`.
size_t Utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QByteArray ToCodePage(const QString &text)
{
    if (text.isEmpty())
        return {};
    TIconv converter(CodePageName, "UTF-8");
    const auto convertRun = [&converter](QStringView run) {
        return converter.Convert(run.toUtf8(), [](const char *at, size_t) {
            return TReplacement{Utf8SequenceLength(static_cast<unsigned char>(*at)),
                                QByteArray("?")};
        });
    };
    QByteArray out;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < RawByteBase || c > RawByteBase + 0xFF)
            continue;
        if (i > runStart)
            out += convertRun(QStringView(text).sliced(runStart, i - runStart));
        out += char(c - RawByteBase);
        runStart = i + 1;
    }
    if (runStart == 0)
        return convertRun(text);
    if (runStart < text.size())
        out += convertRun(QStringView(text).sliced(runStart));
    return out;
}

QString FromCodePage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    TIconv converter("UTF-8", CodePageName);
    const QByteArray utf8 = converter.Convert(bytes, [](const char *, size_t) {
        return TReplacement{1, QByteArray("\xEF\xBF\xBD")}; // U+FFFD
    });
    return QString::fromUtf8(utf8);
}

QString FromCodePageExact(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    TIconv converter("UTF-8", CodePageName);
    const auto decode = [&converter](const QByteArray &input) {
        return QString::fromUtf8(converter.Convert(input, [](const char *at, size_t) {
            const QString raw(QChar(char16_t(RawByteBase + static_cast<unsigned char>(*at))));
            return TReplacement{1, raw.toUtf8()};
        }));
    };
    QString text = decode(bytes);
    if (ToCodePage(text) == bytes)
        return text;
    // A few valid pairs decode to text that encodes otherwise (0xA2E8 gives two
    // characters): one character at a time, such a pair is kept as raw bytes instead.
    text.clear();
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80 || i + 1 == bytes.size()) {
            text += decode(bytes.sliced(i, 1));
            ++i;
            continue;
        }
        const QByteArray pair = bytes.sliced(i, 2);
        const QString character = decode(pair);
        const bool clean = std::none_of(character.cbegin(), character.cend(), [](QChar c) {
            return c.unicode() >= RawByteBase && c.unicode() <= RawByteBase + 0xFF;
        });
        if (clean && ToCodePage(character) == pair) {
            text += character;
            i += 2;
        } else {
            text += QChar(char16_t(RawByteBase + lead));
            ++i;
        }
    }
    return text;
}
