/*
 * Keeps a table's records in a map from a serial id to the record's bytes, and for each declared
 * key a sorted set of those ids. The sets hold no key values: their ordering looks the bytes up in
 * the map, so a row must be present and unchanged while its id is in a set. Reading goes through a
 * cursor that stores its own copy of the key values plus an id, so it keeps its place when its row
 * is changed or deleted. A position is such a place written as text.
 */
#include "runtime/tables/memory_table.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vk::tables {

namespace {

// Numbers are stored low byte first. A Byte is unsigned; a Short and the four-byte types are
// signed, so a Short held as FF FF sorts as -1, before 0.
std::int64_t NumberAt(const FieldDef& f, const std::uint8_t* p) {
    switch (f.type) {
        case FieldType::Byte:
            return p[0];
        case FieldType::Short:
            return static_cast<std::int16_t>(p[0] | (p[1] << 8));
        default: {
            std::uint32_t u = 0;
            for (int i = 3; i >= 0; --i) u = (u << 8) | p[i];
            return static_cast<std::int32_t>(u);
        }
    }
}

// As the id of a Probe this sorts after every row with equal key values, as 0 sorts before them:
// row ids count up from 1.
constexpr std::uint64_t kHighest = std::numeric_limits<std::uint64_t>::max();

// Accepts upper-case digits only, as PositionOf writes them, and at most 16 of them, which just
// fill 64 bits. The value is meaningful only when the result is true.
bool ParseHex(std::string_view s, std::uint64_t& value) {
    if (s.empty() || s.size() > 16) return false;
    value = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        value = (value << 4) | static_cast<unsigned>(d);
    }
    return true;
}

struct ParsedPosition {
    int key = -1;
    std::uint64_t id = 0;
    std::string keyBytes;  // hex of the key's fields, possibly empty
};

// Reads what PositionOf writes: "K2:1A:0500" gives key 1, id 26 and key bytes "0500". The key
// number is stored one higher, so "K0" stands for table order (-1). On false, out may be partly
// filled.
bool ParsePosition(std::string_view text, ParsedPosition& out) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.size() < 2 || text[0] != 'K') return false;
    const std::size_t c1 = text.find(':');
    if (c1 == std::string_view::npos) return false;
    const std::size_t c2 = text.find(':', c1 + 1);
    if (c2 == std::string_view::npos) return false;
    std::uint64_t k = 0;
    if (!ParseHex(text.substr(1, c1 - 1), k) || k > 0xFFFF) return false;
    if (!ParseHex(text.substr(c1 + 1, c2 - c1 - 1), out.id) || out.id == 0) return false;
    out.key = static_cast<int>(k) - 1;
    out.keyBytes = std::string(text.substr(c2 + 1));
    return true;
}

// How many bytes at the end of a key's values may be padding blanks: the size of its last part when
// that is a text.
std::size_t TrailingPad(const TableDef& def, const KeyDef& key) {
    if (key.parts.empty()) return 0;
    const int field = key.parts.back().field;
    if (field < 0 || field >= static_cast<int>(def.fields.size())) return 0;
    return def.fields[field].type == FieldType::String ? def.fields[field].size : 0;
}

}  // namespace

// The first part that differs decides. Zero means equal in the key's fields only; the records may
// differ elsewhere. Parts whose field number is out of range are skipped.
int CompareByKey(const TableDef& def, const KeyDef& key, const std::uint8_t* a, const std::uint8_t* b) {
    for (const KeyPart& part : key.parts) {
        if (part.field < 0 || part.field >= static_cast<int>(def.fields.size())) continue;
        const FieldDef& f = def.fields[part.field];
        const std::size_t off = def.Offset(part.field);
        int c = 0;
        if (f.type == FieldType::String) {
            for (std::size_t i = 0; i < f.size && c == 0; ++i) {
                int x = a[off + i];
                int y = b[off + i];
                if (key.nocase) {
                    // The bytes are unsigned, so x and y lie within 0 to 255, the range toupper
                    // requires.
                    x = std::toupper(x);
                    y = std::toupper(y);
                }
                c = (x > y) - (x < y);
            }
        } else {
            const std::int64_t x = NumberAt(f, a + off);
            const std::int64_t y = NumberAt(f, b + off);
            c = (x > y) - (x < y);
        }
        if (c != 0) return part.descending ? -c : c;
    }
    return 0;
}

