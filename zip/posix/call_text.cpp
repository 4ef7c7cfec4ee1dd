// Native builds take the call-set texts as UTF-8.
#include "zip/call_text.h"

namespace vkzip {

std::string CallTextToUtf8(std::string_view text) {
    return std::string(text);
}

std::string Utf8ToCallText(std::string_view utf8) {
    return std::string(utf8);
}

}  // namespace vkzip
