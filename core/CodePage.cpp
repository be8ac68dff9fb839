/*
 * Converts between QString and bytes in two code pages: CP949 through iconv, and UTF-8 by hand. A
 * 256-character range starting at RawByteBase stands for single bytes that do not decode.
 * FromCodePageExact maps such a byte b to RawByteBase + b, and ToCodePage writes these characters
 * back as the byte itself, so the decoded text can be encoded back to the input. FromCodePage
 * instead puts U+FFFD in place of bad bytes. The file also has UTF-8 helpers: sequence decoding,
 * holding back an incomplete tail, cleaning bytes for a terminal, and a character's cell width.
 */
#include "core/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

namespace {

// The iconv name of the Korean code page, used in both directions.
constexpr char CodePageName[] = "CP949";

// What to do with input the converter refuses: how many input bytes to drop (at least one)
// and what to write instead.
struct TReplacement
{
    // Convert clamps this to between 1 and the bytes left, so a handler returning 0 still moves
    // forward.
    size_t skip;
    QByteArray output;
};
using TBadInputHandler = std::function<TReplacement(const char *at, size_t left)>;

// One iconv conversion descriptor, closed with its owner.
class TIconv
{
public:
    // errno is saved before the message is built, since building the message may change it.
    TIconv(const char *toCode, const char *fromCode)
        : FHandle(iconv_open(toCode, fromCode))
    {
        if (FHandle == InvalidHandle()) {
            const int error = errno;
            throw TCodePageError(std::string("No converter from ") + fromCode + " to " + toCode
                                 + ": " + std::strerror(error));
        }
    }
    // Copying is deleted so that the one descriptor is closed exactly once.
    ~TIconv() { iconv_close(FHandle); }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;