// Equal key values are ordered by id, which makes each entry of a set distinct and lets duplicates
// coexist. The id always ascends, even under a descending part, so duplicates are read forwards in
// the order they were added.
int MemoryTable::KeyLess::Cmp(const std::uint8_t* a, std::uint64_t ida, const std::uint8_t* b,
                              std::uint64_t idb) const {
    const int c = CompareByKey(table->def_, table->def_.keys[key], a, b);
    if (c != 0) return c;
    return (ida > idb) - (ida < idb);
}

// at() throws for an id without a row, so a row has to be stored before its id enters a set and
// removed after it leaves.
bool MemoryTable::KeyLess::operator()(std::uint64_t a, std::uint64_t b) const {
    return Cmp(table->rows_.at(a).data(), a, table->rows_.at(b).data(), b) < 0;
}
// The mixed forms let lower_bound and upper_bound search for a record image that is not itself in
// the table.
bool MemoryTable::KeyLess::operator()(std::uint64_t a, const Probe& b) const {
    return Cmp(table->rows_.at(a).data(), a, b.rec, b.id) < 0;
}
bool MemoryTable::KeyLess::operator()(const Probe& a, std::uint64_t b) const {
    return Cmp(a.rec, a.id, table->rows_.at(b).data(), b) < 0;
}

// Each index keeps a pointer to this table, which must therefore stay at its address; the base
// class forbids copying.
MemoryTable::MemoryTable(std::string name, TableDef def) : Table(std::move(name), std::move(def)) {
    for (int k = 0; k < static_cast<int>(def_.keys.size()); ++k) indexes_.emplace_back(KeyLess{this, k});
}

MemoryTable::~MemoryTable() = default;

bool MemoryTable::CheckOpen() const {
    if (open_) return true;
    SetLastError(ERR_NotOpen);
    return false;
}

void MemoryTable::Open(int /*mode*/) {
    if (open_) {
        SetLastError(ERR_AlreadyOpen);
        return;
    }
    open_ = true;
    cursor_ = Cursor{};
    current_ = 0;
    SetLastError(ERR_None);
}

// Works whether the table is open or not and leaves that state as it is. nextId_ runs on, so a
// position taken before cannot match a record added later.
void MemoryTable::Create() {
    for (Index& index : indexes_) index.clear();
    rows_.clear();
    cursor_ = Cursor{};
    current_ = 0;
    SetLastError(ERR_None);
}

void MemoryTable::Close() {
    if (!CheckOpen()) return;
    for (Index& index : indexes_) index.clear();
    rows_.clear();
    open_ = false;
    current_ = 0;
    SetLastError(ERR_None);
}

void MemoryTable::BuildKeys() {
    SetLastError(open_ ? ERR_AlreadyOpen : ERR_None);
}

std::string MemoryTable::Send(std::string_view /*driverString*/) {
    SetLastError(ERR_None);
    return {};
}

// Looks for another row with the same values in any key that forbids duplicates. The row with id
// except is passed over, so that a record being replaced does not clash with itself.
bool MemoryTable::DuplicateInUniqueKey(const std::vector<std::uint8_t>& rec, std::uint64_t except) const {
    for (int k = 0; k < static_cast<int>(def_.keys.size()); ++k) {
        if (def_.keys[k].duplicates) continue;
        const Index& index = indexes_[k];
        // Id 0 puts the search before the first row with equal values; the loop then walks on
        // until the values change.
        auto it = index.lower_bound(Probe{rec.data(), 0});
        for (; it != index.end(); ++it) {
            if (CompareByKey(def_, def_.keys[k], rows_.at(*it).data(), rec.data()) != 0) break;
            if (*it != except) return true;
        }
    }
    return false;
}

