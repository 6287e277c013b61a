// GBK conversions through glibc's iconv. Its "CP936" is the Windows code page: 0x80 is the
// euro sign.
#include <errno.h>
#include <iconv.h>

#include <bit>
#include <cstring>

#include "toolkit/encoding.h"

namespace tk {
namespace {

constexpr const char* kGbk = "CP936";
constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of `in`; nullopt on any byte sequence that is invalid or unmappable.
    std::optional<std::string> Convert(std::string_view in) {
        if (!Valid()) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        std::string out(in.size() * 3 + 4, '\0');
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        size_t done = 0;
        for (;;) {
            char* outPtr = out.data() + done;
            size_t outLeft = out.size() - done;
            size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            done = out.size() - outLeft;
            if (rc == 0) break;
            // A positive count means characters were replaced: not a faithful conversion.
            if (rc != static_cast<size_t>(-1) || errno != E2BIG) return std::nullopt;
            out.resize(out.size() * 2);
        }
        out.resize(done);
        return out;
    }

private:
    iconv_t cd_;
};

std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    Converter converter(to, from);
    return converter.Convert(in);
}

std::optional<std::string> ToGbkRoundTrip(const char* from, std::string_view in) {
    auto gbk = Convert(kGbk, from, in);
    if (!gbk) return std::nullopt;
    auto back = Convert(from, kGbk, *gbk);
    if (!back || *back != in) return std::nullopt;
    return gbk;
}

}  // namespace

std::optional<std::u16string> GbkToUtf16(std::string_view gbk) {
    auto bytes = Convert(kUtf16, kGbk, gbk);
    if (!bytes) return std::nullopt;
    std::u16string result(bytes->size() / 2, u'\0');
    std::memcpy(result.data(), bytes->data(), result.size() * 2);
    return result;
}

std::optional<std::string> Utf16ToGbk(std::u16string_view utf16) {
    return ToGbkRoundTrip(
        kUtf16, std::string_view(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2));
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    return Convert("UTF-8", kGbk, gbk);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
    return ToGbkRoundTrip("UTF-8", utf8);
}

}  // namespace tk
