#include "runtime/win32/file_table.h"

#include <windows.h>

#include <cctype>
#include <ctime>
#include <random>

#include "base/win32/held_retry.h"
#include "runtime/tables/tablefile.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"

namespace vk::tables {

namespace tf = tablefile;

namespace {

// 536,870,912 bytes. Open refuses a larger file before reading it whole, and the whole-file reads
// take this as their limit.
constexpr std::uint64_t kMaxFileBytes = 512ull * 1024 * 1024;

using win::UniqueHandle;

void DriverError(int code) {
    SetLastError(ERR_Driver, std::to_string(code), tf::DriverText(code));
}

// Win32 errors as table errors. Opening treats a missing folder as a missing file, so that the
// creation that follows reports the folder.
void ReportWin32(DWORD code, bool opening) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
            SetLastError(ERR_NotFound);
            return;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            SetLastError(opening ? ERR_NotFound : ERR_PathNotFound);
            return;
        case ERROR_TOO_MANY_OPEN_FILES:
            SetLastError(ERR_TooManyOpen);
            return;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            // One code for the table's callers; the Win32 answer beside it tells a file held by another
            // program (HeldByAnother) from one this user may not change.
            SetLastError(ERR_AccessDenied, std::to_string(code), SystemErrorText(code));
            return;
        default:
            SetLastError(ERR_Driver, std::to_string(code), SystemErrorText(code));
    }
}

struct ModeFlags {
    DWORD access;
    DWORD share;
};

// Splits a mode into CreateFileW arguments. Mode 0x42 has low digit 2, giving read and write
// access, and high digit 4, giving read and write sharing.
ModeFlags FlagsOf(int mode) {
    ModeFlags f{};
    switch (mode & 0x0F) {
        case 0:
            f.access = GENERIC_READ;
            break;
        case 1:
            f.access = GENERIC_WRITE;
            break;
        default:
            f.access = GENERIC_READ | GENERIC_WRITE;
            break;
    }
    // Windows wants what others may still do, the reverse of a deny mode: deny read (3) leaves
    // only write sharing. No mode grants delete sharing, so an open table's file cannot be
    // replaced by a move.
    switch ((mode >> 4) & 0x0F) {
        case 1:
            f.share = 0;
            break;
        case 3:
            f.share = FILE_SHARE_WRITE;
            break;
        case 4:
            f.share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
        // Takes 0 and 2 as well as unknown values, so a plain mode 2 without a sharing digit also
        // denies writing.
        default:
            f.share = FILE_SHARE_READ;
            break;  // deny write
    }
    return f;
}

// Reads from the start of the file, up to `limit` bytes. `error` is set only when the result is
// false.
bool ReadAll(HANDLE h, std::uint64_t limit, std::string& bytes, DWORD& error) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size)) {
        error = GetLastError();
        return false;
    }
    const std::uint64_t want = std::min<std::uint64_t>(static_cast<std::uint64_t>(size.QuadPart), limit);
    bytes.assign(static_cast<std::size_t>(want), '\0');
    // Open reads twice through one handle, first the magic and then everything; without going back
    // to the start the second read would miss the first bytes.
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN)) {
        error = GetLastError();
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        // At most 1 MiB for each call, which also keeps the count within a DWORD: a file of 2.5
        // MiB takes reads of 1, 1 and 0.5 MiB.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        if (!ReadFile(h, bytes.data() + done, ask, &got, nullptr)) {
            error = GetLastError();
            return false;
        }
        // The file ended before the size reported earlier; the resize below drops the zero bytes
        // that were not filled.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return true;
}

bool FileSize(HANDLE h, std::uint64_t& size) {
    LARGE_INTEGER s;
    if (!GetFileSizeEx(h, &s)) return false;
    size = static_cast<std::uint64_t>(s.QuadPart);
    return true;
}

