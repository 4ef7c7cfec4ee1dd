// A temporary companion-application folder for tests: a unique folder under the temporary folder,
// with its DATA sub-folder unless asked otherwise, made the current folder while it lives. The old
// current folder is put back and the folder deleted, with everything in it, on destruction.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace vk::test {

class CompanionFolder {
  public:
    explicit CompanionFolder(bool withData = true, bool makeCurrent = true);
    ~CompanionFolder();
    CompanionFolder(const CompanionFolder&) = delete;
    CompanionFolder& operator=(const CompanionFolder&) = delete;

    // The folder, without a trailing separator.
    const std::string& Root() const { return root_; }
    // Root joined with a relative name ("DATA", "DATA\\Diary.wld"); '\\' and '/' both accepted.
    std::string PathOf(std::string_view relative) const;
    std::string Data() const { return PathOf("DATA"); }
    // Writes a file below Root (folders created as needed); false on failure.
    bool WriteFile(std::string_view relative, std::string_view contents) const;
    // The file's contents, or empty when it cannot be read.
    std::string ReadFile(std::string_view relative) const;
    bool Exists(std::string_view relative) const;

  private:
    std::string root_;
    std::string previousCurrent_;
    bool madeCurrent_ = false;
};

// A fresh unique folder under the temporary folder (created); its path without a trailing separator.
std::string MakeUniqueTempFolder(std::string_view stem);
// Deletes a folder tree; quietly does nothing when it does not exist.
void RemoveTree(const std::string& path);

// GoogleTest fixture around CompanionFolder. Override WithData() to start without DATA.
class CompanionFolderTest : public ::testing::Test {
  protected:
    void SetUp() override { app_ = std::make_unique<CompanionFolder>(WithData()); }
    void TearDown() override { app_.reset(); }
    virtual bool WithData() const { return true; }
    CompanionFolder& App() { return *app_; }

  private:
    std::unique_ptr<CompanionFolder> app_;
};

}  // namespace vk::test
