/*
 * Converts one Windows-1251 byte per call through a single iconv descriptor, opened on first use
 * and kept for the whole process.
 */
#include "support/SystemCodePage.h"

#include <iconv.h>

#include <cstddef>

namespace orvtest {

namespace {

iconv_t converter() {
    // The LE form writes no byte order mark, so the first unit out is the character itself.
    static const iconv_t cd = iconv_open("UTF-32LE", "CP1251");
    return cd;
}

}  // namespace

bool systemConverterAvailable() { return converter() != reinterpret_cast<iconv_t>(-1); }

char32_t systemCodePoint(unsigned char byte) {
    const iconv_t cd = converter();
    char in[1] = {static_cast<char>(byte)};
    char32_t out[2] = {0, 0};
    char* inp = in;
    std::size_t inLeft = 1;
    char* outp = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return 0;
    return out[0];
}

}  // namespace orvtest
