/*
 * Finds leaks by measuring from outside the code under test. The count of live objects is the
 * known limit less the brushes that can still be made, and the property search walks a window and
 * its descendants, passing one PropScan through the Windows callbacks.
 */
#include "support/gui_leaks.h"

#if defined(_WIN32)
#include <cstring>

namespace vk::test {

namespace {

constexpr int kWineLimit = 65480;

int Headroom() {
    std::vector<HBRUSH> made;
    made.reserve(kWineLimit);
    for (;;) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        made.push_back(b);
        if (made.size() > 200000) break;  // no limit in sight: not a system this counts on
    }
    // Freed before returning, or the process would have no GDI objects left. With 65,400 brushes
    // made, LiveGdiObjects gives 80.
    for (HBRUSH b : made) DeleteObject(b);
    return static_cast<int>(made.size());
}

struct PropScan {
    const std::vector<std::string>* prefixes;
    std::vector<std::string>* found;
    HWND hwnd;
};

BOOL CALLBACK OneProp(HWND, LPSTR name, HANDLE, ULONG_PTR param) {
    auto* scan = reinterpret_cast<PropScan*>(param);
    // For such a property the pointer holds a small number, and comparing it as text would read an
    // invalid address.
    if (reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF) return TRUE;  // an atom without a name
    for (const std::string& p : *scan->prefixes) {
        if (std::strncmp(name, p.c_str(), p.size()) == 0) {
            char cls[64] = {};
            GetClassNameA(scan->hwnd, cls, sizeof(cls));
            scan->found->push_back(std::string(name) + "@" + cls);
            // A name that matches two prefixes is listed once.
            break;
        }
    }
    return TRUE;
}

void ScanWindow(HWND hwnd, PropScan& scan) {
    // Updated for each window, so a match is reported with the class of the window that holds it.
    scan.hwnd = hwnd;
    EnumPropsExA(hwnd, &OneProp, reinterpret_cast<LPARAM>(&scan));
}

BOOL CALLBACK OneChild(HWND hwnd, LPARAM param) {
    ScanWindow(hwnd, *reinterpret_cast<PropScan*>(param));
    return TRUE;
}

}  // namespace

int GdiObjectLimit() {
    return kWineLimit;
}

int LiveGdiObjects() {
    return kWineLimit - Headroom();
}

std::vector<std::string> PropertiesWithPrefix(HWND top, const std::vector<std::string>& prefixes,
                                              bool descendants) {
    std::vector<std::string> found;
    if (!top || !IsWindow(top)) return found;
    PropScan scan{&prefixes, &found, top};
    ScanWindow(top, scan);
    if (descendants) EnumChildWindows(top, &OneChild, reinterpret_cast<LPARAM>(&scan));
    return found;
}

}  // namespace vk::test
#endif
