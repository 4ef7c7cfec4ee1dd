// The file driver on Win32 file handles: tables in files of our own format (runtime/tables/tablefile.h,
// docs/table-file-format.md). The file's handle stays open, with the open mode's access and sharing,
// until Close, so another open that the sharing forbids fails with access denied.
//
// A file that exists but is not of our format (the companion application's own file) is opened as an
// opaque file: no layout or key checks; open, the exclusive-use test and close behave as for ours.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/tables/table.h"
#include "runtime/win32/scoped_win.h"

namespace vk::tables {

class FileTable : public Table {
  public:
    // `name` is "file\!TABLE" (or a file holding one unnamed table); `owner` the owner password.
    FileTable(std::string name, TableDef def, std::string owner = {});
    ~FileTable() override;

    // Open modes: access in the low nibble (0 read, 1 write, 2 read/write), sharing in the high
    // one (0x10 deny all, 0x20 deny write, 0x30 deny read, 0x40 deny none).
    void Open(int mode = kOpenReadWriteDenyNone) override;
    // Adds an empty table of the declared layout to the file, creating the file when it is missing.
    // Fails when the folder is missing, the table already exists, or the file is not of our format.
    void Create() override;
    void Close() override;
    // Rebuilds the key data from the records (the table must not be open here).
    void BuildKeys() override;
    // "Recover=n": the next open clears a lock marker whose owner is gone, or that is older than n
    // seconds and whose owner cannot be checked from here. Returns the driver's current value.
    std::string Send(std::string_view driverString) override;
    bool IsOpen() const override { return static_cast<bool>(handle_); }

    // True while open on a file of another format.
    bool IsOpaque() const { return opaque_; }
    void SetOwner(std::string owner) { owner_ = std::move(owner); }

    // Writes this process's lock marker into the open table (another open then reports 32 until
    // Unlock, Close, or a Recover once this process has gone). Not used by the program itself.
    void Lock();
    void Unlock();

  private:
    // Writes the lock marker through `file` (the table's handle, or the one being opened).
    [[nodiscard]] bool WriteMarker(HANDLE file, bool held);

    std::string owner_;
    win::UniqueHandle handle_;
    bool opaque_ = false;
    bool locked_ = false;
    int recoverSeconds_ = -1;  // -1: no Recover requested
    std::uint32_t markerOffset_ = 0;
};

// After a failed open, create or key build: true when the failure was another program holding the file
// (a sharing or lock violation, or another process's lock marker), false when this user may not open
// it so (a read-only file or share, missing permissions) or for any other failure.
bool HeldByAnother();

// The lock-owner identity of this process and whether an identity's process still runs.
struct LockOwner {
    std::uint32_t pid = 0;
    std::uint64_t started = 0;  // FILETIME of the process's creation
    std::string machine;
};
LockOwner CurrentLockOwner();
// 1: running, 0: gone, -1: cannot be told from this machine.
int LockOwnerState(const LockOwner& owner);

}  // namespace vk::tables
