/*
 * Turns a folder path into a prefix that a file name can follow directly.
 */
#include "runtime/paths.h"

#include "runtime/text.h"

namespace vk {

std::string AddBackslash(std::string_view path) {
    std::string result = Cut(Clip(path), 255);
    if (result.empty() || result.back() != '\\') result += '\\';
    return result;
}

}  // namespace vk
