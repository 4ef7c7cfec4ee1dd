// Result codes of the zip layer: zero or more is success, each failure its own negative number.
// The codes, their texts and their documentation come from one list, zip/result_list.h.
#pragma once
#include "zip/result_list.h"

namespace vkzip {

enum Result : int {
#define VKZ_RESULT_ENUM(name, value, text, meaning) name = value,
    VKZ_RESULT_LIST(VKZ_RESULT_ENUM)
#undef VKZ_RESULT_ENUM
};

// English text of a result.
const char* ResultText(int result);

}  // namespace vkzip
