// Opening tables with the standard handling of the usual troubles, and the standard warnings.
#pragma once
#include <string>
#include <string_view>

#include "runtime/tables/table.h"

namespace vk {

// Opens `table` with `mode`; on a lock sends "Recover=10" and tries once more; creates a missing
// table when `create` is set; offers a key rebuild on damaged keys. Returns only when the table is
// open: every other outcome shows its warning and stops the program.
void OpenTable(tables::Table& table, bool create, int mode = tables::kOpenReadWriteDenyNone);

// Warning numbers.
enum Warning : int {
    WARN_InvalidFile = 1,
    WARN_InvalidKey = 2,
    WARN_RebuildError = 3,
    WARN_CreateError = 4,
    WARN_CreateOpenError = 5,
    WARN_AccessError = 30,
    WARN_RecordRetrievalError = 35,
    WARN_ViewOpenError = 36,
};

// Shows warning `number` naming the table `name` and returns the button pressed (1 OK, 2 Yes),
// or stops the program where the warning says so. Unknown numbers show nothing and return 0.
int ShowWarning(int number, std::string_view name = {});

// The error text of the last table operation: the driver's own text and code for codes 90 and
// 100, otherwise the platform's text and the code.
std::string TableErrorText();

}  // namespace vk