void MemoryTable::Insert(std::uint64_t id) {
    for (Index& index : indexes_) index.insert(id);
}

void MemoryTable::Erase(std::uint64_t id) {
    for (Index& index : indexes_) index.erase(id);
}

// The new record becomes the one Put and Delete act on, but the cursor does not move: Next carries
// on from where it was. A refused record uses up no id.
void MemoryTable::Add() {
    if (!CheckOpen()) return;
    // No row has id 0, so nothing is exempt from the check.
    if (DuplicateInUniqueKey(record_, 0)) {
        SetLastError(ERR_DuplicateKey);
        return;
    }
    const std::uint64_t id = nextId_++;
    rows_.emplace(id, record_);
    Insert(id);
    current_ = id;
    SetLastError(ERR_None);
}

// The duplicate check comes before any change, so a refused replacement leaves row and indexes as
// they were. The cursor keeps the old key values: if the key changes, Next continues from the old
// place.
void MemoryTable::Put() {
    if (!CheckOpen()) return;
    auto it = rows_.find(current_);
    if (it == rows_.end()) {
        SetLastError(ERR_RecordNotAvailable);
        return;
    }
    if (DuplicateInUniqueKey(record_, current_)) {
        SetLastError(ERR_DuplicateKey);
        return;
    }
    // The id must leave the sets while the row still has its old bytes; otherwise the search for
    // it would follow an order the set was not built in.
    Erase(current_);
    it->second = record_;
    Insert(current_);
    SetLastError(ERR_None);
}

void MemoryTable::Delete() {
    if (!CheckOpen()) return;
    if (rows_.find(current_) == rows_.end()) {
        SetLastError(ERR_RecordNotAvailable);
        return;
    }
    // Indexes first, since finding the id in them reads its row. current_ keeps the id, so a
    // second Delete finds no row and reports 35, while the cursor can still step on from the gap.
    Erase(current_);
    rows_.erase(current_);
    SetLastError(ERR_None);
}

void MemoryTable::Set() {
    cursor_ = Cursor{};
    SetLastError(ERR_None);
}

// A key number outside the declared keys selects table order.
void MemoryTable::SetKey(int key) {
    cursor_ = Cursor{};
    cursor_.key = (key >= 0 && key < static_cast<int>(indexes_.size())) ? key : -1;
    SetLastError(ERR_None);
}

// The buffer is copied, so changing it afterwards does not move the starting point.
void MemoryTable::SetKeyToValue(int key) {
    SetKey(key);
    if (cursor_.key >= 0) {
        cursor_.mode = Cursor::Mode::Value;
        cursor_.probe = record_;
    }
}

