// What AES costs the test pass: the same files written as one archive without a password and as one
// with AES-256, then every member of each tested by the reader (as a restore's test pass does), the
// two alternating; and the cipher and code alone over one large buffer, against a CRC of it.
//   vk_bench_aes [FOLDER] [MEGABYTES] [ROUNDS]     FOLDER: scratch (default: a new temporary one)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "zip/crypto.h"
#include "zip/reader.h"
#include "zip/winzip_aes.h"
#include "zip/writer.h"

namespace fs = std::filesystem;

namespace {

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Table-like bytes: blank-padded records with numbers and a few words, compressing about 4:1.
void WriteTable(const fs::path& p, std::size_t bytes, std::mt19937& rng) {
    static const char* const kWords[] = {"SMITH", "JONES", "HIGH STREET", "PIANO", "WARDROBE", "LEEDS"};
    std::string data;
    // The loop stops only once `bytes` is reached, so the last record may run past it; the spare
    // 64 bytes hold that overshoot without a reallocation.
    data.reserve(bytes + 64);
    char rec[64];
    while (data.size() < bytes) {
        // Every record is 50 characters (10 + 16 + 12 + 8, three blanks and the bar), since the
        // longest word, "HIGH STREET" with 11, fits both padded columns. With its terminator it
        // fits `rec`.
        std::snprintf(rec, sizeof rec, "%010u %-16s %-12s %08x|", static_cast<unsigned>(rng()),
                      kWords[rng() % 6], kWords[rng() % 6], static_cast<unsigned>(rng()));
        data += rec;
    }
    // Cuts the last record so that the file has exactly the size asked for: 16 MB (16777216 bytes)
    // takes 335545 records, 16777250 bytes, of which the last 34 go.
    data.resize(bytes);
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Seconds to test every member of `zip`; negative when a member fails.
double TestAll(const std::string& zip, const std::string& password) {
    // The clock starts before Open, so reading the archive's directory counts as part of the test
    // pass, for both archives alike.
    auto t = std::chrono::steady_clock::now();
    vkzip::ZipReader reader;
    if (reader.Open(zip) != vkzip::VKZ_OK) return -1;
    for (std::size_t i = 0; i < reader.Entries().size(); ++i)
        if (reader.Test(i, password) != vkzip::VKZ_OK) return -1;
    return Since(t);
}

}  // namespace

// Runs in four stages: build the data and both archives, time the reader on each, time the cipher
// and code over a plain buffer, then time the key derivation. Any failure on the way ends the run
// with exit code 1.
int main(int argc, char** argv) {
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "vk-aes-bench";
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 256;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    std::error_code ec;
    // A run that ends early leaves its bench-data behind; it is cleared here so that old files
    // don't join the new archives.
    if (fs::exists(work / "bench-data")) fs::remove_all(work / "bench-data", ec);
    fs::create_directories(work / "bench-data" / "DATA");
    const fs::path data = work / "bench-data";
    // The fixed seed gives the same sequence of numbers on each run, so that results can be
    // compared between runs.
    std::mt19937 rng(29);
    const std::size_t files = 16;
    for (std::size_t i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "T%02zu.TPS", i);
        // The total is shared out evenly: the default 256 MB makes 16 files of 16 MB.
        WriteTable(data / "DATA" / name, (megabytes << 20) / files, rng);
    }

    std::vector<vkzip::SourceFile> sources;
    std::vector<std::string> patterns{"DATA/*.*"};
    if (vkzip::ExpandInclude(patterns, data.string(), sources) != vkzip::VKZ_OK) return 1;
    // ExpandInclude was given the data folder as its base; the paths are joined to that folder
    // here so that WriteArchive can open them from any current directory.
    for (auto& s : sources) s.path = (data / s.path).string();
    const std::string password = "bench password";
    const std::string plain = (data / "plain.zip").string(), aes = (data / "aes.zip").string();
    vkzip::WriteOptions o;
    o.level = 6;
    o.verify = false;
    if (vkzip::WriteArchive(plain, sources, o) < 0) return std::fprintf(stderr, "cannot write\n"), 1;
    o.protection = vkzip::Protection::Aes256;
    o.password = password;
    if (vkzip::WriteArchive(aes, sources, o) < 0) return std::fprintf(stderr, "cannot write\n"), 1;
    // Size of the AES archive in MB, after compression. It also sets the size of the buffer below,
    // so that the cipher is timed over about as many bytes as the test pass reads.
    const double stored = static_cast<double>(fs::file_size(aes)) / (1 << 20);

