/*
 * Turns the text of a check record into entries and back. ParseCheckRecord splits the text into
 * lines, puts each well-formed one through SetCheck and keeps the others in `other`;
 * CheckRecordText writes the entries first and those lines after them, so their places among the
 * entries are not kept. FindCheck and SetCheck match names without regard to case, so that a set
 * has one entry however its name is spelled.
 */
#include "app/check_record.h"

#include <algorithm>
#include <cctype>

#include "runtime/text.h"

namespace vk {

namespace {

// In the order of CheckOutcome: parsing casts a word's index to the enum and writing indexes by
// the enum, so "damaged" at 1 is Damaged.
constexpr std::string_view kWords[] = {"whole", "damaged", "not-checked"};

// The fields are views into `line` and live no longer than its text. Empty fields count: "a", two
// tabs and "b" give three.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

// "yyyy-mm-dd hh:mm:ss", digits where digits belong.
bool IsMoment(std::string_view text) {
    constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kForm.size()) return false;
    for (std::size_t i = 0; i < kForm.size(); ++i)
        if (kForm[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != kForm[i])
            return false;
    return true;
}

// A field holds no tab or line break.
std::string Field(std::string_view text) {
    // A tab left in a reason would make five fields of four, and the next reading would put the
    // line in `other`.
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

}  // namespace

CheckRecord ParseCheckRecord(std::string_view text) {
    CheckRecord record;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // After a last line without a line break this is one past the size, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::vector<std::string_view> f = Fields(line);
        const auto word =
            f.size() >= 3 ? std::find(std::begin(kWords), std::end(kWords), f[2]) : std::end(kWords);
        if (f.size() < 3 || f.size() > 4 || f[0].empty() || !IsMoment(f[1]) || word == std::end(kWords)) {
            record.other.emplace_back(line);
            continue;
        }
        // Through SetCheck, so that of two lines for one set the later wins, in the place of the
        // first.
        SetCheck(record,
                 {std::string(f[0]), std::string(f[1]), static_cast<CheckOutcome>(word - std::begin(kWords)),
                  f.size() > 3 ? std::string(f[3]) : std::string()});
    }
    return record;
}

std::string CheckRecordText(const CheckRecord& record) {
    std::string text;
    for (const CheckEntry& e : record.entries) {
        text.append(Field(e.name)).append(1, '\t').append(Field(e.when)).append(1, '\t');
        text.append(kWords[static_cast<int>(e.outcome)]);
        if (!e.reason.empty()) text.append(1, '\t').append(Field(e.reason));
        text.append("\r\n");
    }
    for (const std::string& line : record.other) text.append(line).append("\r\n");
    return text;
}

const CheckEntry* FindCheck(const CheckRecord& record, std::string_view name) {
    for (const CheckEntry& e : record.entries)
        if (EqualsNoCase(e.name, name)) return &e;
    return nullptr;
}

// Adding an entry can move the others in memory, so a pointer from FindCheck is not to be used
// after this.
void SetCheck(CheckRecord& record, CheckEntry entry) {
    for (CheckEntry& e : record.entries)
        if (EqualsNoCase(e.name, entry.name)) {
            e = std::move(entry);
            return;
        }
    record.entries.push_back(std::move(entry));
}

std::vector<std::string> FailedSets(const CheckRecord& record) {
    std::vector<std::string> names;
    for (const CheckEntry& e : record.entries)
        if (e.outcome == CheckOutcome::Damaged) names.push_back(e.name);
    return names;
}

std::vector<std::string> LeastRecentlyChecked(const CheckRecord& record, const std::vector<std::string>& sets,
                                              std::size_t count) {
    std::vector<std::pair<std::string, std::string>> order;  // (moment, name); blank moment: never
    for (const std::string& name : sets) {
        const CheckEntry* e = FindCheck(record, name);
        order.emplace_back(e ? e->when : std::string(), name);
    }
    // Moments of fixed width compare as text in order of time, and a blank one comes before them
    // all. The sort is stable, so that never-checked sets keep the order of `sets`.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < order.size() && i < count; ++i) names.push_back(order[i].second);
    return names;
}

}  // namespace vk
