// The memory driver: a table held in memory, with its declared keys kept in order at all times.
// Records are read into the record buffer; reads go in table order (order of adding) or in the
// order of a key, forwards or backwards, from a position set beforehand.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/tables/table.h"

namespace vk::tables {

// Compares two records by a key: negative, zero or positive, each component ascending or
// descending; strings blank-padded in byte order, or without regard to case with nocase.
int CompareByKey(const TableDef& def, const KeyDef& key, const std::uint8_t* a, const std::uint8_t* b);

// Where the next read of a cursor starts. Positions (text, at most kMaxPosition characters)
// identify one record; they never contain blanks, so a blank-padded copy compares equal.
constexpr std::size_t kMaxPosition = 512;

class MemoryTable;

struct Cursor {
    enum class Mode { Start, Value, On, Reset, PastEnd, BeforeBegin };
    int key = -1;  // -1: table order
    Mode mode = Mode::Start;
    std::vector<std::uint8_t> probe;  // key values (a whole record image)
    std::uint64_t id = 0;             // record of On and Reset
};

class MemoryTable : public Table {
  public:
    MemoryTable(std::string name, TableDef def);
    ~MemoryTable() override;

    void Open(int mode = kOpenReadWriteDenyNone) override;  // 52 when already open
    void Create() override;                                 // an empty table
    void Close() override;                                  // the records are released
    void BuildKeys() override;                              // keys are always in order
    std::string Send(std::string_view driverString) override;
    bool IsOpen() const override { return open_; }

    // Adds the record buffer; 40 when a key without duplicates already holds its value.
    void Add();
    // Replace or delete the record read last (through the table or one of its views); 35 when
    // there is none or it was deleted.
    void Put();
    void Delete();
    std::size_t Records() const { return rows_.size(); }

    // Table order from its beginning.
    void Set();
    // Key order from its beginning: Next reads its first record, Previous its last.
    void SetKey(int key);
    // Key order at the record buffer's key values: Next reads the first record at or after them
    // in key order, Previous the last one at or before them.
    void SetKeyToValue(int key);
    void Next();                   // 33 at the end
    void Previous();               // 33 at the beginning
    std::string Position() const;  // of the record read last through the table
    // Reads the record of a position into the buffer; 35 (buffer untouched) when it is gone.
    void Reget(std::string_view position);
    // Next or Previous reads the record of the position first (or its neighbour in that
    // direction when it has been deleted since).
    void Reset(std::string_view position);

  private:
    friend class View;
    struct Probe {
        const std::uint8_t* rec;
        std::uint64_t id;
    };
    struct KeyLess {
        using is_transparent = void;
        const MemoryTable* table;
        int key;
        int Cmp(const std::uint8_t* a, std::uint64_t ida, const std::uint8_t* b, std::uint64_t idb) const;
        bool operator()(std::uint64_t a, std::uint64_t b) const;
        bool operator()(std::uint64_t a, const Probe& b) const;
        bool operator()(const Probe& a, std::uint64_t b) const;
    };
    using Index = std::set<std::uint64_t, KeyLess>;

    bool CheckOpen() const;
    void Step(Cursor& cursor, bool forward);
    std::string PositionOf(int key, std::uint64_t id) const;
    void RegetInto(Cursor& cursor, std::string_view position);
    void ResetInto(Cursor& cursor, std::string_view position);
    void Insert(std::uint64_t id);
    void Erase(std::uint64_t id);
    bool DuplicateInUniqueKey(const std::vector<std::uint8_t>& rec, std::uint64_t except) const;

    bool open_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::vector<std::uint8_t>> rows_;
    std::vector<Index> indexes_;
    Cursor cursor_;
    std::uint64_t current_ = 0;  // record read last, 0 when none
};

}  // namespace vk::tables