    double bestPlain = 1e9, bestAes = 1e9;
    // The two archives take turns within a round, so a slow spell of the machine tends to hit
    // both. The fastest round of each counts, because other work on the machine can only add time.
    for (int r = 0; r < rounds; ++r) {
        double a = TestAll(plain, ""), b = TestAll(aes, password);
        if (a < 0 || b < 0) return std::fprintf(stderr, "a test failed\n"), 1;
        bestPlain = std::min(bestPlain, a);
        bestAes = std::min(bestAes, b);
    }
    // The extra is given in seconds and as a share of the plain time: 0.500 s plain and 0.600 s
    // with AES print as 0.100 s and 20.0%.
    std::printf(
        "test of %zu members (%zu MB, %.0f MB stored): plain %.3f s, AES-256 %.3f s, extra %.3f s = %.1f%%\n",
        sources.size(), megabytes, stored, bestPlain, bestAes, bestAes - bestPlain,
        (bestAes - bestPlain) * 100 / bestPlain);

    // The cipher and the code alone over one buffer of the stored size, against a CRC of it.
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(stored * (1 << 20)), 0x5A);
    std::uint8_t salt[16] = {1, 2, 3};
    double bestCrc = 1e9, bestCipher = 1e9;
    for (int r = 0; r < rounds; ++r) {
        auto t = std::chrono::steady_clock::now();
        // The volatile result counts as used, so the compiler can't drop the CRC whose time is
        // wanted.
        volatile uLong crc = crc32_z(0, buf.data(), buf.size());
        (void)crc;
        bestCrc = std::min(bestCrc, Since(t));
        auto e = vkzip::aes::Encryptor::Create(password, vkzip::aes::kStrength256, salt);
        if (!e) return 1;
        // The clock restarts after Create, which takes the password and salt, so setting up the
        // keys stays out of the cipher's figure; derivation has its own figure at the end.
        t = std::chrono::steady_clock::now();
        // Works in pieces of 256 KB (262144 bytes); the last piece is whatever remains.
        for (std::size_t off = 0; off < buf.size(); off += 256 << 10)
            if (!e->Encrypt(buf.data() + off, std::min<std::size_t>(256 << 10, buf.size() - off))) return 1;
        std::uint8_t code[vkzip::aes::kCodeLength];
        // Finish belongs inside the timed span, since the code is complete only after it.
        e->Finish(code);
        bestCipher = std::min(bestCipher, Since(t));
    }
    std::printf("AES-CTR + HMAC-SHA1 over %.0f MB: %.3f s (%.0f MB/s); CRC-32: %.3f s; ratio %.2f\n", stored,
                bestCipher, stored / bestCipher, bestCrc, bestCipher / bestCrc);
    // Each alone, in the same pieces.
    double bestCtr = 1e9, bestMac = 1e9;
    std::uint8_t key[32] = {7};
    for (int r = 0; r < rounds; ++r) {
        // Init here, and Create for the HMAC below, run before their clocks start: only the work
        // on the data is measured.
        vkzip::aes::CtrStream ctr;
        if (!ctr.Init(key)) return 1;
        auto t = std::chrono::steady_clock::now();
        for (std::size_t off = 0; off < buf.size(); off += 256 << 10)
            if (!ctr.Apply(buf.data() + off, std::min<std::size_t>(256 << 10, buf.size() - off))) return 1;
        bestCtr = std::min(bestCtr, Since(t));
        auto mac = vkzip::crypto::HmacSha1::Create(key);
        if (!mac) return 1;
        t = std::chrono::steady_clock::now();
        for (std::size_t off = 0; off < buf.size(); off += 256 << 10)
            mac->Update(std::span<const std::uint8_t>(buf.data() + off,
                                                      std::min<std::size_t>(256 << 10, buf.size() - off)));
        // SHA-1 gives 20 bytes, so Final needs room for the whole digest.
        std::uint8_t full[20];
        mac->Final(full);
        bestMac = std::min(bestMac, Since(t));
    }
    std::printf("alone: AES-CTR %.3f s (%.0f MB/s, %s), HMAC-SHA1 %.3f s (%.0f MB/s)\n", bestCtr,
                stored / bestCtr,
                vkzip::crypto::ChosenAesEngine() == vkzip::crypto::AesEngine::Processor
                    ? "the processor's AES instructions"
                    : "the platform's provider",
                bestMac, stored / bestMac);
    // The key derivation each member pays once (PBKDF2, 1000 rounds).
    constexpr int kDerivations = 50;
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < kDerivations; ++i) {
        vkzip::aes::Keys keys;
        // Changes the salt each time, so that no two derivations have the same input; i stays
        // below 50 and fits the byte.
        salt[0] = static_cast<std::uint8_t>(i);
        if (!vkzip::aes::DeriveKeys(password, vkzip::aes::kStrength256, salt, keys)) return 1;
    }
    // Seconds to milliseconds, shared over the 50 derivations: 0.05 s in all prints as 1.00 ms.
    std::printf("key derivation: %.2f ms per member\n", Since(t) * 1000 / kDerivations);
    // Both archives lie in this folder too, so this removes them with the data. The work folder
    // itself goes only when it is the default one; a FOLDER given by the caller stays.
    fs::remove_all(data, ec);
    if (argc <= 1) fs::remove_all(work, ec);
    return 0;
}
