/*
 * Carries out the backup list's storage calls on the in-memory table and a view over it. Each call
 * that returns a result performs one operation and reads ErrorCode() right after it, before
 * another operation can change it. To start browsing, the caller closes the view, sets a start on
 * the table's key and then opens the view.
 */
#include "restore/backup_store.h"

#include <utility>

namespace vk {

using tables::ErrorCode;

MemoryBackupStore::MemoryBackupStore(tables::MemoryTable& table, int key,
                                     std::function<void(tables::Table&)> openTable)
    : table_(table), key_(key), openTable_(std::move(openTable)), view_(table, key) {}

// Only the first user opens the table; later ones just raise the count.
void MemoryBackupStore::Open() {
    if (table_.UseCount() == 0) openTable_(table_);
    ++table_.UseCount();
}

// The last user closes the table, and the count does not go below 0 on a surplus call.
void MemoryBackupStore::Close() {
    if (table_.UseCount() == 1) table_.Close();
    if (table_.UseCount() > 0) --table_.UseCount();
}

void MemoryBackupStore::DeleteAll() {
    // The count is taken before the first deletion, since it bounds the loop while the table
    // shrinks.
    const std::size_t count = table_.Records();
    table_.Set();
    for (std::size_t i = 0; i < count; ++i) {
        table_.Next();
        if (ErrorCode() != tables::ERR_None) break;
        table_.Delete();
    }
}

void MemoryBackupStore::Add() {
    table_.Add();
}

int MemoryBackupStore::FirstAtBufferValue() {
    table_.SetKeyToValue(key_);
    table_.Next();
    return ErrorCode();
}

void MemoryBackupStore::ViewClose() {
    view_.Close();
}

int MemoryBackupStore::ViewSetStart() {
    table_.SetKey(key_);
    return ErrorCode();
}

int MemoryBackupStore::ViewSetBufferValue() {
    table_.SetKeyToValue(key_);
    return ErrorCode();
}

int MemoryBackupStore::ViewOpen() {
    view_.Open();
    return ErrorCode();
}

// On an error or at the end, the caller's position is left unchanged.
int MemoryBackupStore::ViewNext(std::string& position) {
    view_.Next();
    const int rc = ErrorCode();
    if (rc == tables::ERR_None) position = view_.Position();
    return rc;
}

int MemoryBackupStore::ViewPrevious(std::string& position) {
    view_.Previous();
    const int rc = ErrorCode();
    if (rc == tables::ERR_None) position = view_.Position();
    return rc;
}

int MemoryBackupStore::ViewReset(const std::string& position) {
    view_.Reset(position);
    return ErrorCode();
}

int MemoryBackupStore::Reget(const std::string& position) {
    view_.Reget(position);
    return ErrorCode();
}

}  // namespace vk

#include "runtime/tables/backuphist.h"

namespace vk {

// The table is built on the first call and stays until the program ends, so each restore window
// works on the same one.
tables::MemoryTable& BackupHistTable() {
    static tables::MemoryTable table(tables::kBackupHistName, tables::BackupHistDef());
    return table;
}

}  // namespace vk
