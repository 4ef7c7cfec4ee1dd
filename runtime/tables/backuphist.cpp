#include "runtime/tables/backuphist.h"

namespace vk::tables {

const TableDef& BackupHistDef() {
    static const TableDef def{
        {
            {"BAC:DATE", FieldType::Long, 4},
            {"BAC:TIME", FieldType::Long, 4},
            {"BAC:FILENAME", FieldType::String, kBackupHistFilenameSize},
        },
        {
            {"BAC:BYDATETIME", {{BAC_DATE, true}, {BAC_TIME, true}}, true, false},
        },
    };
    return def;
}

}  // namespace vk::tables
