/*
 * Keeps a per-thread pointer to the file system in force, which ScopedFiles swaps and restores,
 * and picks unused temporary names by asking that same file system.
 */
#include "zip/files.h"

#include <atomic>
#include <cstdio>

#include "zip/crypto.h"

namespace vkzip::files {

namespace {
// Null on each new thread, so a worker must install its parent's file system itself; otherwise
// Files() gives it SystemFiles().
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
        // The buffer holds a tag of up to 34 characters whole.
        std::snprintf(suffix, sizeof suffix, ".%s%08x.tmp", tag, start + counter.fetch_add(1));
        std::string name = path + suffix;
        if (Files().Kind(name) == PathKind::Missing) return name;
    }
}

}  // namespace vkzip::files
