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
    return converter.Convert(text.toUtf8(), [](const char *at, size_t) {
        return TReplacement{Utf8SequenceLength(static_cast<unsigned char>(*at)), QByteArray("?")};
    });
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