// Finds an iterator such that reading forwards takes the element at it and reading backwards the
// one before it. At an end only the cursor's mode changes: the record buffer and current_ keep the
// last record read.
void MemoryTable::Step(Cursor& cursor, bool forward) {
    if (!CheckOpen()) return;
    std::uint64_t found = 0;
    if (cursor.key < 0) {
        auto it = rows_.end();
        switch (cursor.mode) {
            case Cursor::Mode::Start:
            case Cursor::Mode::Value:
                it = forward ? rows_.begin() : rows_.end();
                break;
            case Cursor::Mode::On:
                // On excludes the cursor's own record. With ids 1, 3 and 5 and the cursor on 3,
                // forwards lands on 5; backwards lands on 3 and the step back gives 1.
                it = forward ? rows_.upper_bound(cursor.id) : rows_.lower_bound(cursor.id);
                break;
            case Cursor::Mode::Reset:
                // Reset includes the record itself if it still exists. With ids 1, 3 and 5, id 3
                // gives 3 either way; with 3 deleted, forwards gives 5 and backwards 1.
                it = forward ? rows_.lower_bound(cursor.id) : rows_.upper_bound(cursor.id);
                break;
            case Cursor::Mode::PastEnd:
                it = rows_.end();
                break;
            case Cursor::Mode::BeforeBegin:
                it = rows_.begin();
                break;
        }
        if (forward) {
            if (it != rows_.end()) found = it->first;
        } else if (it != rows_.begin()) {
            found = std::prev(it)->first;
        }
    } else {
        const Index& index = indexes_[cursor.key];
        auto it = index.end();
        const std::uint8_t* probe = cursor.probe.data();
        switch (cursor.mode) {
            case Cursor::Mode::Start:
                it = forward ? index.begin() : index.end();
                break;
            case Cursor::Mode::Value:
                // The extreme ids take in all rows with equal values: forwards starts at the first
                // of them, backwards at the last.
                it = forward ? index.lower_bound(Probe{probe, 0}) : index.upper_bound(Probe{probe, kHighest});
                break;
            case Cursor::Mode::On:
                it = forward ? index.upper_bound(Probe{probe, cursor.id})
                             : index.lower_bound(Probe{probe, cursor.id});
                break;
            case Cursor::Mode::Reset:
                it = forward ? index.lower_bound(Probe{probe, cursor.id})
                             : index.upper_bound(Probe{probe, cursor.id});
                break;
            case Cursor::Mode::PastEnd:
                it = index.end();
                break;
            case Cursor::Mode::BeforeBegin:
                it = index.begin();
                break;
        }
        if (forward) {
            if (it != index.end()) found = *it;
        } else if (it != index.begin()) {
            found = *std::prev(it);
        }
    }
    // Ids start at 1, so 0 can stand for no record.
    if (found == 0) {
        // Beyond an end, a read in the other direction starts again from that end.
        cursor.mode = forward ? Cursor::Mode::PastEnd : Cursor::Mode::BeforeBegin;
        SetLastError(ERR_EndOfTable);
        return;
    }
    const std::vector<std::uint8_t>& row = rows_.at(found);
    record_ = row;
    cursor.mode = Cursor::Mode::On;
    cursor.probe = row;
    cursor.id = found;
    current_ = found;
    SetLastError(ERR_None);
}

void MemoryTable::Next() {
    Step(cursor_, true);
}
void MemoryTable::Previous() {
    Step(cursor_, false);
}

// Writes key, id and key values, the last so that a place in key order can be found again after
// the record is deleted. Key 0 with id 26 starts "K1:1A:". In table order the id alone is enough.
std::string MemoryTable::PositionOf(int key, std::uint64_t id) const {
    auto it = rows_.find(id);
    if (id == 0) return {};
    char head[48];
    std::snprintf(head, sizeof head, "K%X:%llX:", static_cast<unsigned>(key + 1),
                  static_cast<unsigned long long>(id));
    std::string text = head;
    if (key < 0 || it == rows_.end()) return text;
    std::string hex;
    static const char kDigits[] = "0123456789ABCDEF";
    for (const KeyPart& part : def_.keys[key].parts) {
        const FieldDef& f = def_.fields[part.field];
        const std::uint8_t* p = it->second.data() + def_.Offset(part.field);
        for (std::size_t i = 0; i < f.size; ++i) {
            hex += kDigits[p[i] >> 4];
            hex += kDigits[p[i] & 15];
        }
    }
    // Blanks that pad a text at the key's end are left out (and put back when read), so that a key
    // ending in a long name still fits.
    const std::size_t pad = TrailingPad(def_, def_.keys[key]);
    std::size_t trimmed = 0;
    while (trimmed < pad && hex.compare(hex.size() - 2 * (trimmed + 1), 2, "20") == 0) ++trimmed;
    hex.resize(hex.size() - 2 * trimmed);
    // Key values too long for a position are left out: the position then re-reads its record
    // while it exists but cannot place a cursor beside it once it is deleted.
    if (text.size() + hex.size() <= kMaxPosition) text += hex;
    return text;
}

