/*
 * Holds the parts of the file seam that do not depend on the platform. A thread-local pointer
 * decides which file system Files() returns, and TemporaryNameBeside probes for free names through
 * it. BlockIn turns reads at any offset into aligned block reads by way of the platform's
 * ReadOnce, and FlushEach spreads flushes over several threads.
 */
#include "zip/files.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "zip/crypto.h"
#include "zip/result.h"

namespace vkzip::files {

namespace {
// Null means the platform's own. A new thread starts with null, whatever its creator had
// installed, so it needs a ScopedFiles of its own to use another.
thread_local FileSystem* t_files = nullptr;
}

FileSystem& Files() {
    return t_files ? *t_files : SystemFiles();
}

ScopedFiles::ScopedFiles(FileSystem& files) : previous_(t_files) {
    t_files = &files;
}

ScopedFiles::~ScopedFiles() {
    // Nested scopes must end in reverse order, or a pointer to an already replaced file system
    // comes back.
    t_files = previous_;
}

BlockIn::BlockIn() : block_(::operator new(kBlock, std::align_val_t(kAlign))) {}

BlockIn::~BlockIn() {
    ::operator delete(block_, std::align_val_t(kAlign));
}

int BlockIn::ReadBlock(std::uint64_t offset, std::size_t& got) {
    got = 0;
    auto* p = static_cast<std::uint8_t*>(block_);
    while (got < kBlock) {
        std::size_t r = 0;
        if (ReadOnce(offset + got, p + got, kBlock - got, r) != VKZ_OK) return VKZ_ERR_READ;
        if (r == 0) break;
        got += r;
        // Reading on from here would break the alignment that ReadOnce is promised.
        if (got % kAlign != 0) break;  // a short read at the end of the file
    }
    return VKZ_OK;
}

int BlockIn::ReadAt(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) {
    got = 0;
    auto* out = static_cast<std::uint8_t*>(data);
    while (got < n) {
        const std::uint64_t at = offset + got;
        if (at < start_ || at >= start_ + held_) {
            // Rounds down to kAlign: for offset 70000 the block starts at 65536 and the wanted
            // byte is at index 4464.
            start_ = at - at % kAlign;
            // Emptied first, because a failed read may have overwritten part of the block.
            held_ = 0;
            std::size_t read = 0;
            if (ReadBlock(start_, read) != VKZ_OK) return VKZ_ERR_READ;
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

void FileSystem::KindsIn(const std::string& folder, const std::vector<std::string>& names,
                         std::vector<PathKind>& kinds) {
    kinds.clear();
    kinds.reserve(names.size());
    for (const std::string& name : names) {
        std::string path = folder;
        if (!path.empty() && path.back() != '/' && path.back() != Separator()) path += Separator();
        kinds.push_back(Kind(path + name));
    }
}

int FlushEach(const std::vector<std::string>& paths, int (*flushOne)(const std::string& path)) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> result{VKZ_OK};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            const int r = flushOne(paths[i]);
            // A failure does not stop the other flushes; the last one stored is returned.
            if (r != VKZ_OK) result = r;
        }
    };
    const std::size_t n = std::min<std::size_t>(8, paths.size());
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread does a share too; with no paths nothing is started.
    for (std::size_t t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (auto& t : threads) t.join();
    return result;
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
        // A tag of up to 34 characters fits beside the eight digits and ".tmp".
        std::snprintf(suffix, sizeof suffix, ".%s%08x.tmp", tag, start + counter.fetch_add(1));
        std::string name = path + suffix;
        // The name is not reserved, so the caller's create must still fail on an existing file.
        if (Files().Kind(name) == PathKind::Missing) return name;
    }
}

}  // namespace vkzip::files