// Writes `bytes` to a new file `temp`, flushed; the Win32 error, 0 on success.
DWORD WriteTemp(const std::string& temp, const std::vector<std::uint8_t>& bytes) {
    UniqueHandle h(CreateFileW(win::WidePath(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(h.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    if (!FlushFileBuffers(h.Get())) return GetLastError();
    return 0;
}

// Writes a whole file beside `path`, flushed, then moves it over `path`. On failure nothing is
// left behind and the Win32 error is returned.
DWORD WriteReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes, bool replace) {
    const std::string temp = path + ".~" + std::to_string(GetCurrentProcessId()) + ".tmp";
    DWORD error = WriteTemp(temp, bytes);
    const std::wstring from = win::WidePath(temp), to = win::WidePath(path);
    if (!error && !base::win::RetryWhileHeld([&] {
            return MoveFileExW(from.c_str(), to.c_str(),
                               MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0));
        }))
        error = GetLastError();
    if (error) DeleteFileW(from.c_str());
    return error;
}

// Four draws of 32 bits fill the 16 bytes, low byte first: 0x11223344 is stored as 44 33 22 11.
std::array<std::uint8_t, 16> RandomSalt() {
    std::random_device device;
    std::array<std::uint8_t, 16> salt{};
    for (std::size_t i = 0; i < salt.size(); i += 4) {
        const unsigned v = device();
        for (std::size_t j = 0; j < 4; ++j) salt[i + j] = static_cast<std::uint8_t>(v >> (8 * j));
    }
    return salt;
}

std::uint64_t FileTimeValue(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Empty when the name cannot be had, which LockOwnerState takes as "cannot tell". The cut to
// kMaxMachine applies to the stored name and the compared one alike, so long names still match.
std::string MachineName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD n = sizeof name;
    if (!GetComputerNameA(name, &n)) return {};
    return std::string(name, n).substr(0, tf::kMaxMachine);
}

}  // namespace

bool HeldByAnother() {
    if (ErrorCode() == ERR_Locked) return true;
    if (ErrorCode() != ERR_AccessDenied) return false;
    const std::string why = DriverErrorCode();
    return why == std::to_string(ERROR_SHARING_VIOLATION) || why == std::to_string(ERROR_LOCK_VIOLATION);
}

// Windows reuses process ids, so the creation time goes with the id to tell this process from a
// later one. It stays 0 if the times cannot be read.
LockOwner CurrentLockOwner() {
    LockOwner owner;
    owner.pid = GetCurrentProcessId();
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        owner.started = FileTimeValue(created);
    owner.machine = MachineName();
    return owner;
}

int LockOwnerState(const LockOwner& owner) {
    // A process id means something only on its own machine, so another or unknown machine ends the
    // check here.
    if (owner.machine.empty() || !EqualsNoCase(owner.machine, MachineName())) return -1;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner.pid));
    if (!process) process.Reset(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, owner.pid));
    // Being refused access proves that the process exists; other errors are taken to mean that it
    // is gone.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED ? 1 : 0;
    DWORD exitCode = 0;
    FILETIME created, exited, kernel, user;
    // A finished process can still be opened while someone holds a handle to it, so opening it
    // does not prove that it runs.
    if (GetExitCodeProcess(process.Get(), &exitCode) && exitCode != STILL_ACTIVE) return 0;
    if (GetProcessTimes(process.Get(), &created, &exited, &kernel, &user) &&
        FileTimeValue(created) != owner.started)
        return 0;  // the id now belongs to another process
    return 1;
}

FileTable::FileTable(std::string name, TableDef def, std::string owner)
    : Table(std::move(name), std::move(def)), owner_(std::move(owner)) {}

FileTable::~FileTable() {
    // A marker that cannot be cleared here is cleared by a later open's Recover once we are gone.
    if (handle_ && locked_) (void)WriteMarker(handle_.Get(), false);
}

