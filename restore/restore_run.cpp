#include "restore/restore_run.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/password.h"
#include "base/text.h"
#include "restore/restore_progress.h"
#include "restore/restore_recovery.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/progress_display.h"
#include "runtime/win32/services.h"
#include "runtime/win32/wide.h"
#include "runtime/win32/window.h"
#include "zip/lsuz.h"
#include "zip/result.h"
#include "zip/writer.h"

namespace vk {

namespace {

// The path of `target` below `folder` ('/' separators), or empty when it does not lie below it.
std::string RelativeTo(const std::string& folder, const std::string& target) {
    if (target.size() <= folder.size() || !EqualsNoCase(target.substr(0, folder.size()), folder)) return {};
    std::string rel = target.substr(folder.size());
    for (char& c : rel)
        if (c == '\\') c = '/';
    return rel;
}

// The archive path of a restore holds at most this many characters; a safety archive must fit it to
// be restored in its turn.
constexpr std::size_t kArchivePathCapacity = 255;

// Saves the files a restore will replace as a data backup (members DATA/<name>) into `folder`, so
// restoring it puts them back. Returns a zip result; `name` and `path` receive the archive's name.
int WriteSafetyArchive(const ExtractionRequest& request, const std::string& folderText,
                       const std::vector<std::string>& targets, std::string& name, std::string& path,
                       ExtractionObserver& observer) {
    const std::string folder = AddBackslash(folderText);
    std::int32_t date = 0, time = 0;
    Now(date, time);
    name = SafetyArchiveName(Clip(request.prefix), date, time);
    path = folder + name;
    // Two restores within one second: keep the earlier safety archive and number the later one.
    const std::string stem = name.substr(0, name.size() - 4);
    for (int n = 2; Exists(path) && n < 100; ++n) {
        name = stem + " (" + std::to_string(n) + ").zip";
        path = folder + name;
    }
    if (base::CharacterCount(path) > kArchivePathCapacity) return vkzip::VKZ_ERR_CREATE;
    const std::string destination = AddBackslash(request.destination);
    std::vector<vkzip::SourceFile> files;
    for (const std::string& target : targets) {
        const std::string rel = RelativeTo(destination, target);
        if (rel.empty()) return vkzip::VKZ_ERR_ARGUMENT;
        files.push_back({target, "DATA/" + rel});  // UTF-8, as the writer takes them
    }
    vkzip::WriteOptions options;
    options.progress = [&observer](int percent, std::string_view member) {
        (void)observer.Progress(percent, member);
    };
    if (!ArchivePassword(request.password).empty()) {
        // Protected as the backup run protects its archives.
        options.protection = request.zipCrypto ? vkzip::Protection::ZipCrypto : vkzip::Protection::Aes256;
        options.password = ArchivePassword(request.password);
    }
    const int written = vkzip::WriteArchive(path, files, options);
    if (written != vkzip::VKZ_ERR_PASSWORD_CODE_PAGE) return written;
    // A password ZipCrypto cannot hold: the copy is protected with AES-256, which the restore reads too.
    options.protection = vkzip::Protection::Aes256;
    return vkzip::WriteArchive(path, files, options);
}

// The name of a data file as the user knows it: "DATA\" and its path in the data folder.
std::string DataName(const ExtractionRequest& request, const std::string& target) {
    std::string rel = RelativeTo(AddBackslash(request.destination), target);
    for (char& c : rel)
        if (c == '/') c = '\\';
    return "DATA\\" + (rel.empty() ? target : rel);
}

// The first of the files that another program holds open; empty when none.
std::string FirstHeldOpen(const std::vector<std::string>& targets) {
    for (const std::string& target : targets)
        if (HeldOpen(target)) return target;
    return {};
}

// Where the safety archive went, or that the restore goes on without one.
struct Safety {
    bool proceed = false;  // false: the user chose not to restore
    std::string name, path, folder;
    bool inDefaultFolder = false;
};

// `observer` shows the writing; `beforeQuestion` closes its display before the question below.
Safety SaveReplacedFiles(const ExtractionRequest& request, const std::vector<std::string>& targets,
                         ExtractionObserver& observer, const std::function<void()>& beforeQuestion) {
    Safety safety;
    if (targets.empty()) {
        safety.proceed = true;
        return safety;
    }
    std::vector<std::string> folders = {Clip(request.backupFolder)};
    const std::string fallback = Clip(request.defaultFolder);
    if (!fallback.empty() && !EqualsNoCase(AddBackslash(fallback), AddBackslash(folders[0])))
        folders.push_back(fallback);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) (void)MakeFolder(folders[i]);
        std::string name, path;
        if (WriteSafetyArchive(request, folders[i], targets, name, path, observer) >= 0) {
            safety = {true, name, path, folders[i], i > 0};
            return safety;
        }
    }
    beforeQuestion();
    safety.proceed = observer.RestoreWithoutSafetyCopy();
    return safety;
}

