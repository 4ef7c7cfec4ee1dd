// vkzip create: writes an archive with the program's zip writer (interop tests and benchmarks).
// argv[0] is the sub-command's name.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zip/result.h"
#include "zip/writer.h"

namespace {

const char kCreateHelp[] =
    "usage: vkzip create [options] ARCHIVE PATTERN...\n"
    "  --password P                     protect the members with P (also -p P, or VKZIP_PASSWORD)\n"
    "  --encryption aes256|zipcrypto    how a password protects them (also -e; default aes256)\n"
    "  --level N                        compression level 0 (store) to 9 (also -0 .. -9; default 9)\n"
    "  --threads N                      compressing threads (also -t N; default: one per processor)\n"
    "  --block-kib N                    large members are compressed in blocks of N KiB (also -b N)\n"
    "  --folder FOLDER                  the patterns are relative to FOLDER (also -C; default: here)\n"
    "  --no-verify                      do not read the archive back before it takes its name\n"
    "  --help                           this text\n"
    "  PATTERN: a wildcard with an optional folder part, e.g. \"*.*\" \"DATA/*.tps\".\n"
    "  Never replaces an existing ARCHIVE.\n";

// Bad command lines end here with exit code 2, while failures in parsing a pattern or writing the
// archive return 1, so scripts can tell them apart.
int Usage() {
    std::fputs(kCreateHelp, stderr);
    return 2;
}

// Accepts plain decimal digits only, so signs, spaces and an empty string fail before strtoul sees
// them. A number too big for unsigned long comes back as ULONG_MAX and so fails the max test for
// the limits used here. On that last failure out has already been changed, so use it only after
// true.
bool Number(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::strtoul(text.c_str(), nullptr, 10);
    return out <= max;
}

}  // namespace

int VkzipCreate(int argc, char** argv) {
    vkzip::WriteOptions o;
    std::string base, archive;
    std::vector<std::string> patterns;
    bool protect = false;
    // From the environment, the password stays out of process listings.
    if (const char* env = std::getenv("VKZIP_PASSWORD"); env && *env) {
        o.password = env;
        protect = true;
    }
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop doesn't
        // read it again as an option or pattern. A value may therefore start with a dash. False
        // means the option came last.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        unsigned long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kCreateHelp, stdout);
            return 0;
        } else if (a.size() == 2 && a[0] == '-' && a[1] >= '0' && a[1] <= '9') {
            // "-7" gives '7' - '0' = 7. The size test keeps "-10" out, which ends as an unknown
            // option.
            o.level = a[1] - '0';
        } else if (a == "--level") {
            if (!value(v) || !Number(v, 9, n)) return Usage();
            o.level = static_cast<int>(n);
        } else if (a == "-p" || a == "--password") {
            if (!value(v)) return Usage();
            // Replaces any password taken from the environment, since options are read after it.
            o.password = vk::base::SecretText::Taking(v);
            protect = true;
        } else if (a == "-e" || a == "--encryption") {
            if (!value(v)) return Usage();
            if (v == "aes256" || v == "aes")
                o.protection = vkzip::Protection::Aes256;
            else if (v == "zipcrypto")
                o.protection = vkzip::Protection::ZipCrypto;
            else
                return Usage();
        } else if (a == "-t" || a == "--threads") {
            if (!value(v) || !Number(v, 1024, n)) return Usage();
            o.threads = static_cast<unsigned>(n);
        } else if (a == "-b" || a == "--block-kib") {
            if (!value(v) || !Number(v, 1u << 20, n) || n == 0) return Usage();
            // The limit of 1u << 20 KiB makes the largest product 2^30 bytes, which fits a 32-bit
            // size_t; 64 gives 65536.
            o.blockSize = static_cast<std::size_t>(n) * 1024;
        } else if (a == "-C" || a == "--folder") {
            if (!value(base)) return Usage();
        } else if (a == "--no-verify") {
            o.verify = false;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (archive.empty()) {
            // The first argument that is not an option names the archive and later ones are
            // patterns, with options allowed in between.
            archive = a;
        } else {
            std::vector<std::string> one;
            // Each pattern is parsed alone, so an error message can name the argument that caused
            // it.
            int r = vkzip::ParseInclude("\"" + a + "\"", one);
            if (r != vkzip::VKZ_OK) {
                std::fprintf(stderr, "vkzip: %s: %s\n", a.c_str(), vkzip::ResultText(r));
                return 1;
            }
            patterns.push_back(one[0]);
        }
    }
    if (archive.empty() || patterns.empty()) return Usage();
    // Checked after the loop so that -e and -p may come in either order. A password alone selects
    // AES-256; an encryption method without a password is refused rather than ignored.
    if (protect && o.protection == vkzip::Protection::None) o.protection = vkzip::Protection::Aes256;
    if (!protect && o.protection != vkzip::Protection::None) return Usage();

    std::vector<vkzip::SourceFile> files;
    int r = vkzip::ExpandInclude(patterns, base, files);
    if (r == vkzip::VKZ_OK) r = vkzip::WriteArchive(archive, files, o);
    // r carries both outcomes: a negative value is an error code from either call, otherwise it is
    // the member count printed below.
    if (r < 0) {
        std::fprintf(stderr, "vkzip: %s: %s (%d)\n", archive.c_str(), vkzip::ResultText(r), r);
        return 1;
    }
    std::printf("%d members written to %s\n", r, archive.c_str());
    return 0;
}
