// Temporary files of the writer and the extractor, and how a later run tells a stale one from one
// that a live run is still using.
//
// Every run (one archive written, one extraction) takes a random run number R and holds a lock file
// "~vkR.tmp" (R in eight hexadecimal digits) in its folder for as long as it lives: the writer in the
// archive's folder, the extractor in the destination. Its temporary files are "~vkR-n.tmp" beside
// their targets. So every temporary file of ours matches "~vk*.tmp", and one is stale exactly when
// nobody holds the lock file of its run: the run has ended, or its process was killed. A lock is held
// through an open handle (Windows: opened without sharing and deleted when closed; POSIX: an flock),
// so it lets go by itself when the process dies.
//
// An extraction writes thousands of files: it keeps its temporary files in a stage folder
// "~vkR-0.tmp" beside the targets, spread over up to 64 bucket folders "00".."3f". Creating a name
// that does not exist yet costs a scan of the whole folder where names are looked up without regard
// to case by reading the folder (Wine), so small buckets keep that cheap; renames from a bucket onto
// an existing target need no scan.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zip/files.h"

namespace vkzip::temporary {

// True when `fileName` (no folder) has the form of our temporary files or locks; `run` then receives R.
bool IsOurs(std::string_view fileName, std::uint32_t* run = nullptr);
std::string LockName(std::uint32_t run);
// The name of run `run`'s stage folder, "~vkR-0.tmp".
std::string StageName(std::uint32_t run);

// One run's lock and the names of its temporary files.
class Run {
  public:
    Run() = default;
    ~Run();  // lets go of the lock and removes its file
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Takes a new run number and holds its lock in `folder`. A zip result code.
    [[nodiscard]] int Start(const std::string& folder);
    bool Started() const { return lock_ != nullptr; }
    std::uint32_t Number() const { return number_; }
    // A name "~vkR-n.tmp" in `folder` (the folder of the file it stands in for) that nothing has now.
    std::string NameIn(const std::string& folder);
    // A name "~vkR-n.tmp" in a bucket of this run's stage folder in `folder`, made as needed; empty
    // when a folder cannot be made (`result`, when given, then says why: VKZ_ERR_DISK_FULL or
    // VKZ_ERR_CREATE).
    std::string StagedNameIn(const std::string& folder, int* result = nullptr);
    // Removes the (empty) bucket and stage folders of `folder` that StagedNameIn made.
    void RemoveStages();

  private:
    std::string NextName();  // "~vkR-n.tmp" with the next n
    std::uint32_t number_ = 0;
    std::uint32_t next_ = 1;  // "-0" names the stage folder
    std::string lockPath_;
    std::unique_ptr<files::Lock> lock_;
    std::vector<std::string> madeFolders_;      // stage folders and buckets, parents first
    std::map<std::string, bool> readyFolders_;  // stage folders and buckets there; true: made by this run
};

// Removes the stale temporary files, locks and stage folders of ours from `folder`, whose runs held
// their locks in `lockFolder` (the same folder, or the destination above it). Files of live runs are
// left alone, and nothing that does not match the pattern is touched. Counts the files removed.
[[nodiscard]] int RemoveStale(const std::string& folder, const std::string& lockFolder, std::size_t& removed);

// Removes the stage folder `stage` (a path): our files in its buckets, the buckets, then itself.
// Counts the files removed; VKZ_ERR_WRITE when something stays.
[[nodiscard]] int RemoveStageFolder(const std::string& stage, std::size_t& removed);

// FileSystem::Replace onto a target that may be read-only (Windows refuses to replace one): the
// attribute is cleared for the step and set again on the file that has the name afterwards, so a
// read-only data file stays read-only, restored or put back.
[[nodiscard]] int ReplaceOnto(const std::string& from, const std::string& to);
// FileSystem::RemoveFile that also removes a read-only file (a second name of a read-only file is
// read-only too, and Windows refuses to remove it).
[[nodiscard]] int RemoveName(const std::string& path);

// `folder` and `name` joined with the platform's separator.
std::string Join(const std::string& folder, const std::string& name);
// The folder part of `path` ("." when there is none).
std::string FolderOf(const std::string& path);
// `relative` ('/' separators) is a staged name of ours for a file in the folder `targetFolder`
// ("" or ending in '/'): "<targetFolder>~vkR-0.tmp/<bucket>/~vkR-n.tmp", or one of ours beside it.
bool IsStagedBeside(std::string_view relative, std::string_view targetFolder);

}  // namespace vkzip::temporary
