// Joining folders and file names.
#pragma once
#include <string>
#include <string_view>

namespace vk {

// The path without trailing blanks, ending in exactly one added '\' unless it already ends in one.
// At most 256 characters (255 of path and the backslash). A blank path gives "\".
std::string AddBackslash(std::string_view path);

}  // namespace vk
