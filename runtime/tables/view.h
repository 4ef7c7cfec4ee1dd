// A view over a memory table in the order of one of its keys, with no filter, for reading.
// Records read through it land in the table's record buffer and become the table's current record.
#pragma once
#include <string>
#include <string_view>

#include "runtime/tables/memory_table.h"

namespace vk::tables {

class View {
  public:
    View(MemoryTable& table, int key);
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Takes over the table's position when the table was last positioned on this view's key
    // (SetKey / SetKeyToValue), otherwise starts at the key's beginning. 52 when already open,
    // 37 when the table is closed.
    void Open();
    void Close();
    bool IsOpen() const { return open_; }

    void Set();         // the key's beginning
    void SetToValue();  // the record buffer's key values (as MemoryTable::SetKeyToValue)
    void Next();        // towards the key's end; 33 there
    void Previous();    // towards the key's beginning; 33 there
    // The position of the record read last through the view; blank before the first read.
    std::string Position() const;
    void Reset(std::string_view position);  // the next read in either direction returns that record
    // Re-reads a position's record (the view may be closed); 35, buffer untouched, once it is deleted.
    void Reget(std::string_view position);

  private:
    [[nodiscard]] bool Check();

    MemoryTable& table_;
    int key_;
    bool open_ = false;
    Cursor cursor_;
    std::uint64_t last_ = 0;
};

}  // namespace vk::tables
