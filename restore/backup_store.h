// BACKUPHIST and its read-only view in key order BAC:BYDATETIME, as the backup list browses them.
#pragma once
#include <functional>
#include <memory>

#include "restore/backup_list.h"
#include "runtime/tables/memory_table.h"
#include "runtime/tables/view.h"

namespace vk {

class MemoryBackupStore : public BackupStore {
  public:
    // `openTable` opens the table with the standard recovery and warnings (creation allowed).
    MemoryBackupStore(tables::MemoryTable& table, int key, std::function<void(tables::Table&)> openTable);

    tables::Table& Table() override { return table_; }
    void Open() override;
    void Close() override;
    void DeleteAll() override;
    void Add() override;
    int FirstAtBufferValue() override;
    void ViewClose() override;
    int ViewSetStart() override;
    int ViewSetBufferValue() override;
    int ViewOpen() override;
    int ViewNext(std::string& position) override;
    int ViewPrevious(std::string& position) override;
    int ViewReset(const std::string& position) override;
    int Reget(const std::string& position) override;

  private:
    tables::MemoryTable& table_;
    int key_;
    std::function<void(tables::Table&)> openTable_;
    tables::View view_;
};

}  // namespace vk

namespace vk {

// The program's one BACKUPHIST table.
tables::MemoryTable& BackupHistTable();

}  // namespace vk
