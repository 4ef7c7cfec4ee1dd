// vkzip: the zip library from the command line (create, list, test, extract), for interop tests
// and benchmarks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zip/extract.h"
#include "zip/files.h"
#include "zip/format.h"
#include "zip/methods.h"
#include "zip/reader.h"
#include "zip/result.h"

// The first argument selects the command, and the rest are gathered into one Args that List, Test
// or Extract reads. Create takes another path: it leaves before the help scan and Parse, so
// VkzipCreate handles its own options and help, with the word "create" as its argv[0]. Each
// handler checks how many positionals it got, and its return value becomes the exit code: 0 for
// success, 1 through Fail for a library error, 2 through Usage for a malformed command line.
int VkzipCreate(int argc, char** argv);

namespace {

const char kHelp[] =
    "usage: vkzip create [options] ARCHIVE PATTERN...   (vkzip create --help lists the options)\n"
    "       vkzip list ARCHIVE\n"
    "       vkzip test [--password P] ARCHIVE\n"
    "       vkzip extract [--password P] ARCHIVE DEST\n"
    "Every command answers --help. The password may also come from the environment variable\n"
    "VKZIP_PASSWORD.\n";

int Usage() {
    std::fputs(kHelp, stderr);
    return 2;
}

// The code and its text; then, when the reader knows more (the member, its method), that reason.
int Fail(int rc, const std::string& what, const std::string& reason = {}) {
    std::fprintf(stderr, "vkzip: %s: %d %s\n", what.c_str(), rc, vkzip::ResultText(rc));
    // The library falls back to the plain result text when it knows no more, so an equal reason is
    // dropped to avoid printing it twice.
    if (!reason.empty() && reason != vkzip::ResultText(rc))
        std::fprintf(stderr, "vkzip: %s\n", reason.c_str());
    return 1;
}

// Positionals keep their command-line order: the archive first, then the destination for extract.
struct Args {
    vk::base::SecretText password;
    std::vector<std::string> positional;
};

// The environment is read first, so --password overrides it, and the last one given wins. For
// "test --password x a.zip", x becomes the password and a.zip the only positional. Unknown options
// also land among the positionals.
bool Parse(int argc, char** argv, Args& a) {
    if (const char* env = std::getenv("VKZIP_PASSWORD")) a.password = env;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--password") == 0) {
            if (++i >= argc) return false;
            a.password = argv[i];
        } else {
            a.positional.emplace_back(argv[i]);
        }
    }
    return true;
}

const char* EncryptionName(const vkzip::ZipEntry& e) {
    switch (e.encryption) {
        case vkzip::Encryption::ZipCrypto:
            return "zipcrypto";
        case vkzip::Encryption::Aes:
            return e.aesStrength == 1 ? "aes128" : e.aesStrength == 2 ? "aes192" : "aes256";
        default:
            return "-";
    }
}

int List(const Args& a) {
    if (a.positional.size() != 1) return Usage();
    vkzip::ZipReader r;
    int rc = r.Open(a.positional[0]);
    if (rc != vkzip::VKZ_OK) return Fail(rc, a.positional[0], r.Reason());
    std::printf("%12s %12s %-9s %-9s %-19s %s\n", "size", "compressed", "method", "crypt", "modified",
                "name");
    for (const auto& e : r.Entries()) {
        auto t = vkzip::format::FromDosDateTime({e.dosTime, e.dosDate});
        std::printf("%12llu %12llu %-9s %-9s %04d-%02d-%02d %02d:%02d:%02d %s\n",
                    static_cast<unsigned long long>(e.uncompressedSize),
                    static_cast<unsigned long long>(e.compressedSize),
                    vkzip::MethodShortName(e.method).c_str(), EncryptionName(e), t.year, t.month, t.day,
                    t.hour, t.minute, t.second, e.name.c_str());
    }
    return 0;
}

int Test(const Args& a) {
    if (a.positional.size() != 1) return Usage();
    vkzip::ZipReader r;
    int rc = r.Open(a.positional[0]);
    if (rc != vkzip::VKZ_OK) return Fail(rc, a.positional[0], r.Reason());
    for (std::size_t i = 0; i < r.Entries().size(); ++i) {
        // Folder entries are passed over; the first member that fails ends the test.
        if (r.Entries()[i].folder) continue;
        rc = r.Test(i, a.password);
        if (rc != vkzip::VKZ_OK) return Fail(rc, r.Entries()[i].name);
    }
    std::printf("%zu members OK\n", r.Entries().size());
    return 0;
}

int Extract(const Args& a) {
    if (a.positional.size() != 2) return Usage();
    const std::string& dest = a.positional[1];
    auto& files = vkzip::files::Files();
    if (files.Kind(dest) == vkzip::files::PathKind::Missing && files.MakeFolder(dest) != vkzip::VKZ_OK)
        return Fail(vkzip::VKZ_ERR_DESTINATION, dest);
    vkzip::ExtractOptions o;
    o.password = a.password;
    std::string reason;
    o.reason = &reason;
    vkzip::RoomReport room;
    vkzip::journal::RecoveryReport recovered;
    o.room = &room;
    o.recovered = &recovered;
    int rc = vkzip::ExtractArchive(a.positional[0], dest, o);
    if (recovered.found)
        std::fprintf(stderr, "vkzip: %s: an interrupted extraction was %s\n", dest.c_str(),
                     recovered.busy ? "found still running"
                     : rc == vkzip::VKZ_ERR_RECOVER
                         ? "found and could not be completed or undone yet; its journal was kept"
                     : recovered.damaged ? "found before it had changed anything; its journal was removed"
                     : recovered.unchanged
                         ? "found before it had changed anything; what it had made was removed"
                     : recovered.forward ? "completed"
                                         : "undone");
    if (rc == vkzip::VKZ_ERR_NO_ROOM)
        std::fprintf(stderr, "vkzip: %s: %llu bytes needed, %llu free\n", dest.c_str(),
                     static_cast<unsigned long long>(room.needed),
                     static_cast<unsigned long long>(room.free));
    if (rc != vkzip::VKZ_OK) return Fail(rc, a.positional[0], reason);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string cmd = argv[1];
    if (cmd == "create") return VkzipCreate(argc - 1, argv + 1);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    // Scanned before Parse, so help is answered even when other arguments are missing.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    Args a;
    if (!Parse(argc, argv, a)) return Usage();
    if (cmd == "list") return List(a);
    if (cmd == "test") return Test(a);
    if (cmd == "extract") return Extract(a);
    return Usage();
}
