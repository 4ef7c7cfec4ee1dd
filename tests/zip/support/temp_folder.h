// A unique temporary folder for one test, removed with everything in it afterwards.
#pragma once
#include <filesystem>
#include <set>
#include <string>

namespace vkzip::testing {

class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

  private:
    std::filesystem::path path_;
};

// Every file and folder under `root`, relative, with '/' separators.
std::set<std::string> ListTree(const std::filesystem::path& root);

}  // namespace vkzip::testing
