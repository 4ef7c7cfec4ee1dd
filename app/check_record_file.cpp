// The record of checks on disk.
#include <windows.h>

#include <string>

#include "app/check_record.h"
#include "runtime/paths.h"
#include "runtime/win32/scoped_win.h"
#include "runtime/win32/wide.h"

namespace vk {

namespace {

std::string RecordPath(const std::string& backupFolder) {
    return AddBackslash(backupFolder) + std::string(kCheckRecordName);
}

// The record is small; anything larger than this is not one and is not read.
constexpr DWORD kRecordMaxBytes = 4u << 20;

}  // namespace

CheckRecord ReadCheckRecord(const std::string& backupFolder) {
    // Shares reading, writing and deletion, so that this handle does not keep others from opening
    // the file meanwhile.
    win::UniqueHandle h(CreateFileW(win::Wide(RecordPath(backupFolder)).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return {};
    LARGE_INTEGER size{};
    // Tested before the buffer is allocated; the limit also keeps the size within the DWORD that
    // ReadFile takes.
    if (!GetFileSizeEx(h.Get(), &size) || size.QuadPart > kRecordMaxBytes) return {};
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() && !ReadFile(h.Get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr))
        return {};
    // Fewer bytes may arrive than the size announced; the zero bytes left over would otherwise be
    // parsed as text.
    text.resize(read);
    return ParseCheckRecord(text);
}

bool WriteCheckRecord(const std::string& backupFolder, const CheckRecord& record) {
    const std::string path = RecordPath(backupFolder);
    const std::string temporary = path + ".tmp";
    const std::string text = CheckRecordText(record);
    {
        // Opened without sharing: while one writer holds the temporary file, a second one fails
        // here and returns false.
        win::UniqueHandle h(CreateFileW(win::Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h) return false;
        DWORD wrote = 0;
        // An empty text skips the write, and `wrote` stays 0 and matches. The flush comes before
        // the move, so that the record is replaced only by bytes already handed to the disk.
        const bool ok = (text.empty() ||
                         WriteFile(h.Get(), text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr)) &&
                        wrote == text.size() && FlushFileBuffers(h.Get());
        if (!ok) {
            // The handle shares nothing, so the deletion would fail while it is open. For the same
            // reason the block ends before the move below.
            h.Reset(nullptr);
            (void)DeleteFileW(win::Wide(temporary).c_str());
            return false;
        }
    }
    if (MoveFileExW(win::Wide(temporary).c_str(), win::Wide(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    (void)DeleteFileW(win::Wide(temporary).c_str());
    return false;
}

bool RecordCheck(const std::string& backupFolder, const CheckEntry& entry) {
    CheckRecord record = ReadCheckRecord(backupFolder);
    SetCheck(record, entry);
    return WriteCheckRecord(backupFolder, record);
}

}  // namespace vk
