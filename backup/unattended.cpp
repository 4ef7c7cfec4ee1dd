/*
 * Turns the parameters of a windowless run into values and its outcome into one log line. Result
 * texts come from the shared X-macro list. LogLine builds the line from left to right; free text
 * passes through Field, which flattens it and masks the password, and the finished line is masked
 * once more.
 */
#include "backup/unattended.h"

#include <cstdio>

#include "backup/health.h"
#include "base/text.h"
#include "zip/result.h"

namespace vk {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// One line, no quotes: the message line breaks ('|') become " / ", other control characters blanks.
std::string Flat(std::string_view text) {
    // Pieces are trimmed and empty ones dropped, so "\r\n" or "||" gives a single separator: `Disk
    // full.|| "X"` becomes `Disk full. / 'X'`. Bytes from 0x80 up pass unchanged.
    std::string out;
    std::string piece;
    auto flush = [&] {
        std::string_view p = Trimmed(piece);
        if (!p.empty()) {
            if (!out.empty()) out += " / ";
            out += p;
        }
        piece.clear();
    };
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '|' || c == '\r' || c == '\n') {
            flush();
        } else if (u < 0x20 || u == 0x7F) {
            piece += ' ';
        } else {
            piece += c == '"' ? '\'' : c;
        }
    }
    flush();
    return out;
}

constexpr std::size_t kShortestMasked = 4;

// Secrets under 4 bytes, the empty one included, leave the line as it is. The search resumes 5
// characters on, past the new mask; otherwise "****" would match its own mask for ever.
std::string Masked(std::string line, std::string_view secret) {
    if (secret.size() < kShortestMasked) return line;
    for (std::size_t at = line.find(secret); at != std::string::npos; at = line.find(secret, at + 5))
        line.replace(at, secret.size(), "*****");
    return line;
}

// A field of the line: the password masked before and after the field is made flat.
std::string Field(std::string_view text, std::string_view secret) {
    // Flat changes the password too: `ab"cd` turns into `ab'cd`, which the raw secret no longer
    // matches, hence the second pass with the flattened form.
    return Masked(Flat(Masked(std::string(text), secret)), Flat(secret));
}

std::string MomentText(const LocalMoment& m) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day, m.hour, m.minute,
                  m.second);
    return buf;
}

std::string Tenths(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", seconds < 0 ? 0.0 : seconds);
    return buf;
}

}  // namespace

const char* RunResultText(int result) {
    switch (result) {
#define VK_RUN_RESULT_TEXT(name, code, text, meaning) \
    case code:                                        \
        return text;
        VK_RUN_RESULT_LIST(VK_RUN_RESULT_TEXT)
#undef VK_RUN_RESULT_TEXT
        default:
            return "Unknown result";
    }
}

RunResult WriteFailureResult(int zipResult) {
    // Call only after a failure: a success code would also come out as RUN_WRITE_FAILED.
    return zipResult == vkzip::VKZ_ERR_VERIFY ? RUN_VERIFY_FAILED : RUN_WRITE_FAILED;
}

std::optional<bool> ParseBackupKind(std::string_view value) {
    const std::string_view v = Trimmed(value);
    if (base::EqualsNoCase(v, "Data")) return false;
    if (base::EqualsNoCase(v, "Program")) return true;
    return std::nullopt;
}

std::optional<int> ParseRetryMinutes(std::string_view value) {
    const std::string_view v = Trimmed(value);
    if (v.empty()) return 0;
    // Four digits give at most 9999, so the sum below cannot overflow before the range test.
    if (v.size() > 4) return std::nullopt;
    int minutes = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        minutes = minutes * 10 + (c - '0');
    }
    if (minutes > kRetryMinutesMax) return std::nullopt;
    return minutes;
}

std::string LogLine(const RunRecord& r, std::string_view secret) {
    std::string line = MomentText(r.start);
    line += " - ";
    line += MomentText(r.end);
    line += " Backup=";
    // Masking comes before blanks turn into underscores and before the cut at 40; either step
    // first could leave a password, or part of one, unrecognised.
    std::string kind = Field(r.kind, secret);
    for (char& c : kind)
        if (c == ' ') c = '_';
    line += kind.size() > 40 ? kind.substr(0, 40) + "..." : kind;
    line += " exit=";
    line += std::to_string(r.result);
    const bool written = RunBackedUp(r.result);
    if (written) {
        line += " archive=\"";
        line += Field(r.archive, secret);
        line += "\" members=";
        line += std::to_string(r.members);
        line += " bytes=";
        line += std::to_string(r.bytes);
    }
    line += " seconds=";
    line += Tenths(r.seconds);
    line += " waited=";
    line += Tenths(r.waited);
    line += " result=\"";
    line += RunResultText(r.result);
    const std::string text = Field(r.text, secret);
    if (!text.empty()) {
        line += written ? " (" : ": ";
        line += text;
        if (written) line += ")";
    }
    line += "\"";
    // Catches a password formed only where fields meet. Fixed parts are hit too: the password
    // "2026" would star that year in the dates.
    return Masked(Masked(std::move(line), secret), Flat(secret));
}

}  // namespace vk
