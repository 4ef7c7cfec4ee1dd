// BACKUPHIST: the in-memory list of the archives of a backup folder, newest first by its key.
#pragma once
#include "runtime/tables/table.h"

namespace vk::tables {

// Identifies the table only; nothing is written to disk.
inline constexpr const char* kBackupHistName = "DATA\\BACKHIST";

// Field numbers (0-based) of the record, 263 bytes.
enum BackupHistField : int {
    BAC_DATE = 0,      // last change of the archive file, day number
    BAC_TIME = 1,      // last change of the archive file, time value
    BAC_FILENAME = 2,  // the archive's file name without its folder, 255 characters
};
inline constexpr int kBackupHistFilenameSize = 255;

// Key numbers.
enum BackupHistKey : int {
    BAC_BYDATETIME = 0,  // -BAC:DATE, -BAC:TIME, +BAC:FILENAME: newest first
};

const TableDef& BackupHistDef();

}  // namespace vk::tables