std::uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Megabytes(std::uint64_t bytes) {
    const std::uint64_t tenths = (bytes * 10 + (1u << 20) - 1) / (1u << 20);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

bool VolumeOf(const std::string& folder, std::string& volume, std::uint64_t& free) {
    wchar_t root[MAX_PATH + 1] = {};
    ULARGE_INTEGER available{};
    if (!GetVolumePathNameW(win::Wide(folder).c_str(), root, MAX_PATH + 1) ||
        !GetDiskFreeSpaceExW(root, &available, nullptr, nullptr))
        return false;
    volume = win::Utf8(root);
    free = available.QuadPart;
    return true;
}

// Before anything is written: the restored files need room on the data folder's volume while the
// old ones are still there, and the safety archive (at most the size of the files it saves) room on
// the backup folder's, the same volume or another. Empty when both fit or the room is not known.
std::string RoomProblem(const ExtractionRequest& request, const std::string& destination,
                        const std::vector<std::string>& targets, std::uint64_t restored) {
    std::uint64_t saved = 0;
    for (const std::string& t : targets) saved += FileSize(t);
    constexpr std::uint64_t kSlack = 1u << 20;  // directories, headers, the journal
    std::string dataVolume, backupVolume;
    std::uint64_t dataFree = 0, backupFree = 0;
    if (!VolumeOf(destination, dataVolume, dataFree)) return {};
    std::uint64_t neededHere = restored + kSlack;
    bool both = false;
    if (!targets.empty() && VolumeOf(AddBackslash(request.backupFolder), backupVolume, backupFree)) {
        if (EqualsNoCase(backupVolume, dataVolume)) {
            neededHere += saved;
            both = true;
        } else if (saved + kSlack > backupFree) {
            return "The data has not been restored: there is not enough room for the safety copy of the "
                   "files it would replace.|It needs " +
                   Megabytes(saved + kSlack) + " in " + Clip(request.backupFolder) + ", and " +
                   Megabytes(backupFree) + " is free there.";
        }
    }
    if (neededHere <= dataFree) return {};
    return "The data has not been restored: there is not enough room on the disk.|It needs " +
           Megabytes(neededHere) +
           (both ? " (the restored files and the safety copy of the files they replace)"
                 : " (the restored files)") +
           ", and " + Megabytes(dataFree) + " is free.";
}

// The restore window's observer: the progress window while the steps run, then the messages.
class WindowObserver : public ExtractionObserver {
  public:
    void Opened(const std::string& archive, const std::string& destination) override {
        // Input stays off in the restore window while the progress window shows the steps.
        if (ui::Window* owner = ui::CurrentWindow()) blocked = std::make_unique<ui::InputBlocked>(*owner);
        progress = RestoreProgress::Open(archive, destination);
    }
    void Step(std::string_view title) override {
        if (progress) progress->Step(title);
    }
    bool Progress(int percent, std::string_view name) override {
        return progress ? progress->Report(percent, name) : true;
    }
    void Closing() override {  // the progress window goes before any message
        progress.reset();
        blocked.reset();
    }

    void CannotOpen(const std::string& archive) override {
        // A name the list offers but that cannot be opened (moved since): the user chooses another.
        Host().Message("ArchiveName ERROR: " + archive +
                           "||This backup cannot be opened: it is not a file, or it was moved, renamed or "
                           "deleted, or its name cannot be used. Choose another backup.",
                       "", Icon::None, BUTTON_OK, BUTTON_OK);
    }
    // The three refusals end the program: the message first, then the stop.
    void Refused(const std::string& text) override {
        Host().Message(text, "", Icon::None, BUTTON_OK, BUTTON_OK);
        Host().Stop("");
    }
    // The number first, as the program has always shown it, then the reason in words: which member
    // and what is wrong with it where the zip layer knows (a method it does not read, an unsafe name).
    void ExtractFailed(int result) override { ExtractFailed(result, {}); }
    void ExtractFailed(int result, const std::string& note) {
        std::string reason = vkzip::LsuzLastReason();
        if (reason.empty()) reason = vkzip::ResultText(result);
        if (reason.back() != '.') reason += '.';
        Host().Message("Error extracting data - ERROR #: " + std::to_string(result) + "|" + reason + note, "",
                       Icon::None, BUTTON_OK, BUTTON_OK);
    }
    void NotPutBack(int result, const std::string& safetyPath) override {
        ExtractFailed(
            result,
            "|Close every program that uses the data files and start VaultKit again: it then finishes "
            "putting them back." +
                (safetyPath.empty() ? std::string()
                                    : "|The files this restore replaced are saved in " + safetyPath));
    }
    void HeldOpen(const std::string& dataName, const std::string& prefix) override {
        Host().Message("Error extracting data - ERROR #: " + std::to_string(vkzip::VKZ_ERR_REPLACE) + "|" +
                           dataName + " is open in another program: close " + Clip(prefix) +
                           " on every workstation and try again.",
                       "", Icon::None, BUTTON_OK, BUTTON_OK);
    }
    void NoRoom(const std::string& text) override {
        Host().Play(Sound::Exclamation);
        Host().Message(text, "Restore Data", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
    }
    bool RestoreWithoutSafetyCopy() override {
        Host().Play(Sound::Exclamation);
        const int answer = Host().Message(
            "The files that this restore replaces cannot be saved first.|Restore without a safety copy?",
            "Restore Data", Icon::Exclamation, BUTTON_YES | BUTTON_NO, BUTTON_NO);
        return answer == BUTTON_YES;
    }
    void Restored(const std::string& safetyPath, bool inDefaultFolder) override {
        Host().Play(Sound::Asterisk);
        Host().Message("The data has been restored.|Press OK to continue", "Data Restored", Icon::Information,
                       BUTTON_OK, BUTTON_OK);
        if (inDefaultFolder)
            Host().Message(
                "The backup folder cannot take the copy of the files that this restore replaced, so "
                "it was saved in the default backup folder:|" +
                    safetyPath,
                "Restore Data", Icon::Information, BUTTON_OK, BUTTON_OK);
    }

  private:
    std::unique_ptr<ui::InputBlocked> blocked;
    std::unique_ptr<RestoreProgress> progress;
};

}  // namespace

std::string SafetyArchiveName(const std::string& prefix, int date, int time) {
    return Clip(prefix) + " Before Restore_" + Format(date, "D12") + "_" + Format(time, "T05") + ".zip";
}

std::unique_ptr<ExtractionObserver> RestoreWindowObserver() {
    return std::make_unique<WindowObserver>();
}

ExtractionOutcome ExtractionRun(const ExtractionRequest& request) {
    WindowObserver observer;
    return ExtractionRun(request, observer);
}

ExtractionOutcome ExtractionRun(const ExtractionRequest& request, ExtractionObserver& observer) {
    ExtractionOutcome outcome;
    const ExtractionSteps& steps = request.steps;
    const std::string archive = Cut(Clip(request.archivePath), 255);
    const std::string destination = Cut(Clip(request.destination), 255);
    // The extracting calls take UTF-8, as the program carries its text.
    if (LSUZ_ZIPNAME(archive.c_str()) == 0) {
        observer.CannotOpen(archive);
        return outcome;
    }
    if (LSUZ_INCLUDE("*.*") == 0) {
        observer.Refused("FileSpec ERROR: *.*");
        LSUZ_RESET();
        return outcome;
    }
    if (LSUZ_EXTRACTTO(destination.c_str()) == 0) {
        observer.Refused("Destination ERROR: " + destination);
        LSUZ_RESET();
        return outcome;
    }
    const base::SecretText password = ArchivePassword(request.password);
    if (!password.empty()) (void)LSUZ_PASSWORD(password.c_str());
    // A restore that an earlier run left half done is finished first: the files this one would
    // replace and save must be a whole set.
    if (steps.recover && !RecoverInterruptedRestore(destination)) {
        LSUZ_RESET();
        return outcome;
    }
    RemoveStaleTemporaries(Clip(request.backupFolder));
    RemoveStaleTemporaries(Clip(request.defaultFolder));

    observer.Opened(archive, destination);
    vkzip::LsuzProgress(
        [&observer](int percent, const std::string& name) { return observer.Progress(percent, name); });
    auto done = [&] {  // the progress display goes before any outcome is told
        vkzip::LsuzProgress({});
        observer.Closing();
    };

    constexpr int kTestOnly = 1, kReplace = 3, kDataFolder = 2;
    // Every member is checked and verified before the safety archive is written or a file replaced.
    observer.Step("Restore: checking the archive");
    int result = LSUZ_EXECUTE(kTestOnly, kDataFolder);
    std::vector<std::string> targets;
    std::uint64_t bytes = 0;
    if (result >= 0) result = vkzip::LsuzTargetsToReplace(kDataFolder, targets, &bytes);
    if (result < 0) {
        done();
        observer.ExtractFailed(result);
        LSUZ_RESET();
        return outcome;
    }
    outcome.checked = true;
    if (!steps.extract) {
        done();
        observer.Checked();
        LSUZ_RESET();
        return outcome;
    }
    // A file the companion application holds open cannot be replaced: say so before anything is written.
    if (const std::string held = FirstHeldOpen(targets); !held.empty()) {
        done();
        observer.HeldOpen(DataName(request, held), request.prefix);
        LSUZ_RESET();
        return outcome;
    }
    const std::vector<std::string> saved = steps.saveReplaced ? targets : std::vector<std::string>{};
    const std::string room = RoomProblem(request, destination, saved, bytes);
    if (!room.empty()) {
        done();
        observer.NoRoom(room);
        LSUZ_RESET();
        return outcome;
    }

    if (!saved.empty()) observer.Step("Restore: saving the files it replaces");
    const Safety safety = SaveReplacedFiles(request, saved, observer, done);
    if (!safety.proceed) {
        LSUZ_RESET();
        return outcome;
    }
    outcome.safetyArchive = safety.name;
    outcome.safetyFolder = safety.folder;

    observer.Step("Restore: writing the files");
    result = LSUZ_EXECUTE(kReplace, kDataFolder);
    done();
    if (result < 0) {
        // A failed restore puts back what it replaced; a safety archive of an unchanged data folder
        // would only become the newest entry of the list. Whether it changed is the extraction's
        // own word: time stamps and sizes can match when the bytes do not.
        if (!safety.path.empty() && !vkzip::LsuzLastReplacedAny()) {
            (void)RemoveFile(safety.path);
            outcome.safetyArchive.clear();
            outcome.safetyFolder.clear();
        }
        const std::string held = result == vkzip::VKZ_ERR_REPLACE ? FirstHeldOpen(targets) : std::string();
        if (vkzip::LsuzLastReplacedAny()) {
            // Not every file could be put back: the journal stays and the next start finishes it.
            observer.NotPutBack(result, safety.path);
        } else if (!held.empty()) {
            observer.HeldOpen(DataName(request, held), request.prefix);
        } else {
            observer.ExtractFailed(result);
        }
    } else {
        outcome.restored = true;
        observer.Restored(safety.path, safety.inDefaultFolder);
    }
    LSUZ_RESET();
    return outcome;
}

}  // namespace vk
