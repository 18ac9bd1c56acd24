// Shift-JIS <-> UTF-8 through iconv's "CP932" (code page 932: 0x5C stays a backslash and 0x7E a
// tilde, and the NEC and IBM vendor rows the games' texts use are known).
#include "platform/Encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// One conversion descriptor per thread and direction: iconv_t keeps shift state and must not be
// shared between threads. The state is reset before every conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : mCd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (mCd != reinterpret_cast<iconv_t>(-1)) iconv_close(mCd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return mCd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of *in as it can into out. Returns 0 when everything was converted, else the
    // errno iconv stopped with (EILSEQ: bad sequence at *in, EINVAL: incomplete sequence at the end);
    // *in is advanced past what was converted.
    int Convert(std::string_view* in, std::string* out)
    {
        iconv(mCd, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        char* src = const_cast<char*>(in->data());
        size_t srcLeft = in->size();
        int result = 0;
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(mCd, &src, &srcLeft, &dst, &dstLeft);
            out->append(buffer, static_cast<size_t>(dst - buffer));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                result = errno;
                break;
            }
        }
        // Flush any pending shift sequence (none for these encodings, but iconv asks for it).
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        iconv(mCd, nullptr, nullptr, &dst, &dstLeft);
        out->append(buffer, static_cast<size_t>(dst - buffer));
        *in = std::string_view(src, srcLeft);
        return result;
    }

private:
    iconv_t mCd;
};

Converter& SjisToUtf8Converter()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& Utf8ToSjisConverter()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

std::optional<std::string> ConvertStrict(Converter& c, std::string_view text)
{
    if (!c.Valid()) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 2);
    if (c.Convert(&text, &out) != 0) return std::nullopt;
    return out;
}

// A byte that can follow a lead byte in CP932.
bool IsSjisTrailByte(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace

std::optional<std::string> SjisToUtf8(std::string_view sjis) { return ConvertStrict(SjisToUtf8Converter(), sjis); }

std::optional<std::string> Utf8ToSjis(std::string_view utf8) { return ConvertStrict(Utf8ToSjisConverter(), utf8); }

std::string SjisToUtf8Lossy(std::string_view sjis)
{
    Converter& c = SjisToUtf8Converter();
    std::string out;
    if (!c.Valid()) {
        for (char ch : sjis) out += (static_cast<uint8_t>(ch) < 0x80) ? ch : '?';
        return out;
    }
    while (!sjis.empty()) {
        int err = c.Convert(&sjis, &out);
        if (err == 0) break;
        out += '?';
        if (err == EINVAL) break;  // an incomplete character at the end
        // Skip the bad character: a lead byte takes its trail byte with it, so that a stray trail
        // byte is not read as a character of its own.
        size_t skip = 1;
        if (sjis.size() >= 2 && IsSjisLeadByte(static_cast<uint8_t>(sjis[0])) &&
            IsSjisTrailByte(static_cast<uint8_t>(sjis[1])))
            skip = 2;
        sjis.remove_prefix(skip);
    }
    return out;
}

int CompareNoCase(std::string_view a, std::string_view b)
{
    // Walks both names in step. A byte is compared as stored when it is the trail byte of a
    // double-byte character in its own name, else with ASCII letters folded to lower case.
    bool trailA = false, trailB = false;
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        uint8_t ca = static_cast<uint8_t>(a[i]);
        uint8_t cb = static_cast<uint8_t>(b[i]);
        uint8_t ka = (!trailA && (ca >= 'A' && ca <= 'Z')) ? static_cast<uint8_t>(ca + 32) : ca;
        uint8_t kb = (!trailB && (cb >= 'A' && cb <= 'Z')) ? static_cast<uint8_t>(cb + 32) : cb;
        if (ka != kb) return ka < kb ? -1 : 1;
        trailA = !trailA && IsSjisLeadByte(ca);
        trailB = !trailB && IsSjisLeadByte(cb);
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace platform