    // Converts all of `input`; refused input goes through `onBadInput`.
    QByteArray Convert(const QByteArray &input, const TBadInputHandler &onBadInput)
    {
        QByteArray out;
        // Starts at twice the input plus 16 bytes; for example, 10 input bytes give 36. The buffer
        // doubles on E2BIG.
        out.resize(input.size() * 2 + 16);
        size_t used = 0;
        // iconv's input parameter is declared as char**, which is why the const is cast away.
        char *in = const_cast<char *>(input.constData()); // iconv does not write through it
        size_t inLeft = size_t(input.size());

        while (inLeft > 0) {
            char *outPtr = out.data() + used;
            size_t outLeft = size_t(out.size()) - used;
            const size_t result = iconv(FHandle, &in, &inLeft, &outPtr, &outLeft);
            // iconv moves its pointers and counts as it goes, so output written before an error is
            // kept by recomputing used from outLeft.
            used = size_t(out.size()) - outLeft;
            if (result != size_t(-1))
                break;
            // A full output buffer is grown, and the conversion resumes where iconv stopped.
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ (an invalid sequence) and EINVAL (an incomplete sequence at the end) go to
            // the handler; any other error throws.
            if (errno != EILSEQ && errno != EINVAL)
                throw TCodePageError(std::string("Code page conversion failed: ")
                                     + std::strerror(errno));
            const TReplacement replacement = onBadInput(in, inLeft);
            const size_t skip = std::clamp<size_t>(replacement.skip, 1, inLeft);
            in += skip;
            inLeft -= skip;
            const size_t needed = used + size_t(replacement.output.size());
            // Grows to twice what is needed before the replacement bytes are copied in.
            if (needed > size_t(out.size()))
                out.resize(qsizetype(needed) * 2);
            std::memcpy(out.data() + used, replacement.output.constData(),
                        size_t(replacement.output.size()));
            used = needed;
            // A call with null pointers returns the descriptor to its initial state before
            // conversion resumes after the skipped input.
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
    // A continuation or ASCII byte counts as 1. For example, 0xED gives 3, which lets ToCodePage
    // skip a whole refused character.
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

bool IsRawByte(char32_t c)
{
    return c >= RawByteBase && c <= RawByteBase + 0xFF;
}

void AppendUtf8(QByteArray &out, char32_t c)
{
    // Writes one code point as 1 to 4 bytes; for example, U+AC00 becomes EA B0 80.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// A raw-byte character is written as its single byte, and a lone surrogate is written as '?'.
QByteArray ToUtf8(const QString &text)
{
    QByteArray out;
    // Three bytes per UTF-16 unit covers any character in the BMP. A surrogate pair takes two
    // units for its four bytes.
    out.reserve(text.size() * 3);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(c, text[++i].unicode()));
        } else if (QChar::isSurrogate(c)) {
            out += '?';
        } else if (IsRawByte(c)) {
            out += char(c - RawByteBase);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// `undecodable` stands in for each byte that starts no character.
template<typename TUndecodable>
QString FromUtf8(const QByteArray &bytes, TUndecodable undecodable)
{
    QString text;
    text.reserve(bytes.size());
    const QByteArrayView view(bytes);
    qsizetype i = 0;
    // Bytes below 0x80 are copied directly. Any other byte goes through Utf8SequenceAt, which
    // rejects ASCII leads.
    while (i < view.size()) {
        const auto b = static_cast<unsigned char>(view[i]);
        if (b < 0x80) {
            text += QChar(char16_t(b));
            ++i;
            continue;
        }
        char32_t c = 0;
        const int length = Utf8SequenceAt(view.sliced(i), &c);
        // A sequence cut off at the end (0) or an invalid one (-1) hands over just one byte, and
        // decoding retries from the next byte.
        if (length <= 0 || IsRawByte(c)) {
            // A character in the raw-byte range would come back as one byte: its bytes are
            // kept one by one instead.
            const qsizetype n = length > 0 ? length : 1;
            for (qsizetype k = 0; k < n; ++k)
                text += undecodable(static_cast<unsigned char>(view[i + k]));
            i += n;
            continue;
        }
        // Code points above the BMP are stored as a surrogate pair.
        if (c >= 0x10000) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(char16_t(c));
        }
        i += length;
    }
    return text;
}

// Byte b becomes RawByteBase + b; for example, 0x80 becomes RawByteBase + 0x80.
QChar RawByte(unsigned char b)
{
    return QChar(char16_t(RawByteBase + b));
}

} // namespace

std::optional<TCodePage> CodePageOf(int number)
{
    // Any number other than the two enumerator values gives nullopt.
    switch (number) {
    case int(TCodePage::Korean):
        return TCodePage::Korean;
    case int(TCodePage::Utf8):
        return TCodePage::Utf8;
    default:
        return std::nullopt;
    }
}

// Returns the length (2 to 4) and stores the code point if character is non-null. It returns 0
// when the view is empty or ends mid-sequence, and -1 for a bad lead or continuation byte. ASCII
// bytes, C0, C1 and F5 and above all count as bad leads.
int Utf8SequenceAt(QByteArrayView s, char32_t *character)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const qsizetype size = s.size();
    if (size < 1)
        return 0;
    const unsigned char lead = p[0];
    int length = 0;
    char32_t c = 0;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // With these limits, E0 80 80 (overlong), ED A0 80 (a surrogate) and F4 90 80 80 (past
    // U+10FFFF) all give -1.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        // Bytes are checked in order, so 0 means that every byte present so far was valid.
        if (k >= size)
            return 0;
        const unsigned char b = p[k];
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF))
            return -1;
        // E2 82 AC builds 0x02, then 0x82, then 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    if (character)
        *character = c;
    return length;
}

// Gives how many trailing bytes form the start of a valid sequence that is still missing bytes, so
// they can be held until more arrive. It looks back at most 3 bytes. For example, "… E2 82" gives
// 2, while a complete, invalid or ASCII-ended tail gives 0.
qsizetype Utf8CutOffTail(QByteArrayView s)
{
    const qsizetype size = s.size();
    for (qsizetype n = 1; n <= 3 && n <= size; ++n) {
        const auto b = static_cast<unsigned char>(s[size - n]);
        if (b < 0x80)
            return 0;
        if (b >= 0xC0)
            return Utf8SequenceAt(s.sliced(size - n), nullptr) == 0 ? n : 0;
    }
    return 0;
}

// Valid sequences are copied as they are, except code points 0x80 to 0x9F, which become '?'. out
// must have room for three times s.size() bytes, which happens when every byte is invalid.
qsizetype TerminalUtf8(QByteArrayView s, char *out)
{
    char *const start = out;
    for (qsizetype i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            *out++ = char(b);
            ++i;
            continue;
        }
        char32_t c = 0;
        const int length = Utf8SequenceAt(s.sliced(i), &c);
        if (length > 0) {
            if (c < 0xA0) {
                *out++ = '?';
            } else {
                std::memcpy(out, s.data() + i, size_t(length));
                out += length;
            }
            i += length;
            continue;
        }
        // Takes the length the lead would claim in the older 6-byte scheme (F8 gives 5, FE and FF
        // give 1). The bad lead and up to that many following continuation bytes become one
        // U+FFFD. This also covers a valid start that is cut off at the end.
        const int form = b >= 0xFE ? 1
            : b >= 0xFC            ? 6
            : b >= 0xF8            ? 5
            : b >= 0xF0            ? 4
            : b >= 0xE0            ? 3
            : b >= 0xC0            ? 2
                                   : 1;
        ++i;
        for (int k = 1;
             k < form && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++k)
            ++i;
        for (const char replacement : {'\xEF', '\xBF', '\xBD'})
            *out++ = replacement;
    }
    return out - start;
}

