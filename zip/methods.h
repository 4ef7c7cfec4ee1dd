// The compression methods of the zip layer, in one table: each row gives the method's number, its
// name for messages, what reads it and what writes it. The reader, the writer, the writer's check of
// what it wrote and the vkzip tool consult the table; a method that is not a row of it is named for
// messages only and refused by the reader. docs/architecture.md ("A zip method") says how to add one.
#pragma once
#include <cstdint>
#include <string>

namespace vkzip {

// How the reader turns a method's data into the member's bytes.
enum class Decoder {
    None,       // not read: the reader refuses the member (-23)
    Copy,       // the data are the bytes
    Inflate,    // a raw deflate stream (zlib)
    Inflate64,  // a Deflate64 stream (zip/inflate64.h)
};

// How the writer makes a method's data.
enum class Encoder {
    None,     // never written
    Copy,     // stored as they are (level 0, empty files)
    Deflate,  // raw deflate, levels 1 to 9 (zlib, in blocks on the worker threads)
};

struct ZipMethod {
    std::uint16_t number;
    const char* shortName;  // for listings: "store", "deflate", "deflate64"
    const char* name;       // for messages: "no compression", "Deflate", "Deflate64"
    Decoder decoder;
    Encoder encoder;
    std::uint16_t versionNeeded;  // the "version needed to extract" a member of this method asks for
    // Expansion beyond what the method can reach is a lie about the sizes (ReaderLimits): deflate
    // reaches about 1032:1, Deflate64 about 29000:1, a copy 1:1.
    bool longReach;
};

// The row of `method`, or nullptr when it is not one of ours (BZip2, LZMA, …).
const ZipMethod* FindMethod(std::uint16_t method);
// True when the reader reads members of `method`.
bool CanRead(std::uint16_t method);
// The method the writer uses for a file of `size` bytes at `level` (0 = store, 1–9 = deflate).
std::uint16_t WriteMethod(int level, std::uint64_t size);

// The name of a compression method for messages: "Deflate", "LZMA", "BZip2", or "method 77".
std::string MethodName(std::uint16_t method);
// The name of a method in listings: "store", "deflate", "deflate64", "lzma", or "method-77".
std::string MethodShortName(std::uint16_t method);

}  // namespace vkzip
