/*
 * Turns a list's format text into columns and groups, and raw cell values into the text a column
 * shows. A cursor walks the text once from left to right and never steps back: each helper
 * consumes what it recognises, and the first failure ends the parse with the cursor's position as
 * the error offset. Columns in and out of groups share one flat vector, so a group is only a first
 * index and a count. ApplyPicture keeps no state and does not depend on the parser.
 */
#include "runtime/win32/ui_listformat.h"

#include <cctype>
#include <cstdlib>

#include "runtime/datetime.h"

namespace vk::ui {
namespace {

class Reader {
  public:
    explicit Reader(std::string_view t) : t_(t) {}
    bool End() const { return i_ >= t_.size(); }
    char Peek() const { return End() ? '\0' : t_[i_]; }
    bool Eat(char c) {
        if (Peek() != c) return false;
        ++i_;
        return true;
    }
    bool Number(int& v) {
        if (!std::isdigit(static_cast<unsigned char>(Peek()))) return false;
        long n = 0;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            n = n * 10 + (t_[i_++] - '0');
            // Checking after each digit keeps n small enough never to overflow; 100000 still
            // passes, 100001 fails.
            if (n > 100000) return false;
        }
        v = static_cast<int>(n);
        return true;
    }
    // Text up to the closing delimiter, which is consumed.
    bool Until(char close, std::string& out) {
        std::size_t e = t_.find(close, i_);
        if (e == std::string_view::npos) return false;
        out.assign(t_.substr(i_, e - i_));
        i_ = e + 1;
        return true;
    }
    // "(n)" when present.
    bool Paren(int& v) {
        if (!Eat('(')) return true;
        return Number(v) && Eat(')');
    }
    std::size_t Pos() const { return i_; }

  private:
    std::string_view t_;
    std::size_t i_ = 0;
};

bool IsAlign(char c) {
    return c == 'L' || c == 'R' || c == 'C';
}

// Reads one column in a fixed order of parts. "40R(2)|M~Qty~C" gives width 40, data right-aligned
// with indent 2, a right border, resizable, and the title Qty centred. Only the width and the
// alignment letter are required.
bool ParseColumn(Reader& r, ListColumn& c) {
    if (!r.Number(c.width)) return false;
    if (!IsAlign(r.Peek())) return false;
    r.Eat(c.align = r.Peek());
    if (!r.Paren(c.indent)) return false;
    // The marks may come in any order, and repeating one changes nothing.
    for (;;) {
        if (r.Eat('|'))
            c.rightBorder = true;
        else if (r.Eat('M'))
            c.resizable = true;
        else if (r.Eat('F'))
            c.fixed = true;
        else if (r.Eat('f'))
            c.fixed2 = true;
        else
            break;
    }
    if (r.Eat('~')) {
        if (!r.Until('~', c.title)) return false;
        if (IsAlign(r.Peek())) {
            r.Eat(c.titleAlign = r.Peek());
            if (!r.Paren(c.titleOffset)) return false;
        }
    }
    if (r.Eat('@')) {
        if (!r.Until('@', c.picture)) return false;
    }
    if (r.Eat('/')) c.lastOnLine = true;
    return true;
}

}  // namespace

bool ParseListFormat(std::string_view text, ListFormat& out, std::size_t* errorAt) {
    out = {};
    Reader r(text);
    auto fail = [&] {
        if (errorAt) *errorAt = r.Pos();
        return false;
    };
    while (!r.End()) {
        if (r.Eat('[')) {
            ListGroup g;
            g.first = static_cast<int>(out.columns.size());
            const int number = static_cast<int>(out.groups.size()) + 1;
            // On a fault the group of the columns already read is kept, so that each column's
            // group number still names one.
            auto failInGroup = [&] {
                if (g.count > 0) out.groups.push_back(std::move(g));
                return fail();
            };
            while (!r.Eat(']')) {
                if (r.End()) return failInGroup();
                ListColumn c;
                if (!ParseColumn(r, c)) return failInGroup();
                c.group = number;
                out.columns.push_back(std::move(c));
                ++g.count;
            }
            // "[]" fails without recording a group, since no column carries its number.
            if (g.count == 0) return fail();
            if (r.Eat('~') && !r.Until('~', g.title)) return failInGroup();
            out.groups.push_back(std::move(g));
        } else {
            ListColumn c;
            if (!ParseColumn(r, c)) return fail();
            out.columns.push_back(std::move(c));
        }
    }
    return true;
}

std::string ApplyPicture(std::string_view raw, std::string_view picture) {
    if (picture.empty()) return std::string(raw);
    const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(picture[0])));
    if (k == 'D' || k == 'T' || k == 'N') {
        std::string s(raw);
        char* end = nullptr;
        const long long v = std::strtoll(s.c_str(), &end, 10);
        // Leading digits are enough: "12abc" is formatted as 12, while "abc" comes back unchanged.
        if (s.empty() || end == s.c_str()) return s;      // not a number: shown as it is
        if ((k == 'D' || k == 'T') && v == 0) return {};  // no date or time: blank
        return Format(v, picture);
    }
    return FormatText(raw, picture);
}

}  // namespace vk::ui
