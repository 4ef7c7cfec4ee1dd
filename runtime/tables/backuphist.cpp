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
            // The name, compared without regard to case as Windows names are, tells apart archives
            // written at the same moment, so that locating by the key finds the one archive meant.
            {"BAC:BYDATETIME", {{BAC_DATE, true}, {BAC_TIME, true}, {BAC_FILENAME, false}}, true, true},
        },
    };
    return def;
}

}  // namespace vk::tables
