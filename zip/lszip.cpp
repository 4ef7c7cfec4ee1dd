/*
 * Collects the settings for writing a zip in one shared State, then expands the include patterns
 * into files and hands them to the writer. The settings outlive a run, so a second LSZIP_EXECUTE
 * uses them again until LSZIP_RESET. Nothing here takes a lock, so the calls must not overlap
 * across threads.
 */
#include "zip/lszip.h"

#include <cstring>

#include "base/text.h"
#include "zip/lszip_state.h"
#include "zip/result.h"
#include "zip/writer.h"

namespace vkzip::lszip {

// Built on first use, so it is ready even for a call made during static initialization.
State& TheState() {
    static State state;
    return state;
}

void Clear(State& s) {
    s = State{};  // the password wipes itself
}

}  // namespace vkzip::lszip

using vkzip::lszip::State;
using vkzip::lszip::TheState;

namespace {

std::string Trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
    return s.substr(b);
}

constexpr int kOptionEncrypt = 16;
constexpr int kOptionVerify = 128;
constexpr int kRecurseNone = 2;
constexpr std::size_t kMaxPassword = 1024;

}  // namespace

int LSZIP_INCLUDE(const char* spec) {
    if (!spec) return 0;
    std::vector<std::string> patterns;
    // Parsed into a local list first, so a refused specification leaves the earlier patterns in
    // place.
    if (vkzip::ParseInclude(spec, patterns) != vkzip::VKZ_OK) return 0;
    TheState().patterns = std::move(patterns);
    return 1;
}

int LSZIP_PASSWORD(const char* password) {
    // The limit counts bytes, not characters, and blanks are kept as part of the password. Passing
    // an empty text does not clear an earlier password; LSZIP_RESET does.
    if (!password || !*password || std::strlen(password) > kMaxPassword) return 0;
    // UTF-8 text: the writer makes the key's bytes of it as the encryption needs (zip/password_forms.h).
    TheState().password = password;
    return 1;
}

int LSZIP_ENCRYPTION(const char* method) {
    if (!method) return 0;
    std::string m = Trimmed(method);
    if (vk::base::EqualsNoCase(m, "AES256")) {
        TheState().protection = vkzip::Protection::Aes256;
        return 1;
    }
    if (vk::base::EqualsNoCase(m, "ZipCrypto")) {
        TheState().protection = vkzip::Protection::ZipCrypto;
        return 1;
    }
    return 0;
}

int LSZIP_THREADS(int count) {
    if (count < 0 || count > 64) return 0;
    TheState().threads = static_cast<unsigned>(count);
    return 1;
}

int LSZIP_EXECUTE(const char* zipPath, int recurse, int level, int options) {
    State& s = TheState();
    // Bits other than the two known options are refused: 144 (16 + 128) passes, 145 does not.
    // Without patterns there is nothing to expand.
    if (!zipPath || !*zipPath || recurse != kRecurseNone || level < 0 || level > 9 ||
        (options & ~(kOptionEncrypt | kOptionVerify)) != 0 || s.patterns.empty())
        return vkzip::VKZ_ERR_ARGUMENT;
    bool encrypt = (options & kOptionEncrypt) != 0;
    // A password without the option (or the reverse) is a caller's mistake: never write an
    // unprotected archive the caller meant to protect.
    if (encrypt != !s.password.empty()) return vkzip::VKZ_ERR_ARGUMENT;

    std::vector<vkzip::SourceFile> files;
    int r = vkzip::ExpandInclude(s.patterns, "", files);
    if (r != vkzip::VKZ_OK) return r;

    vkzip::WriteOptions o;
    o.level = level;
    o.protection = encrypt ? s.protection : vkzip::Protection::None;
    o.password = s.password;
    o.verify = (options & kOptionVerify) != 0;
    o.threads = s.threads;
    std::string lastMember;
    // Capturing by reference holds because WriteArchive is called while both locals are in scope.
    // The name is copied into lastMember for the next comparison: calls for "a", "a", "b" give
    // newMember true, false, true.
    o.progress = [&s, &lastMember](int percent, std::string_view member) {
        bool newMember = member != lastMember;
        if (newMember) lastMember = member;
        vkzip::lszip::Notify(s, percent, member, newMember);
    };
    r = vkzip::WriteArchive(zipPath, files, o);
    return r;
}

int LSZIP_RESET() {
    vkzip::lszip::Clear(TheState());
    return 1;
}
