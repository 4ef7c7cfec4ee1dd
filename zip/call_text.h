// Texts of the call sets (LSZIP_, LSUZ_): in the ANSI code page on Windows, UTF-8 natively. The library
// itself works in UTF-8; a caller that holds a call-set text (a path the extracting calls gave back)
// and wants the library's C++ calls converts it here.
#pragma once
#include <string>
#include <string_view>

namespace vkzip {

// A call-set text as UTF-8. Characters that do not convert are kept as they are.
std::string CallTextToUtf8(std::string_view text);
// UTF-8 as a call-set text. Characters the code page lacks become its default character.
std::string Utf8ToCallText(std::string_view utf8);

}  // namespace vkzip
