#include "runtime/host.h"

namespace vk {
namespace {
HostServices* g_installed = nullptr;
}

HostServices& Host() {
    return g_installed != nullptr ? *g_installed : DefaultHost();
}

HostServices* SetHost(HostServices* host) {
    HostServices* previous = g_installed;
    g_installed = host;
    return previous;
}

}  // namespace vk
