// Native builds have no window to notify.
#include "zip/lszip_state.h"

namespace vkzip::lszip {

void Notify(const State&, int, std::string_view, bool) {}

}  // namespace vkzip::lszip
