// Include specifications: which files go into an archive.
#include <algorithm>
#include <cctype>
#include <set>

#include "zip/files.h"
#include "zip/result.h"
#include "zip/writer.h"

namespace vkzip {

namespace {

// The cast matters: std::tolower is undefined for a negative int, which a UTF-8 byte of 0x80 or
// more becomes where char is signed.
char Fold(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Case-blind match with one step of memory: `star` is the last '*' met and `mark` the name
// position up to which it has swallowed. On a mismatch that '*' takes one character more and
// matching resumes behind it. "a*b" on "acb": 'b' fails against 'c', mark goes from 1 to 2, then
// 'b' matches and both ends are reached.
bool Match(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    // The name is used up here, so a pattern with anything but '*' left over has not matched.
    return pi == p.size();
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// `folder` is what stands before the last separator, without it. Empty means the current folder
// and passes, as do "." components; wildcards are allowed only in the file part.
bool UnsafeFolderPart(std::string_view folder) {
    if (folder.empty()) return false;
    if (IsSeparator(folder[0])) return true;                  // absolute or UNC
    if (folder.size() >= 2 && folder[1] == ':') return true;  // drive
    if (folder.find_first_of("*?") != std::string_view::npos) return true;
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t end = start;
        while (end < folder.size() && !IsSeparator(folder[end])) ++end;
        std::string_view part = folder.substr(start, end - start);
        if (part == "..") return true;
        if (part.empty() && end < folder.size()) return true;  // "a\\b": an empty component
        start = end + 1;
    }
    return false;
}

}  // namespace

// A final ".*" also accepts names without a dot, as in DOS: "*.*" fails on "README" at first, then
// the pattern is cut to "*" and matches.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (Match(pattern, name)) return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return Match(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

// Splits on blanks and tabs; a quote at the start of an item lets it contain blanks. One bad item
// fails the whole call, and `patterns` may then hold the items before it, so it is usable only
// after VKZ_OK.
int ParseInclude(std::string_view spec, std::vector<std::string>& patterns) {
    patterns.clear();
    std::size_t i = 0;
    while (i < spec.size()) {
        while (i < spec.size() && (spec[i] == ' ' || spec[i] == '\t')) ++i;
        if (i >= spec.size()) break;
        std::string p;
        if (spec[i] == '"') {
            std::size_t close = spec.find('"', i + 1);
            if (close == std::string_view::npos) return VKZ_ERR_ARGUMENT;
            p = std::string(spec.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            std::size_t end = i;
            while (end < spec.size() && spec[end] != ' ' && spec[end] != '\t') ++end;
            p = std::string(spec.substr(i, end - i));
            i = end;
        }
        if (p.empty()) return VKZ_ERR_ARGUMENT;
        // Compared as unsigned, so that UTF-8 bytes above 0x7F are not taken for control
        // characters.
        for (char c : p)
            if (static_cast<unsigned char>(c) < 0x20) return VKZ_ERR_ARGUMENT;
        std::size_t slash = p.find_last_of("/\\");
        // `folder` and `file` are views into `p`, so `p` may be moved away only after the last
        // check.
        std::string_view folder =
            slash == std::string::npos ? std::string_view{} : std::string_view(p).substr(0, slash);
        std::string_view file =
            slash == std::string::npos ? std::string_view(p) : std::string_view(p).substr(slash + 1);
        // The tests on `p` itself catch what the folder part cannot show: "C:x" has no separator
        // and "/x" has an empty folder part.
        if ((p.size() >= 2 && p[1] == ':') || IsSeparator(p[0]) || UnsafeFolderPart(folder) || file == "..")
            return VKZ_ERR_UNSAFE_NAME;
        // "docs/" ends up here: a folder alone names no files.
        if (file.empty() || file == ".") return VKZ_ERR_ARGUMENT;
        patterns.push_back(std::move(p));
    }
    return patterns.empty() ? VKZ_ERR_ARGUMENT : VKZ_OK;
}

int ExpandInclude(const std::vector<std::string>& patterns, const std::string& base,
                  std::vector<SourceFile>& files) {
    files.clear();
    std::set<std::string> seen;  // a file that several patterns name goes in once
    for (const auto& p : patterns) {
        std::size_t slash = p.find_last_of("/\\");
        std::string folder = slash == std::string::npos ? std::string{} : p.substr(0, slash);
        std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
        // The folder part as stored: '/' separators, "." components left out.
        std::string memberFolder;
        for (std::size_t start = 0; start <= folder.size();) {
            std::size_t end = folder.find_first_of("/\\", start);
            if (end == std::string::npos) end = folder.size();
            std::string part = folder.substr(start, end - start);
            if (!part.empty() && part != ".") memberFolder += (memberFolder.empty() ? "" : "/") + part;
            start = end + 1;
        }
        // `base` goes into the path on disk only; the stored member name stays relative to it.
        std::string diskFolder = base;
        if (!memberFolder.empty()) diskFolder = base.empty() ? memberFolder : base + "/" + memberFolder;
        std::vector<std::string> names;
        if (!files::Files().ListFiles(diskFolder, names)) continue;  // a missing folder just matches nothing
        // Listing order depends on the file system; sorting makes the member order repeatable
        // within each pattern, while the patterns keep their own order.
        std::sort(names.begin(), names.end());
        for (const auto& n : names) {
            if (!WildcardMatch(file, n)) continue;
            std::string member = memberFolder.empty() ? n : memberFolder + "/" + n;
            // Keyed by the normalised member name, so "a/x" and "./a/x" count as the same file and
            // the first pattern decides its place.
            if (!seen.insert(member).second) continue;
            std::string path = diskFolder.empty() ? n : diskFolder + "/" + n;
            files.push_back({std::move(path), std::move(member)});
        }
    }
    return files.empty() ? VKZ_ERR_NO_FILES : VKZ_OK;
}

}  // namespace vkzip
