/*
 * Gives each test a folder of its own and cleans up after it. The constructor creates the folder
 * under a random name, adds DATA if asked and makes it current; the destructor reverses this, and
 * the file helpers resolve their names against the root in between. The current folder belongs to
 * the whole process, so two of these objects must be destroyed in the reverse order of their
 * making.
 */
#include "tests/support/companion_folder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <system_error>

#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace vk::test {
namespace {

// Backslash is an ordinary character in file names outside Windows, so both kinds are turned into
// the platform's own separator before the path is built.
fs::path Relative(std::string_view relative) {
    std::string r(relative);
    for (char& c : r) {
        if (c == '\\' || c == '/') c = static_cast<char>(fs::path::preferred_separator);
    }
    return fs::path(r);
}

}  // namespace

std::string MakeUniqueTempFolder(std::string_view stem) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    // %TEMP% itself (the system's temporary-path rule would prefer TMP).
    const std::optional<std::string> temp = ReadEnv("TEMP");
    const fs::path base =
        temp && !temp->empty() && fs::is_directory(*temp, ec) ? fs::path(*temp) : fs::temp_directory_path(ec);
    std::random_device rd;
    // create_directory returns false when the name is already taken, so a folder left by another
    // run is never adopted; the next attempt draws a new name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << stem << '-' << std::hex << rd() << '-' << counter++ << '-'
             << (std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFF);
        const fs::path p = base / name.str();
        if (fs::create_directory(p, ec)) return p.string();
    }
    ADD_FAILURE() << "cannot create a temporary folder under " << base.string();
    return {};
}

void RemoveTree(const std::string& path) {
    // An empty path means that the folder could not be created, so there is nothing to delete.
    if (path.empty()) return;
    std::error_code ec;
    // Read-only files would stop the removal on Windows.
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignore;
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignore);
    }
    fs::remove_all(path, ec);
}

CompanionFolder::CompanionFolder(bool withData, bool makeCurrent) {
    root_ = MakeUniqueTempFolder("vk-app");
    std::error_code ec;
    if (withData) fs::create_directory(fs::path(root_) / "DATA", ec);
    if (makeCurrent && !root_.empty()) {
        // Read before the switch, as the destructor needs it to go back.
        previousCurrent_ = fs::current_path(ec).string();
        fs::current_path(root_, ec);
        // Set only when the switch worked, so the destructor does not restore a folder that was
        // never left.
        madeCurrent_ = !ec;
        if (ec) ADD_FAILURE() << "cannot make " << root_ << " the current folder: " << ec.message();
    }
}

CompanionFolder::~CompanionFolder() {
    std::error_code ec;
    // Has to come before the removal: Windows does not delete a folder that is some process's
    // current folder.
    if (madeCurrent_) fs::current_path(previousCurrent_, ec);
    RemoveTree(root_);
}

std::string CompanionFolder::PathOf(std::string_view relative) const {
    return (fs::path(root_) / Relative(relative)).string();
}

bool CompanionFolder::WriteFile(std::string_view relative, std::string_view contents) const {
    const fs::path p = fs::path(root_) / Relative(relative);
    std::error_code ec;
    // Errors are ignored here because a missing parent makes the open below fail, which the return
    // value reports.
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return static_cast<bool>(out);
}

std::string CompanionFolder::ReadFile(std::string_view relative) const {
    std::ifstream in(fs::path(root_) / Relative(relative), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool CompanionFolder::Exists(std::string_view relative) const {
    std::error_code ec;
    return fs::exists(fs::path(root_) / Relative(relative), ec);
}

}  // namespace vk::test
