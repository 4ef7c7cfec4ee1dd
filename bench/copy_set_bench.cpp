// The copy of a backup set into the copy folder (copied, written through, read back past the cache,
// every member checked) against a plain copy of the same file, flushed, followed by one read of it;
// the same run, alternating, the best of each; the ratio printed.
// Usage: vk_bench_copy_set [work folder] [megabytes]   (default: a temporary folder, 350)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backup/copy_step.h"
#include "zip/files.h"
#include "zip/result.h"
#include "zip/writer.h"

namespace {

namespace fs = std::filesystem;
namespace zf = vkzip::files;

// The steady clock only moves forward, so a change of the system time during a run cannot distort
// a span.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A plain copy through the same seam (4 MiB at a time), flushed, then one plain read of the copy.
bool PlainCopyAndRead(const std::string& from, const std::string& to, bool uncachedRead) {
    // The calls below fill r, but it is not looked at: a null stream is what tells that opening or
    // creating failed.
    int r = 0;
    auto in = zf::Files().OpenRead(from, zf::Share::Readers, r);
    auto out = zf::Files().CreateNew(to, r);
    if (!in || !out) return false;
    std::vector<std::uint8_t> buffer(4u << 20);
    // No file size is needed: the loop advances by what each read really returned, so short reads
    // are fine, and a read of zero bytes ends it.
    for (std::uint64_t at = 0;;) {
        std::size_t got = 0;
        if (in->ReadAt(at, buffer.data(), buffer.size(), got) != vkzip::VKZ_OK) return false;
        if (got == 0) break;
        if (out->Write(buffer.data(), got) != vkzip::VKZ_OK) return false;
        at += got;
    }
    // Flush and close come before the second read and inside the caller's timed span, so their
    // cost counts towards the plain figure.
    if (out->Flush() != vkzip::VKZ_OK || out->Close() != vkzip::VKZ_OK) return false;
    bool uncached = false;
    auto back = uncachedRead ? zf::Files().OpenUncached(to, uncached, r)
                             : zf::Files().OpenRead(to, zf::Share::Readers, r);
    if (!back) return false;
    // The bytes read back are thrown away uncompared; this pass only adds the time of one full
    // read.
    for (std::uint64_t at = 0;;) {
        std::size_t got = 0;
        if (back->ReadAt(at, buffer.data(), buffer.size(), got) != vkzip::VKZ_OK) return false;
        if (got == 0) break;
        at += got;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vk_copy_set_bench";
    const int megabytes = argc > 2 ? std::atoi(argv[2]) : 350;
    // The whole work folder is deleted here and again at the end, so the argument must name a
    // folder that holds nothing worth keeping.
    fs::remove_all(work);
    fs::create_directories(work / "backups");
    fs::create_directories(work / "copies");
    fs::create_directories(work / "data");
    // Eight data files of incompressible bytes, stored: the set is as large as its data.
    std::vector<vkzip::SourceFile> files;
    // A fixed start value gives the same bytes on each run. It must not be zero, because the
    // shifts and XORs below would then yield zeros for ever. The state carries on from file to
    // file, so the eight differ.
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 8; ++i) {
        const std::string path = (work / "data" / ("part" + std::to_string(i) + ".tps")).string();
        std::ofstream out(path, std::ios::binary);
        std::vector<std::uint32_t> block(1 << 18);
        // Whole blocks of 2^18 words, 1 MiB, are written, so a file's share is rounded up: 350 / 8
        // = 43.75 gives 44 blocks a file, 352 MiB in all.
        for (std::size_t done = 0; done < static_cast<std::size_t>(megabytes) * (1u << 20) / 8;
             done += block.size() * 4) {
            for (auto& w : block) x ^= x << 13, x ^= x >> 17, x ^= x << 5, w = x;
            out.write(reinterpret_cast<const char*>(block.data()), block.size() * 4);
        }
        files.push_back({path, "DATA/part" + std::to_string(i) + ".tps"});
    }
    const std::string set = "Wayledger Backup_20261231_120000.zip";
    vkzip::WriteOptions options;
    options.level = 0;
    if (vkzip::WriteArchive((work / "backups" / set).string(), files, options) < 0) {
        std::fprintf(stderr, "the set could not be written\n");
        return 1;
    }
    fs::remove_all(work / "data");
    const auto bytes = fs::file_size(work / "backups" / set);
    vk::CopyRequest request;
    request.backupFolder = (work / "backups").string();
    request.copyFolder = (work / "copies").string();
    request.prefix = "Wayledger";
    request.archive = set;
    // Start values far above any real time, so the first round replaces them.
    double bestPair = 1e9, bestStep = 1e9, bestMedium = 1e9;
    bool fromMedium = true;
    for (int round = 0; round < 3; ++round) {
        fs::remove(work / "copies" / set);
        auto t = std::chrono::steady_clock::now();
        for (bool uncachedRead : {false, true}) {
            fs::remove(work / "copies" / set);
            // The clock starts after the old copy is removed, which keeps the deletion out of the
            // figure.
            t = std::chrono::steady_clock::now();
            if (!PlainCopyAndRead((work / "backups" / set).string(), (work / "copies" / set).string(),
                                  uncachedRead)) {
                std::fprintf(stderr, "the plain copy failed\n");
                return 1;
            }
            (uncachedRead ? bestMedium : bestPair) =
                std::min(uncachedRead ? bestMedium : bestPair, Seconds(t));
        }
        // The plain copy has just left a file of this name; without the removal the copy step
        // would not start from the same empty place.
        fs::remove(work / "copies" / set);
        t = std::chrono::steady_clock::now();
        const vk::CopyOutcome out = vk::CopySets(request);
        // Any other end stops the benchmark, since its time would not be that of a full copy.
        if (out.end != vk::CopyEnd::Copied) {
            std::fprintf(stderr, "the copy step failed: %s\n", out.why.c_str());
            return 1;
        }
        // One round that did not read from the medium turns the printed answer to "no" for the
        // whole run.
        fromMedium = fromMedium && out.readFromMedium;
        bestStep = std::min(bestStep, Seconds(t));
    }
    std::printf(
        "set %.1f MB; plain copy + one read %.2f s; copy step (copy, flush, uncached read-back, "
        "every member checked) %.2f s; read-back past the cache: %s\n",
        bytes / 1e6, bestPair, bestStep, fromMedium ? "yes" : "no");
    std::printf("plain copy + one read past the cache %.2f s\n", bestMedium);
    // Each best may come from a different round. A step of 3 s against a plain pair of 2 s prints
    // 1.50, so above 1 the step is the slower.
    std::printf("ratio copy step / plain pair: %.2f; copy step / plain pair read past the cache: %.2f\n",
                bestStep / bestPair, bestStep / bestMedium);
    fs::remove_all(work);
    return 0;
}
