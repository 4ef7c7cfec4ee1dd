#include "app/state.h"

namespace vk {

GlobalValues GLO;
MainWindowValues LOC;

}  // namespace vk
