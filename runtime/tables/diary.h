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

// The owner password the table is opened with. Never log or show it.
std::string DiaryOwnerPassword();

}  // namespace vk::tables
