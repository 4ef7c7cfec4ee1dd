/*
 * Answers what can be read, what to write and what to call a method by scanning one small constant
 * table. Numbers without a row fall through to a second list that only supplies names, and past
 * that to the bare number. Nothing here changes at run time, so the calls need no order.
 */
#include "zip/methods.h"

#include <cctype>

namespace vkzip {
namespace {

// clang-format off
constexpr ZipMethod kMethods[] = {
    // number, listing, message,         reader,             writer,           version, long reach
    {0,        "store",     "no compression", Decoder::Copy,      Encoder::Copy,    10, false},
    {8,        "deflate",   "Deflate",        Decoder::Inflate,   Encoder::Deflate, 20, false},
    {9,        "deflate64", "Deflate64",      Decoder::Inflate64, Encoder::None,    21, true},
};
// clang-format on

// Methods other writers use that we do not read: named in refusals.
const char* ForeignName(std::uint16_t method) {
    switch (method) {
        case 1:
            return "Shrink";
        case 2:
        case 3:
        case 4:
        case 5:
            return "Reduce";
        case 6:
            return "Implode";
        case 10:
            return "PKWARE DCL Implode";
        case 12:
            return "BZip2";
        case 14:
            return "LZMA";
        case 16:
            return "IBM z/OS CMPSC";
        case 18:
            return "IBM TERSE";
        case 19:
            return "IBM LZ77";
        case 20:
        case 93:
            return "Zstandard";
        case 94:
            return "MP3";
        case 95:
            return "XZ";
        case 96:
            return "JPEG";
        case 97:
            return "WavPack";
        case 98:
            return "PPMd";
    }
    return nullptr;
}

}  // namespace

const ZipMethod* FindMethod(std::uint16_t method) {
    for (const auto& m : kMethods)
        if (m.number == method) return &m;
    return nullptr;
}

bool CanRead(std::uint16_t method) {
    const ZipMethod* m = FindMethod(method);
    // A row alone is not enough: one with Decoder::None would be known by name yet still refused.
    return m != nullptr && m->decoder != Decoder::None;
}

std::uint16_t WriteMethod(int level, std::uint64_t size) {
    // An empty file is stored at every level: level 6 with size 0 picks Copy, whose row gives 0.
    const Encoder wanted = level == 0 || size == 0 ? Encoder::Copy : Encoder::Deflate;
    // The first row with the wanted encoder wins.
    for (const auto& m : kMethods)
        if (m.encoder == wanted) return m.number;
    return 0;
}

std::string MethodName(std::uint16_t method) {
    if (const ZipMethod* m = FindMethod(method)) return m->name;
    if (const char* n = ForeignName(method)) return n;
    return "method " + std::to_string(method);
}

std::string MethodShortName(std::uint16_t method) {
    if (const ZipMethod* m = FindMethod(method)) return m->shortName;
    const char* n = ForeignName(method);
    if (n == nullptr) return "method-" + std::to_string(method);
    std::string s;
    // Spaces become hyphens, so "IBM TERSE" is listed as "ibm-terse". std::tolower needs a value
    // in the unsigned char range, hence the inner cast.
    for (const char* p = n; *p; ++p)
        s += *p == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return s;
}

}  // namespace vkzip
