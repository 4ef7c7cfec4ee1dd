#include "zip/files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "zip/crypto.h"
#include "zip/result.h"

namespace vkzip::files {

namespace {
thread_local FileSystem* t_files = nullptr;
}

FileSystem& Files() {
    return t_files ? *t_files : SystemFiles();
}

ScopedFiles::ScopedFiles(FileSystem& files) : previous_(t_files) {
    t_files = &files;
}

ScopedFiles::~ScopedFiles() {
    t_files = previous_;
}

BlockIn::BlockIn() : block_(::operator new(kBlock, std::align_val_t(kAlign))) {}

BlockIn::~BlockIn() {
    ::operator delete(block_, std::align_val_t(kAlign));
}

int BlockIn::ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) {
    got = 0;
    auto* out = static_cast<std::uint8_t*>(data);
    while (got < n) {
        const std::uint64_t at = offset + got;
        if (at < start_ || at >= start_ + held_) {
            start_ = at - at % kAlign;
            held_ = 0;
            std::size_t read = 0;
            if (ReadBlock(start_, block_, read) != VKZ_OK) return VKZ_ERR_READ;
            held_ = read;
            if (at >= start_ + held_) break;  // the end of the file
        }
        const std::size_t from = static_cast<std::size_t>(at - start_);
        const std::size_t take = std::min(n - got, held_ - from);
        std::memcpy(out + got, static_cast<const std::uint8_t*>(block_) + from, take);
        got += take;
    }
    return VKZ_OK;
}

std::string TemporaryNameBeside(const std::string& path, const char* tag) {
    static std::atomic<unsigned> counter{0};
    // A random start keeps two processes (or two runs) from trying the same names one by one.
    static const unsigned start = [] {
        std::uint8_t b[4] = {};
        (void)crypto::RandomBytes(b);
        return static_cast<unsigned>(b[0]) << 24 | static_cast<unsigned>(b[1]) << 16 |
               static_cast<unsigned>(b[2]) << 8 | b[3];
    }();
    for (;;) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%s%08x.tmp", tag, start + counter.fetch_add(1));
        std::string name = path + suffix;
        if (Files().Kind(name) == PathKind::Missing) return name;
    }
}

}  // namespace vkzip::files