// Returns 2 for code points inside the Wide ranges and 1 otherwise. The table must stay sorted and
// free of overlaps.
int CharacterCells(char32_t c)
{
    if (c < 0x1100)
        return 1;
    // East Asian Wide and Fullwidth ranges.
    static constexpr std::pair<char32_t, char32_t> Wide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
        {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
        {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
        {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
        {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
        {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
        {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
        {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
        {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
        {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x18CFF},
        {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
        {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
        {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD},
        {0x30000, 0x3FFFD},
    };
    // upper_bound finds the first range that starts after c, so only the range before it can
    // contain c. For example, 0xAC00 lands in {0xAC00, 0xD7A3} and gives 2.
    const auto *found = std::upper_bound(
        std::begin(Wide), std::end(Wide), c,
        [](char32_t v, const auto &range) { return v < range.first; });
    if (found == std::begin(Wide))
        return 1;
    return c <= std::prev(found)->second ? 2 : 1;
}

// Empty input counts as valid, since its decoded text has no raw-byte characters.
bool ValidInCodePage(const QByteArray &bytes, TCodePage codePage)
{
    const QString text = FromCodePageExact(bytes, codePage);
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return IsRawByte(c.unicode()); });
}

QByteArray ToCodePage(const QString &text, TCodePage codePage)
{
    // With CP949, the text between raw-byte characters goes through iconv, and each raw-byte
    // character is written as its own byte. A character the code page lacks becomes "?", and its
    // whole UTF-8 sequence is skipped.
    if (text.isEmpty())
        return {};
    if (codePage == TCodePage::Utf8)
        return ToUtf8(text);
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
    // With no raw-byte character, the whole text is converted in one run.
    if (runStart == 0)
        return convertRun(text);
    if (runStart < text.size())
        out += convertRun(QStringView(text).sliced(runStart));
    return out;
}

QString FromCodePage(const QByteArray &bytes, TCodePage codePage)
{
    if (bytes.isEmpty())
        return {};
    if (codePage == TCodePage::Utf8)
        return FromUtf8(bytes, [](unsigned char) { return QChar(QChar::ReplacementCharacter); });
    TIconv converter("UTF-8", CodePageName);
    const QByteArray utf8 = converter.Convert(bytes, [](const char *, size_t) {
        // Lossy CP949 decoding: each refused byte becomes its own U+FFFD.
        return TReplacement{1, QByteArray("\xEF\xBF\xBD")}; // U+FFFD
    });
    return QString::fromUtf8(utf8);
}

QString FromCodePageExact(const QByteArray &bytes, TCodePage codePage)
{
    if (bytes.isEmpty())
        return {};
    if (codePage == TCodePage::Utf8)
        return FromUtf8(bytes, RawByte);
    TIconv converter("UTF-8", CodePageName);
    const auto decode = [&converter](const QByteArray &input) {
        return QString::fromUtf8(converter.Convert(input, [](const char *at, size_t) {
            const QString raw(QChar(char16_t(RawByteBase + static_cast<unsigned char>(*at))));
            return TReplacement{1, raw.toUtf8()};
        }));
    };
    QString text = decode(bytes);
    // In the common case the text decoded in one pass already encodes back to the same bytes.
    if (ToCodePage(text) == bytes)
        return text;
    // A few valid pairs decode to text that encodes otherwise (0xA2E8 gives two
    // characters): one character at a time, such a pair is kept as raw bytes instead.
    text.clear();
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // An ASCII byte, or a final lone byte, is decoded by itself; a lone lead comes back as a
        // raw byte through the handler.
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
        // A pair is kept only if it decodes without raw bytes and encodes back to the same two
        // bytes. Otherwise only the lead is kept raw, and its second byte is tried next as a new
        // lead.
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
