#include "app/password.h"

#include "runtime/text.h"

namespace vk {

std::string ArchivePassword(std::string_view password) {
    return Cut(Clip(password), kArchivePasswordMax);
}

}  // namespace vk