// Empty unless the cursor stands on a record, so also before the first read, after Reset and past
// either end.
std::string MemoryTable::Position() const {
    return PositionOf(cursor_.key, cursor_.mode == Cursor::Mode::On ? cursor_.id : 0);
}

// The cursor keeps its own key whatever key the position was taken under, and later reads continue
// from the record in that order.
void MemoryTable::RegetInto(Cursor& cursor, std::string_view position) {
    if (!CheckOpen()) return;
    ParsedPosition pos;
    if (!ParsePosition(position, pos) || rows_.find(pos.id) == rows_.end()) {
        SetLastError(ERR_RecordNotAvailable);
        return;
    }
    record_ = rows_.at(pos.id);
    cursor.mode = Cursor::Mode::On;
    cursor.probe = record_;
    cursor.id = pos.id;
    current_ = pos.id;
    SetLastError(ERR_None);
}

// Only places the cursor: the record buffer and current_ stay as they are until the next read.
void MemoryTable::ResetInto(Cursor& cursor, std::string_view position) {
    if (!CheckOpen()) return;
    ParsedPosition pos;
    if (!ParsePosition(position, pos)) {
        SetLastError(ERR_RecordNotAvailable);
        return;
    }
    auto it = rows_.find(pos.id);
    std::vector<std::uint8_t> probe;
    // A surviving record is placed by its present key values, not by those written in the
    // position.
    if (it != rows_.end()) {
        probe = it->second;
    } else if (cursor.key < 0) {
        probe = record_;  // table order needs only the id
    } else {
        // A deleted record: rebuild its key values from the position, when it carries them.
        if (pos.key != cursor.key) {
            SetLastError(ERR_RecordNotAvailable);
            return;
        }
        std::size_t need = 0;
        for (const KeyPart& part : def_.keys[cursor.key].parts) need += def_.fields[part.field].size;
        const std::size_t pad = TrailingPad(def_, def_.keys[cursor.key]);
        // Restores blanks only where the missing part fits in the final text. For a Long followed
        // by a 20-byte text, need is 24 and pad 20, so 8 to 47 digits are filled up towards 48.
        if (!pos.keyBytes.empty() && pos.keyBytes.size() < 2 * need &&
            pos.keyBytes.size() >= 2 * (need - pad))
            while (pos.keyBytes.size() < 2 * need) pos.keyBytes += "20";
        // Also refuses an odd number of digits, which the two-digit filling carries past the exact
        // length.
        if (pos.keyBytes.size() != 2 * need) {
            SetLastError(ERR_RecordNotAvailable);
            return;
        }
        // Fields outside the key can stay zero, because comparisons by this key never look at
        // them.
        probe.assign(def_.RecordSize(), 0);
        std::size_t h = 0;
        for (const KeyPart& part : def_.keys[cursor.key].parts) {
            const FieldDef& f = def_.fields[part.field];
            std::uint8_t* p = probe.data() + def_.Offset(part.field);
            for (std::size_t i = 0; i < f.size; ++i, h += 2) {
                std::uint64_t v = 0;
                if (!ParseHex(std::string_view(pos.keyBytes).substr(h, 2), v)) {
                    SetLastError(ERR_RecordNotAvailable);
                    return;
                }
                p[i] = static_cast<std::uint8_t>(v);
            }
        }
    }
    cursor.mode = Cursor::Mode::Reset;
    cursor.probe = std::move(probe);
    cursor.id = pos.id;
    SetLastError(ERR_None);
}

void MemoryTable::Reget(std::string_view position) {
    RegetInto(cursor_, position);
}
void MemoryTable::Reset(std::string_view position) {
    ResetInto(cursor_, position);
}

}  // namespace vk::tables
