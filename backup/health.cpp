/*
 * Turns the backup log and the recorded moments of the last good backup and copy into a verdict:
 * whether to warn, and in which words. ReadLogTail fetches the end of the log, ParseLog makes run
 * records of its lines, and MomentFromSettings reads stored dates. JudgeHealth works only on the
 * inputs it is handed, the current time among them, and does no reading itself. It relies on the
 * runs being in log order, oldest first, because it searches backward for the last one that
 * worked.
 */
#include "backup/health.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "runtime/datetime.h"
#include "zip/files.h"
#include "zip/result.h"

namespace vk {

namespace {

// 1440. Minutes() and the age limits in JudgeHealth must use the same figure.
constexpr std::int64_t kMinutesPerDay = 24 * 60;

// Reads exactly `n` decimal digits from position `at`; signs and blanks are refused, so the result
// is never negative. After a false return `value` may hold part of the number and must not be
// used.
bool Digits(std::string_view text, std::size_t at, std::size_t n, int& value) {
    if (at + n > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The upper limit of the day is left to the calendar: the date is turned into a day number and
// back, and a day that the month lacks, such as 31/02, does not come back as itself. Hours,
// minutes and seconds are tested only upward, since Digits yields no negative values.
bool Valid(const LocalMoment& m) {
    if (m.month < 1 || m.month > 12 || m.day < 1 || m.hour > 23 || m.minute > 59 || m.second > 59)
        return false;
    int y = 0, mo = 0, d = 0;
    YmdFromDate(DateFromYmd(m.year, m.month, m.day), y, mo, d);
    return y == m.year && mo == m.month && d == m.day;
}

// "yyyy-mm-dd hh:mm:ss" at the start of `text`.
std::optional<LocalMoment> LogMoment(std::string_view text) {
    LocalMoment m;
    // The length is tested first, as the fixed positions after it are read without a further
    // check. Text beyond the 19 characters is allowed.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    if (!Digits(text, 0, 4, m.year) || !Digits(text, 5, 2, m.month) || !Digits(text, 8, 2, m.day) ||
        !Digits(text, 11, 2, m.hour) || !Digits(text, 14, 2, m.minute) || !Digits(text, 17, 2, m.second))
        return std::nullopt;
    if (!Valid(m)) return std::nullopt;
    return m;
}

// The whole text must be the number: "12" passes, while "12x", " 12" and an empty value are
// refused, as is a number too large for the type.
template <typename T>
bool Number(std::string_view text, T& value) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// Whole minutes on one running scale, so that two moments can be subtracted across midnight or a
// month's end. Seconds are dropped.
std::int64_t Minutes(const LocalMoment& m) {
    return static_cast<std::int64_t>(DateFromYmd(m.year, m.month, m.day)) * kMinutesPerDay + m.hour * 60 +
           m.minute;
}

// Counts calendar days, not spans of 24 hours: from 23:00 to 01:00 the next morning is 1 day here
// but 120 in Minutes().
std::int64_t Days(const LocalMoment& m) {
    return DateFromYmd(m.year, m.month, m.day);
}

std::string TwoDigit(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string DayMonth(const LocalMoment& m) {
    return TwoDigit(m.day) + "/" + TwoDigit(m.month);
}
std::string HourMinute(const LocalMoment& m) {
    return TwoDigit(m.hour) + ":" + TwoDigit(m.minute);
}

// What a failed scheduled run's code means to the person at the desk: why it did not back up (for the
// message and, shorter, for the main window's line) and what to do.
struct Failure {
    // The run's exit code, by which FailureOf finds the row.
    int result;
    // Null, like `shortWhy`, for a code without a row; Why() then falls back on RunResultText.
    // `advice` is set in either case.
    const char* why;
    const char* shortWhy;
    const char* advice;
};

// The reasons follow a colon in the message, so they have no full stop and no capital that a
// sentence would need; the advice texts are sentences of their own. A code with no row here is
// still reported, with general words.
constexpr Failure kFailures[] = {
    {RUN_BAD_PARAMETER, "a parameter of the scheduled task is not valid", "a parameter is not valid",
     "Correct the scheduled task's parameters."},
    {RUN_ACCESS_DENIED, "DIARY could not be opened: access is denied", "access denied",
     "Ask whoever looks after this PC to let the task's user change the data files."},
    {RUN_FILES_IN_USE, "DIARY was open on another workstation", "files in use",
     "Close Wayledger on every workstation at the end of the day."},
    {RUN_DATA_MISSING, "the data files were not found", "data files missing",
     "Set the scheduled task's \"Start in\" folder to the Wayledger folder."},
    {RUN_STAGING_FAILED, "some files could not be copied for the backup", "files could not be staged",
     "Close the programs that hold the files named in the log."},
    {RUN_LOCK_TIMEOUT, "another backup run was under way", "another backup was under way",
     "Do not back up from the window at the time of the scheduled backup."},
    {RUN_WRITE_FAILED, "the archive could not be written", "archive not written",
     "Check that the backup folder can be reached and has room."},
    {RUN_VERIFY_FAILED, "the archive did not read back correctly", "archive did not verify",
     "Check the backup drive: it may be failing."},
    {RUN_RESTORE_UNFINISHED, "an interrupted restore had not been put right", "restore unfinished",
     "Start VaultKit to put the interrupted restore right."},
};

Failure FailureOf(int result) {
    for (const Failure& f : kFailures)
        if (f.result == result) return f;
    return {result, nullptr, nullptr, "See the log for the details."};
}

std::string Why(const Failure& f, int result, bool shortForm) {
    // The table's wording comes first. The general text is adapted by making its first letter
    // small, as it is put after a colon too.
    if (const char* why = shortForm ? f.shortWhy : f.why) return why;
    std::string text = RunResultText(result);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// "28/12, 29/12 at 18:00" when every run started at one time of day, else "28/12 18:00, 29/12 18:05".
std::string Moments(const std::vector<const RunRecord*>& runs) {
    // `runs` must not be empty: its first entry is read for the common time. JudgeHealth calls
    // this only with at least one run.
    bool oneTime = true;
    for (const RunRecord* r : runs)
        oneTime = oneTime && HourMinute(r->start) == HourMinute(runs.front()->start);
    std::string text, previous;
    for (const RunRecord* r : runs) {
        std::string one = DayMonth(r->start);
        if (!oneTime) {
            one += ' ';
            one += HourMinute(r->start);
        }
        // Compares with the entry just before only, which is enough for runs in log order. When
        // all share one time, `one` is the day alone, so two starts at 18:00 on 28/12 give "28/12
        // at 18:00".
        if (one == previous) continue;  // runs repeated within one minute are named once
        if (!text.empty()) text += ", ";
        text += one;
        previous = std::move(one);
    }
    if (oneTime) {
        text += " at ";
        text += HourMinute(runs.front()->start);
    }
    return text;
}

std::string AgeText(std::int64_t days) {
    // A moment later than today, possible after the clock was set back, also reads "today".
    if (days <= 0) return "today";
    if (days == 1) return "1 day ago";
    return std::to_string(days) + " days ago";
}

}  // namespace

// A line holds the start in 19 characters, " - ", the end in 19 more, and then pairs of key=value,
// with quotes around values that contain blanks. Lines without valid moments, a "Backup" key or a
// numeric "exit" give nullopt, so other text in the log is passed over.
std::optional<RunRecord> ParseLogLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    RunRecord r;
    const auto start = LogMoment(line);
    if (!start || line.size() < 22 || line.substr(19, 3) != " - ") return std::nullopt;
    const auto end = LogMoment(line.substr(22));
    if (!end) return std::nullopt;
    r.start = *start;
    r.end = *end;
    // 19 + 3 + 19 = 41. The position exists, because the second LogMoment has already demanded 19
    // characters from 22 on.
    std::string_view rest = line.substr(41);
    bool sawKind = false, sawExit = false;
    while (!rest.empty()) {
        if (rest.front() == ' ') {
            rest.remove_prefix(1);
            continue;
        }
        const std::size_t eq = rest.find('=');
        // Leftover text without an equals sign is ignored; what was read before it still counts.
        if (eq == std::string_view::npos) break;
        const std::string_view key = rest.substr(0, eq);
        rest.remove_prefix(eq + 1);
        std::string_view value;
        if (!rest.empty() && rest.front() == '"') {
            const std::size_t close = rest.find('"', 1);
            // Without its closing quote the value can't be relied on, so the whole line is given
            // up.
            if (close == std::string_view::npos) return std::nullopt;  // cut short
            value = rest.substr(1, close - 1);
            rest.remove_prefix(close + 1);
        } else {
            // Without a further blank `substr` takes everything to the end of the line, and `rest`
            // becomes empty, which ends the loop.
            const std::size_t blank = rest.find(' ');
            value = rest.substr(0, blank);
            rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
        }
        if (key == "Backup") {
            r.kind = std::string(value);
            sawKind = true;
        } else if (key == "exit") {
            // An exit code that is not a number leaves this false, and the line is refused at the
            // end. Bad figures for members or bytes don't reject a line.
            sawExit = Number(value, r.result);
        } else if (key == "archive") {
            r.archive = std::string(value);
        } else if (key == "members") {
            (void)Number(value, r.members);
        } else if (key == "bytes") {
            (void)Number(value, r.bytes);
        } else if (key == "result") {
            r.text = std::string(value);
        }
        // seconds, waited and keys of later versions are not needed here.
    }
    if (!sawKind || !sawExit) return std::nullopt;
    return r;
}

// Lines that are not run records are dropped without notice, and the others keep their order. A
// last line without a line break is read as well.
std::vector<RunRecord> ParseLog(std::string_view text) {
    std::vector<RunRecord> runs;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (auto r = ParseLogLine(text.substr(0, nl))) runs.push_back(std::move(*r));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
    return runs;
}

// Use `text` only when LogRead::Read comes back. The log is opened with sharing for everyone, so
// that another program may have it open at the same time.
LogRead ReadLogTail(const std::string& path, std::string& text) {
    namespace files = vkzip::files;
    text.clear();
    const files::PathKind kind = files::Files().Kind(path);
    if (kind == files::PathKind::Missing) return LogRead::Missing;
    if (kind != files::PathKind::File) return LogRead::Unreadable;
    int result = 0;
    const auto in = files::Files().OpenRead(path, files::Share::Everyone, result);
    files::FileInfo info;
    if (!in || in->Info(info) != vkzip::VKZ_OK) return LogRead::Unreadable;
    // The comparison keeps the unsigned subtraction from wrapping on a short log. With a limit of
    // 100 bytes, a log of 250 is read from byte 150 and one of 80 from byte 0.
    const std::uint64_t from = info.size > kLogTailBytes ? info.size - kLogTailBytes : 0;
    text.resize(static_cast<std::size_t>(info.size - from));
    std::size_t got = 0;
    if (in->ReadAt(from, text.data(), text.size(), got) != vkzip::VKZ_OK) return LogRead::Unreadable;
    text.resize(got);
    if (from > 0) {
        // The first line is a piece of one: it starts after the first line break.
        const std::size_t nl = text.find('\n');
        // If the tail holds no line break at all, nothing in it is a whole line and the text ends
        // up empty.
        text.erase(0, nl == std::string::npos ? text.size() : nl + 1);
    }
    return LogRead::Read;
}

// Besides plain success this takes in the codes of runs whose set exists although something after
// the writing fell short. Such a run ends a series of failures in JudgeHealth; a missing second
// copy is judged there by its own age.
bool RunBackedUp(int result) {
    return result == RUN_OK || result == RUN_NOT_PRUNED || result == RUN_SHARP_CHANGE ||
           result == RUN_NOT_COPIED;
}

std::optional<LocalMoment> MomentFromSettings(std::string_view date, std::string_view time) {
    while (!date.empty() && date.back() == ' ') date.remove_suffix(1);
    while (!time.empty() && time.back() == ' ') time.remove_suffix(1);
    // Expects "dd/mm/yyyy" and "hh:mm" once trailing blanks are gone. Blank or malformed settings
    // and years before 1800 give nullopt, which JudgeHealth takes as "nothing recorded".
    LocalMoment m;
    if (date.size() != 10 || date[2] != '/' || date[5] != '/' || time.size() != 5 || time[2] != ':')
        return std::nullopt;
    if (!Digits(date, 0, 2, m.day) || !Digits(date, 3, 2, m.month) || !Digits(date, 6, 4, m.year) ||
        !Digits(time, 0, 2, m.hour) || !Digits(time, 3, 2, m.minute) || m.year < 1800 || !Valid(m))
        return std::nullopt;
    return m;
}

// Collects what is wrong in `text` and what to do in `advice`, in parallel, and joins them at the
// end only if there is cause to warn. Sentences added later begin with a blank, as `text` is never
// empty after the first step.
HealthVerdict JudgeHealth(const HealthInputs& in) {
    HealthVerdict v;
    std::string text;
    std::string advice;
    // The limit itself is not yet too old: with remindDays at 3, a backup made 4320 minutes ago
    // passes and one of 4321 does not. No recorded backup counts as old at once, and a remindDays
    // of 0 switches the age test off.
    const bool old = in.remindDays > 0 && (!in.lastVerified || Minutes(in.now) - Minutes(*in.lastVerified) >
                                                                   in.remindDays * kMinutesPerDay);
    if (in.lastVerified) {
        const LocalMoment& m = *in.lastVerified;
        text = "The last backup that worked was made " + AgeText(Days(in.now) - Days(m)) + " (" +
               TwoDigit(m.day) + "/" + TwoDigit(m.month) + "/" + std::to_string(m.year) + " @ " +
               HourMinute(m) + ").";
    } else {
        text = "No backup that worked is recorded.";
    }

    // The scheduled runs that did not back up since the last one that did, grouped by their reason.
    std::size_t first = in.runs.size();
    while (first > 0 && !RunBackedUp(in.runs[first - 1].result)) --first;
    // Points into `in.runs`, which stays unchanged for the length of this call.
    std::vector<const RunRecord*> failed;
    for (std::size_t i = first; i < in.runs.size(); ++i) failed.push_back(&in.runs[i]);
    if (!failed.empty()) {
        const RunRecord& last = *failed.back();
        // The short line names the latest failure only, whereas the message covers them all.
        v.scheduledNote = "the scheduled backup of " + DayMonth(last.start) +
                          " did not run: " + Why(FailureOf(last.result), last.result, true);
        // "Since then" refers to the backup named in the first sentence, so it is used only if
        // every failed run started in or after that minute. Otherwise the wording is "The last 3
        // scheduled backups".
        bool sinceThen = in.lastVerified.has_value();
        for (const RunRecord* r : failed)
            sinceThen = sinceThen && Minutes(r->start) >= Minutes(*in.lastVerified);
        text += " ";
        if (failed.size() == 1) {
            text += "The scheduled backup of " + Moments(failed) + " did not back up: ";
        } else {
            text += sinceThen ? "The " + std::to_string(failed.size()) + " scheduled backups since then"
                              : "The last " + std::to_string(failed.size()) + " scheduled backups";
            text += " did not back up: ";
        }
        // Reasons in the order they first came, each with its runs and its advice once.
        std::vector<int> reasons;
        for (const RunRecord* r : failed) {
            bool seen = false;
            for (int x : reasons) seen = seen || x == r->result;
            if (!seen) reasons.push_back(r->result);
        }
        // Three failures for two reasons read "DIARY was open on another workstation (28/12, 29/12
        // at 18:00); another backup run was under way (30/12 at 18:00)". A single failed run has
        // had its moment named already, so the brackets are left out.
        for (std::size_t k = 0; k < reasons.size(); ++k) {
            std::vector<const RunRecord*> these;
            for (const RunRecord* r : failed)
                if (r->result == reasons[k]) these.push_back(r);
            const Failure f = FailureOf(reasons[k]);
            if (k > 0) text += "; ";
            text += Why(f, reasons[k], false);
            if (failed.size() > 1) text += " (" + Moments(these) + ")";
            // Codes without a table row share one general advice, so the reasons may differ while
            // the advice is the same; it is added once.
            if (advice.find(f.advice) == std::string::npos) {
                if (!advice.empty()) advice += ' ';
                advice += f.advice;
            }
        }
        text += ".";
    }
    // The second copy: with a copy folder set, its last verified copy is within remindDays too.
    const bool copyOld =
        in.copyFolderSet && in.remindDays > 0 &&
        (!in.lastCopied || Minutes(in.now) - Minutes(*in.lastCopied) > in.remindDays * kMinutesPerDay);
    // Judged apart from the backup itself: the sets may be recent while the drive for the copies
    // has been away for weeks.
    if (copyOld) {
        if (in.lastCopied) {
            const LocalMoment& m = *in.lastCopied;
            text += " The last verified copy into the copy folder was made " +
                    AgeText(Days(in.now) - Days(m)) + " (" + TwoDigit(m.day) + "/" + TwoDigit(m.month) + "/" +
                    std::to_string(m.year) + " @ " + HourMinute(m) + ").";
        } else {
            text += " No verified copy into the copy folder is recorded.";
        }
        const std::string copyAdvice =
            "Connect the drive of the copy folder (or check the share): the copy is made at the next backup.";
        advice += (advice.empty() ? "" : " ") + copyAdvice;
    }
    // Sets whose last check found them damaged: they cannot be restored. The copy folder keeps its
    // own record of checks, so a copy that rotted on its drive is named apart from the sets.
    if (!in.failedChecks.empty()) {
        // One damaged set is named; of several, the number and the first name are given, as in "3
        // backup sets (name, ...)", which keeps the message short.
        const std::size_t n = in.failedChecks.size();
        text += " The last check of " +
                (n == 1 ? in.failedChecks[0]
                        : std::to_string(n) + " backup sets (" + in.failedChecks[0] + ", ...)") +
                (n == 1 ? " found it damaged: it cannot be restored."
                        : " found them damaged: they cannot be restored.");
    }
    if (!in.failedCopies.empty()) {
        const std::size_t n = in.failedCopies.size();
        text += " The last check of " +
                (n == 1 ? "the copy of " + in.failedCopies[0]
                        : std::to_string(n) + " copies (" + in.failedCopies[0] + ", ...)") +
                " in the copy folder found " + (n == 1 ? "it" : "them") + " damaged.";
    }
    // One advice serves both lists, so it is added once even when sets and copies are damaged.
    if (!in.failedChecks.empty() || !in.failedCopies.empty()) {
        if (!advice.empty()) advice += ' ';
        advice += "Make a new backup now; delete a damaged set once a newer one works.";
    }
    // Any one cause is enough. Without a cause the message stays blank, although `text` holds the
    // age of the last backup.
    v.warn = old || !failed.empty() || copyOld || !in.failedChecks.empty() || !in.failedCopies.empty();
    // Line breaks ('|') between what is wrong, what to do and the question.
    if (v.warn) v.message = text + (advice.empty() ? "" : "||" + advice) + "||Back up now?";
    return v;
}

}  // namespace vk
