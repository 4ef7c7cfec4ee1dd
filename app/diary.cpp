#include "runtime/tables/diary.h"

#include "app/state.h"
#include "filesvc/filesvc.h"
#include "runtime/win32/file_table.h"

namespace vk {

tables::Table& DiaryTable() {
    static tables::FileTable diary(tables::kDiaryTableName, tables::DiaryDef(), tables::DiaryOwnerPassword());
    return diary;
}

void OpenDiary() {
    if (GLO.DIARYOPENCOUNT == 0) OpenTable(DiaryTable(), true);
    ++GLO.DIARYOPENCOUNT;
}

void CloseDiary() {
    if (GLO.DIARYOPENCOUNT <= 0) return;
    if (--GLO.DIARYOPENCOUNT == 0) DiaryTable().Close();
}

}  // namespace vk
