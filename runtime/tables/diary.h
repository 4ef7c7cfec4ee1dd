// DIARY: the companion application's diary table, as this program declares it. The program never
// reads or writes its records: it opens it, tests it for exclusive use and closes it.
#pragma once
#include <string>

#include "runtime/tables/table.h"

namespace vk::tables {

// Relative to the current folder at the moment of opening.
inline constexpr const char* kDiaryTableName = "DATA\\Diary.wld\\!DIARY";
// The environment variable holding the table's owner password; blank or absent: the default.
inline constexpr const char* kDiaryOwnerVariable = "VAULTKIT_DIARY_OWNER";

// 59 fields, 3220 bytes, eleven keys in declaration order.
const TableDef& DiaryDef();

// The longest owner password the setting may hold.
inline constexpr std::size_t kDiaryOwnerMax = 511;

// The owner password the table is opened with. Never log or show it. Blank when the setting is
// longer than kDiaryOwnerMax characters (DiaryOwnerSettingTooLong).
std::string DiaryOwnerPassword();
// True when the setting holds more than kDiaryOwnerMax characters: the program refuses it rather
// than open the table with another password.
bool DiaryOwnerSettingTooLong();

}  // namespace vk::tables
