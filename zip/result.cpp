/*
 * Turns a result code into its English text through a switch generated from the shared list, with
 * a fallback for unlisted negatives.
 */
#include "zip/result.h"

namespace vkzip {

const char* ResultText(int result) {
    if (result > 0) result = VKZ_OK;  // a count of members written
    switch (result) {
#define VKZ_RESULT_CASE(name, value, text, meaning) \
    case name:                                      \
        return text;
        VKZ_RESULT_LIST(VKZ_RESULT_CASE)
#undef VKZ_RESULT_CASE
    }
    return "Unknown error";
}

}  // namespace vkzip
