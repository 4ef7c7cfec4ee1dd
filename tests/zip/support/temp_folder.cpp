/*
 * Gives each test a new folder under the system's temporary directory and deletes the tree when
 * the object goes out of scope; ListTree then lets a test compare what was left on disk.
 */
#include "zip/support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <random>

namespace vkzip::testing {

TempFolder::TempFolder() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("vkzipread-" + std::to_string(rd()) + "-" + std::to_string(counter++));
        std::error_code ec;
        // False for a folder that already exists, so a taken name leads to another round with a
        // new number.
        if (std::filesystem::create_directory(path_, ec)) break;
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::set<std::string> ListTree(const std::filesystem::path& root) {
    std::set<std::string> out;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it)
        out.insert(std::filesystem::relative(it->path(), root).generic_string());
    return out;
}

}  // namespace vkzip::testing
