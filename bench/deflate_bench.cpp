// libdeflate against our writer's compression, on the writer's own units of work: 1 MiB blocks of the
// large files (ours primed with the 32 KiB before each block, so that the blocks join into one stream;
// libdeflate can only compress whole buffers, so its blocks stand alone) and whole small files. Each
// is run on TWO threads taking pieces in turn, as the writer on two processors; sizes and seconds,
// and the ratios against ours from the same run.
//   vk_bench_deflate FOLDER [THREADS]      FOLDER: e.g. a set made by vk_bench_gen
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// One unit of work: `length` bytes at `offset` of `file`, with the bytes before it for priming.
struct Piece {
    const Bytes* file;
    std::size_t offset, length;
};

// Ours: zlib at level 9, primed with up to 32 KiB before the piece, ended with a sync flush (a full
// finish for the last piece of a file), as the writer does.
std::size_t Ours(const Piece& p, Bytes& out) {
    z_stream zs{};
    if (deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    std::size_t dict = std::min<std::size_t>(32768, p.offset);
    if (dict) deflateSetDictionary(&zs, p.file->data() + p.offset - dict, static_cast<uInt>(dict));
    out.resize(deflateBound(&zs, p.length) + 64);
    zs.next_in = const_cast<unsigned char*>(p.file->data() + p.offset);
    zs.avail_in = static_cast<uInt>(p.length);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    bool last = p.offset + p.length == p.file->size();
    deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
    std::size_t n = out.size() - zs.avail_out;
    deflateEnd(&zs);
    return n;
}

// Runs `compress` over the pieces on `threads` threads; total output bytes and wall seconds.
std::pair<std::size_t, double> Run(const std::vector<Piece>& pieces, unsigned threads,
                                   const std::function<std::size_t(const Piece&, Bytes&, void*)>& compress,
                                   const std::function<void*()>& make,
                                   const std::function<void(void*)>& free) {
    std::atomic<std::size_t> next{0}, total{0};
    auto t = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            void* state = make();
            Bytes out;
            for (std::size_t k = next++; k < pieces.size(); k = next++)
                total += compress(pieces[k], out, state);
            free(state);
        });
    }
    for (auto& th : pool) th.join();
    return {total.load(), std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vk_bench_deflate FOLDER [THREADS]\n");
        return 2;
    }
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
    std::vector<Bytes> files;
    for (const auto& e : fs::recursive_directory_iterator(argv[1])) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::vector<Piece> blocks, small;
    for (const Bytes& f : files) {
        if (f.size() <= (1u << 20)) {
            small.push_back({&f, 0, f.size()});
            continue;
        }
        for (std::size_t off = 0; off < f.size(); off += 1u << 20)
            blocks.push_back({&f, off, std::min<std::size_t>(1u << 20, f.size() - off)});
    }
    auto none = [] { return static_cast<void*>(nullptr); };
    auto nothing = [](void*) {};
    for (auto [what, pieces] :
         {std::pair{"1 MiB blocks of large files", &blocks}, std::pair{"whole small files", &small}}) {
        std::size_t in = 0;
        for (const Piece& p : *pieces) in += p.length;
        if (in == 0) continue;
        auto [ours, oursTime] = Run(
            *pieces, threads, [](const Piece& p, Bytes& out, void*) { return Ours(p, out); }, none, nothing);
        std::printf("%s: %zu pieces, %zu bytes, %u threads\n  ours (zlib 9, primed): %zu bytes, %.2f s\n",
                    what, pieces->size(), in, threads, ours, oursTime);
        for (int level : {6, 9, 10, 12}) {
            auto [n, secs] = Run(
                *pieces, threads,
                [](const Piece& p, Bytes& out, void* c) {
                    auto* comp = static_cast<libdeflate_compressor*>(c);
                    out.resize(libdeflate_deflate_compress_bound(comp, p.length));
                    return libdeflate_deflate_compress(comp, p.file->data() + p.offset, p.length, out.data(),
                                                       out.size());
                },
                [level] { return static_cast<void*>(libdeflate_alloc_compressor(level)); },
                [](void* c) { libdeflate_free_compressor(static_cast<libdeflate_compressor*>(c)); });
            std::printf(
                "  libdeflate %2d: %zu bytes (%+.2f%% against ours), %.2f s (%.2fx ours)\n", level, n,
                (static_cast<double>(n) - static_cast<double>(ours)) * 100 / static_cast<double>(ours), secs,
                secs / oursTime);
        }
    }
    return 0;
}
