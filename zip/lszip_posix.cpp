// Native builds have no window to notify and take texts as UTF-8.
#include "zip/lszip_state.h"

namespace vkzip::lszip {

std::string FromCallText(const char* text) {
    return text ? std::string(text) : std::string();
}
std::string ToCallText(std::string_view utf8) {
    return std::string(utf8);
}
void Notify(const State&, int, std::string_view, bool) {}

}  // namespace vkzip::lszip
