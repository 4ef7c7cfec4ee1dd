/*
 * Gathers extraction settings in one process-wide record, then extracts, tests or previews from
 * them. A setter that refuses its argument leaves the earlier value standing. A run copies the
 * record under the mutex, works from that copy unlocked, and locks again to store its outcome, so
 * settings changed meanwhile count for the next run. Archive, patterns and destination must be set
 * before a run, in whatever order.
 */
#include "zip/lsuz.h"

#include <algorithm>
#include <mutex>

#include "base/secret.h"
#include "zip/extract.h"
#include "zip/files.h"

namespace {

struct LsuzSettings {
    std::string archive;
    std::vector<std::string> patterns;
    std::string destination;
    vk::base::SecretText password;
    vkzip::ExtractProgress progress;
};

std::mutex g_mutex;
LsuzSettings g_settings;
std::string g_lastReason;  // why the last LSUZ_EXECUTE failed
bool g_lastReplacedAny = false;

std::string Trim(const char* s) {
    std::string t = s ? s : "";
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
    std::size_t b = t.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : t.substr(b);
}

// Folds ASCII letters alone: the bytes of a multi-byte UTF-8 letter compare exactly. A backslash
// counts as '/', so "DATA\*.tps" finds "data/a.tps".
char Fold(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

// A later '*' replaces the saved one, since it can absorb whatever the earlier one would have. '?'
// takes one byte, and '*' also runs across '/'.
bool Match(const char* p, const char* s) {
    // Iterative wildcard match with one backtracking point.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p == '?' || (*p && Fold(*p) == Fold(*s))) {
            ++p;
            ++s;
        } else if (star) {
            // The last star takes one more byte and the rest of the pattern is tried again. For
            // "*.tps" on "a.b.tps" it grows to "a", "a." and then "a.b", where ".tps" fits.
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}

// "*.*" is compared as text first: through Match it would need a dot and leave out a member named
// README.
bool Selected(const std::vector<std::string>& patterns, const std::string& name) {
    for (const auto& p : patterns)
        if (p == "*.*" || p == "*" || Match(p.c_str(), name.c_str())) return true;
    return false;
}

vkzip::ExtractOptions Options(const LsuzSettings& s, int paths) {
    vkzip::ExtractOptions o;
    o.password = s.password;
    o.mapDataFolder = paths == 2;
    auto patterns = s.patterns;
    // The lambda owns its copy of the patterns, so it does not depend on the lifetime of `s`.
    o.select = [patterns](const vkzip::ZipEntry& e) { return Selected(patterns, e.name); };
    o.progress = s.progress;
    return o;
}

}  // namespace

int LSUZ_ZIPNAME(const char* path) {
    std::string p = Trim(path);
    if (p.empty() || vkzip::files::Files().Kind(p) != vkzip::files::PathKind::File) return 0;
    std::lock_guard lock(g_mutex);
    g_settings.archive = p;
    return 1;
}

int LSUZ_INCLUDE(const char* spec) {
    std::string s = Trim(spec);
    std::vector<std::string> patterns;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t end = s.find(' ', pos);
        if (end == std::string::npos) end = s.size();
        // Two spaces in a row give an empty piece, which is skipped: in "a  b" the second round
        // has pos 2 and end 2.
        if (end > pos) patterns.push_back(s.substr(pos, end - pos));
        pos = end + 1;
    }
    if (patterns.empty()) return 0;
    std::lock_guard lock(g_mutex);
    g_settings.patterns = std::move(patterns);
    return 1;
}

int LSUZ_EXTRACTTO(const char* folder) {
    std::string f = Trim(folder);
    if (f.empty() || vkzip::files::Files().Kind(f) != vkzip::files::PathKind::Folder) return 0;
    std::lock_guard lock(g_mutex);
    g_settings.destination = f;
    return 1;
}

int LSUZ_PASSWORD(const char* password) {
    std::lock_guard lock(g_mutex);
    g_settings.password = password;  // the old one wipes itself
    return 1;
}

int LSUZ_EXECUTE(int action, int paths) {
    LsuzSettings s;
    {
        std::lock_guard lock(g_mutex);
        // The lock ends with this block because the mutex is not recursive: a progress callback
        // that changed a setting during the run would otherwise block on it.
        s = g_settings;
    }
    if (action < 1 || action > 3 || paths < 1 || paths > 2) return vkzip::VKZ_ERR_ARGUMENT;
    if (s.archive.empty() || s.patterns.empty() || s.destination.empty()) return vkzip::VKZ_ERR_ARGUMENT;
    vkzip::ExtractOptions o = Options(s, paths);
    o.testOnly = action == 1;
    o.replaceExisting = action == 3;
    std::string reason;
    o.reason = &reason;
    bool replacedAny = false;
    o.replacedAny = &replacedAny;
    int rc = vkzip::ExtractArchive(s.archive, s.destination, o);
    std::lock_guard lock(g_mutex);
    g_lastReason = rc < 0 ? reason : std::string();
    g_lastReplacedAny = replacedAny;
    return rc;
}

void LSUZ_RESET() {
    std::lock_guard lock(g_mutex);
    // The progress callback goes too. A run already under way keeps its own copy and still stores
    // its outcome afterwards.
    g_settings = LsuzSettings{};
    g_lastReason.clear();
    g_lastReplacedAny = false;
}

namespace vkzip {

void LsuzProgress(ExtractProgress progress) {
    std::lock_guard lock(g_mutex);
    g_settings.progress = std::move(progress);
}

// Selects members through the same Options as LSUZ_EXECUTE and overwrites the same reason text,
// but leaves the replaced-any flag as the last run set it.
int LsuzTargetsToReplace(int paths, std::vector<std::string>& targets, std::uint64_t* bytes) {
    LsuzSettings s;
    {
        std::lock_guard lock(g_mutex);
        s = g_settings;
    }
    if (paths < 1 || paths > 2 || s.archive.empty() || s.patterns.empty() || s.destination.empty())
        return VKZ_ERR_ARGUMENT;
    vkzip::ExtractOptions o = Options(s, paths);
    std::string reason;
    o.reason = &reason;
    int rc = ListTargetsToReplace(s.archive, s.destination, o, targets, bytes);
    std::lock_guard lock(g_mutex);
    g_lastReason = rc < 0 ? reason : std::string();
    return rc;
}

std::string LsuzLastReason() {
    std::lock_guard lock(g_mutex);
    return g_lastReason;
}

bool LsuzLastReplacedAny() {
    std::lock_guard lock(g_mutex);
    return g_lastReplacedAny;
}

}  // namespace vkzip
