/*
 * Gives the program one shared DIARY table and pairs its opens and closes through
 * GLO.DIARYOPENCOUNT. Nested users call OpenDiary and CloseDiary in matching pairs; only the
 * outermost pair opens and closes the table.
 */
#include "runtime/tables/diary.h"

#include "app/state.h"
#include "filesvc/filesvc.h"
#include "runtime/host.h"
#include "runtime/win32/file_table.h"

namespace vk {

tables::Table& DiaryTable() {
    // Built on the first call, so the owner password is read once and kept for later calls.
    static tables::FileTable diary(tables::kDiaryTableName, tables::DiaryDef(), tables::DiaryOwnerPassword());
    return diary;
}

void OpenDiary() {
    if (tables::DiaryOwnerSettingTooLong())
        Host().Stop(std::string("The owner password in ") + tables::kDiaryOwnerVariable + " is longer than " +
                    std::to_string(tables::kDiaryOwnerMax) +
                    " characters, so the DIARY table cannot be opened with it.|Set it to the DIARY table's "
                    "owner password, or remove it to use the built-in one.");
    if (GLO.DIARYOPENCOUNT == 0) OpenTable(DiaryTable(), true);
    ++GLO.DIARYOPENCOUNT;
}

void CloseDiary() {
    // An unmatched close must not take the count below zero: at -1 the next OpenDiary would skip
    // opening the table.
    if (GLO.DIARYOPENCOUNT <= 0) return;
    if (--GLO.DIARYOPENCOUNT == 0) DiaryTable().Close();
}

}  // namespace vk