void FileTable::Open(int mode) {
    if (handle_) {
        SetLastError(ERR_AlreadyOpen);
        return;
    }
    const int recover = recoverSeconds_;
    opaque_ = false;
    recoverSeconds_ = -1;  // a Recover applies to the next open only
    std::string file, tableName;
    SplitTableName(name_, file, tableName);
    const ModeFlags flags = FlagsOf(mode);
    UniqueHandle h(CreateFileW(win::WidePath(file).c_str(), flags.access, flags.share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        ReportWin32(GetLastError(), true);
        return;
    }
    if (!(flags.access & GENERIC_READ)) {
        // Without read access the file's contents cannot be checked: it is held as it is.
        handle_ = std::move(h);
        opaque_ = true;
        SetLastError(ERR_None);
        return;
    }
    std::string head;
    DWORD error = 0;
    if (!ReadAll(h.Get(), sizeof tf::kMagic, head, error)) {
        ReportWin32(error, true);
        return;
    }
    if (!tf::HasMagic(reinterpret_cast<const std::uint8_t*>(head.data()), head.size())) {
        handle_ = std::move(h);
        opaque_ = true;
        SetLastError(ERR_None);
        return;
    }
    std::uint64_t size = 0;
    if (!FileSize(h.Get(), size) || size > kMaxFileBytes) {
        DriverError(tf::DRV_TooLarge);
        return;
    }
    std::string bytes;
    if (!ReadAll(h.Get(), kMaxFileBytes, bytes, error)) {
        ReportWin32(error, true);
        return;
    }
    tf::FileImage image;
    int driverCode = 0;
    if (tf::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, driverCode) !=
        tf::Status::Ok) {
        DriverError(driverCode);
        return;
    }
    tf::TableImage* table = tf::FindTable(image, tableName);
    if (!table) {
        SetLastError(ERR_NotFound);
        return;
    }
    if (!tf::LayoutMatches(*table, def_)) {
        SetLastError(ERR_InvalidFile);
        return;
    }
    if (!tf::OwnerMatches(*table, owner_)) {
        DriverError(tf::DRV_WrongOwner);
        return;
    }
    markerOffset_ = static_cast<std::uint32_t>(table->sectionOffset + tf::kLockOffsetInSection);
    if (table->lock.held) {
        bool clear = false;
        if (recover >= 0) {
            LockOwner owner{table->lock.pid, table->lock.started, table->lock.machine};
            const int state = table->lock.damaged ? -1 : LockOwnerState(owner);
            const std::int64_t age = static_cast<std::int64_t>(std::time(nullptr)) - table->lock.lockedAt;
            clear = state == 0 || (state < 0 && (table->lock.damaged || age > recover));
        }
        const bool cleared = clear && WriteMarker(h.Get(), false);
        if (!cleared) {
            SetLastError(ERR_Locked);
            return;
        }
    }
    if (!table->keyChecksumOk || !tf::KeyDataValid(*table)) {
        SetLastError(ERR_BadKeyFile);
        return;
    }
    handle_ = std::move(h);
    opaque_ = false;
    locked_ = false;
    SetLastError(ERR_None);
}

// Takes the handle as an argument because Open clears a marker before handle_ is set. True only
// when the whole block was written.
bool FileTable::WriteMarker(HANDLE file, bool held) {
    if (!file || opaque_) return false;
    tf::LockMarker marker;
    if (held) {
        const LockOwner owner = CurrentLockOwner();
        marker.held = true;
        marker.pid = owner.pid;
        marker.started = owner.started;
        marker.lockedAt = static_cast<std::int64_t>(std::time(nullptr));
        marker.machine = owner.machine;
    }
    const auto block = tf::EncodeLock(marker);
    HANDLE h = file;
    LARGE_INTEGER at;
    at.QuadPart = markerOffset_;
    DWORD written = 0;
    if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) ||
        !WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) ||
        written != block.size())
        return false;
    FlushFileBuffers(h);
    return true;
}

