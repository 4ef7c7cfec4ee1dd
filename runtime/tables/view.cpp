/*
 * Reads a table in one key's order through a cursor of its own, which the table's Step, ResetInto
 * and RegetInto move. The cursor says where the next read starts, while last_ remembers the record
 * read last, so repositioning does not change Position.
 */
#include "runtime/tables/view.h"

namespace vk::tables {

View::View(MemoryTable& table, int key) : table_(table), key_(key) {
    cursor_.key = key;
}

void View::Open() {
    if (open_) {
        SetLastError(ERR_AlreadyOpen);
        return;
    }
    if (!table_.IsOpen()) {
        SetLastError(ERR_NotOpen);
        return;
    }
    if (table_.cursor_.key == key_) {
        cursor_ = table_.cursor_;
    } else {
        cursor_ = Cursor{};
        cursor_.key = key_;
    }
    open_ = true;
    last_ = 0;
    SetLastError(ERR_None);
}

void View::Close() {
    if (!open_) {
        SetLastError(ERR_NotOpen);
        return;
    }
    open_ = false;
    SetLastError(ERR_None);
}

// Both the view and its table must be open. The error is set only on failure; success leaves it
// alone.
bool View::Check() {
    if (open_ && table_.IsOpen()) return true;
    SetLastError(ERR_NotOpen);
    return false;
}

void View::Set() {
    cursor_ = Cursor{};
    cursor_.key = key_;
    SetLastError(ERR_None);
}

// Set must run first, since it replaces the whole cursor and would discard the mode and probe.
void View::SetToValue() {
    Set();
    cursor_.mode = Cursor::Mode::Value;
    cursor_.probe = table_.Record();
}

void View::Next() {
    if (!Check()) return;
    table_.Step(cursor_, true);
    // A failed step leaves last_ alone, so Position still gives the last record read.
    if (ErrorCode() == ERR_None) last_ = cursor_.id;
}

void View::Previous() {
    if (!Check()) return;
    table_.Step(cursor_, false);
    if (ErrorCode() == ERR_None) last_ = cursor_.id;
}

std::string View::Position() const {
    return table_.PositionOf(key_, last_);
}

void View::Reset(std::string_view position) {
    if (!Check()) return;
    table_.ResetInto(cursor_, position);
}

void View::Reget(std::string_view position) {
    // Like a re-read through the table: it needs the table open, not the view.
    if (!table_.IsOpen()) {
        SetLastError(ERR_NotOpen);
        return;
    }
    table_.RegetInto(cursor_, position);
    if (ErrorCode() == ERR_None) last_ = cursor_.id;
}

}  // namespace vk::tables