void FileTable::Create() {
    if (handle_) {
        SetLastError(ERR_AlreadyOpen);
        return;
    }
    std::string file, tableName;
    SplitTableName(name_, file, tableName);
    tf::FileImage image;
    bool replace = false;
    UniqueHandle h(CreateFileW(win::WidePath(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h) {
        std::string bytes;
        DWORD error = 0;
        const bool read = ReadAll(h.Get(), kMaxFileBytes, bytes, error);
        h.Reset();
        if (!read) {
            ReportWin32(error, false);
            return;
        }
        int driverCode = 0;
        const tf::Status status =
            tf::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, driverCode);
        if (status == tf::Status::NotOurFormat) {
            DriverError(tf::DRV_ForeignFile);  // never overwrite another program's file
            return;
        }
        if (status != tf::Status::Ok) {
            DriverError(driverCode);
            return;
        }
        if (tf::FindTable(image, tableName)) {
            DriverError(tf::DRV_TableExists);
            return;
        }
        replace = true;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        ReportWin32(GetLastError(), false);
        return;
    }
    image.tables.push_back(tf::NewTable(tableName, def_, owner_, RandomSalt()));
    const DWORD error = WriteReplacing(file, tf::Serialize(image), replace);
    if (error) {
        ReportWin32(error, false);
        return;
    }
    SetLastError(ERR_None);
}

void FileTable::Close() {
    if (!handle_) {
        SetLastError(ERR_NotOpen);
        return;
    }
    // The marker is written through the handle, so this comes before the Reset.
    if (locked_) (void)WriteMarker(handle_.Get(), false);  // as in the destructor
    locked_ = false;
    handle_.Reset();
    opaque_ = false;
    SetLastError(ERR_None);
}

void FileTable::BuildKeys() {
    if (handle_) {
        SetLastError(ERR_AlreadyOpen);
        return;
    }
    std::string file, tableName;
    SplitTableName(name_, file, tableName);
    // Held exclusively while the new key data is prepared, so nobody changes the records meanwhile.
    UniqueHandle h(CreateFileW(win::WidePath(file).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        ReportWin32(GetLastError(), false);
        return;
    }
    std::string bytes;
    DWORD error = 0;
    if (!ReadAll(h.Get(), kMaxFileBytes, bytes, error)) {
        ReportWin32(error, false);
        return;
    }
    tf::FileImage image;
    int driverCode = 0;
    const tf::Status status =
        tf::Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image, driverCode);
    tf::TableImage* table = status == tf::Status::Ok ? tf::FindTable(image, tableName) : nullptr;
    int outcome = ERR_None;
    if (status == tf::Status::NotOurFormat)
        driverCode = tf::DRV_ForeignKeys, outcome = ERR_Driver;
    else if (status != tf::Status::Ok)
        outcome = ERR_Driver;
    else if (!table)
        outcome = ERR_NotFound;
    else if (!tf::LayoutMatches(*table, def_))
        outcome = ERR_InvalidFile;
    else if (!tf::OwnerMatches(*table, owner_))
        driverCode = tf::DRV_WrongOwner, outcome = ERR_Driver;
    else if (!tf::BuildKeyData(*table))
        driverCode = tf::DRV_DuplicateKey, outcome = ERR_Driver;
    if (outcome != ERR_None) {
        if (outcome == ERR_Driver)
            DriverError(driverCode);
        else
            SetLastError(outcome);
        return;
    }
    const std::vector<std::uint8_t> out = tf::Serialize(image);
    const std::string temp = file + ".~" + std::to_string(GetCurrentProcessId()) + ".tmp";
    // The new file is written while the old one is still held; the handle is let go just before
    // the move, which replaces the file in one step.
    error = WriteTemp(temp, out);
    h.Reset();
    const std::wstring from = win::WidePath(temp), to = win::WidePath(file);
    if (!error && !base::win::RetryWhileHeld([&] {
            return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }))
        error = GetLastError();
    if (error) {
        DeleteFileW(win::WidePath(temp).c_str());
        ReportWin32(error, false);
        return;
    }
    SetLastError(ERR_None);
}

// "recover = 30" stores 30 and returns "30". Without "=" the call only asks for the current value,
// which is empty when none is set; other keys also return an empty string, without an error.
std::string FileTable::Send(std::string_view driverString) {
    SetLastError(ERR_None);
    const std::size_t eq = driverString.find('=');
    std::string key(driverString.substr(0, eq));
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (!EqualsNoCase(key, "RECOVER")) return {};
    if (eq != std::string_view::npos) {
        int seconds = 0;
        bool digits = false;
        for (char c : driverString.substr(eq + 1)) {
            if (c == ' ') continue;
            // The limit is tested before multiplying, so the largest result is 1,000,000,009,
            // which fits an int. A bad character, as in "12x", drops the whole number and keeps
            // the earlier value.
            if (c < '0' || c > '9' || seconds > 100000000) {
                digits = false;
                break;
            }
            seconds = seconds * 10 + (c - '0');
            digits = true;
        }
        if (digits) recoverSeconds_ = seconds;
    }
    return recoverSeconds_ < 0 ? std::string() : std::to_string(recoverSeconds_);
}

void FileTable::Lock() {
    if (!handle_) {
        SetLastError(ERR_NotOpen);
        return;
    }
    // A foreign file has no marker block to write to.
    if (opaque_) {
        DriverError(tf::DRV_ForeignFile);
        return;
    }
    if (!WriteMarker(handle_.Get(), true)) {
        SetLastError(ERR_AccessDenied);
        return;
    }
    locked_ = true;
    SetLastError(ERR_None);
}

void FileTable::Unlock() {
    // Unlocking an open table that is not locked succeeds and writes nothing.
    if (!handle_ || !locked_) {
        SetLastError(handle_ ? ERR_None : ERR_NotOpen);
        return;
    }
    // If the marker cannot be cleared, the table still counts as locked, so Close or the
    // destructor tries again.
    locked_ = !WriteMarker(handle_.Get(), false);
    SetLastError(locked_ ? ERR_AccessDenied : ERR_None);
}

}  // namespace vk::tables
