#include "restore/restore_run.h"

#include <vector>

#include "app/password.h"
#include "runtime/datetime.h"
#include "runtime/host.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/win32/services.h"
#include "zip/lsuz.h"
#include "zip/lszip_state.h"
#include "zip/result.h"
#include "zip/writer.h"

namespace vk {

namespace {

// The three refusals end the program: the message first, then the stop.
void Refused(const std::string& text) {
    Host().Message(text, "", Icon::None, BUTTON_OK, BUTTON_OK);
    Host().Stop("");
}

// The number first, as the program has always shown it, then the reason in words: which member and
// what is wrong with it where the zip layer knows (a method it does not read, an unsafe name).
void ExtractError(int result) {
    std::string reason = vkzip::LsuzLastReason();
    if (reason.empty()) reason = vkzip::ResultText(result);
    if (reason.back() != '.') reason += '.';
    Host().Message("Error extracting data - ERROR #: " + std::to_string(result) + "|" + reason, "",
                   Icon::None, BUTTON_OK, BUTTON_OK);
}

// The path of `target` below `folder` ('/' separators), or empty when it does not lie below it.
std::string RelativeTo(const std::string& folder, const std::string& target) {
    if (target.size() <= folder.size() || !EqualsNoCase(target.substr(0, folder.size()), folder)) return {};
    std::string rel = target.substr(folder.size());
    for (char& c : rel)
        if (c == '\\') c = '/';
    return rel;
}

// Saves the files a restore will replace as a data backup (members DATA/<name>), so restoring it
// puts them back. Returns a zip result; `name` receives the archive's file name.
int WriteSafetyArchive(const ExtractionRequest& request, const std::vector<std::string>& targets,
                       std::string& name, std::string& path) {
    const std::string folder = AddBackslash(request.backupFolder);
    name = SafetyArchiveName(Clip(request.prefix), Today(), Clock());
    path = folder + name;
    // Two restores within one second: keep the earlier safety archive and number the later one.
    const std::string stem = name.substr(0, name.size() - 4);
    for (int n = 2; Exists(path) && n < 100; ++n) {
        name = stem + " (" + std::to_string(n) + ").zip";
        path = folder + name;
    }
    const std::string destination = AddBackslash(request.destination);
    std::vector<vkzip::SourceFile> files;
    for (const std::string& target : targets) {
        const std::string rel = RelativeTo(destination, target);
        if (rel.empty()) return vkzip::VKZ_ERR_ARGUMENT;
        // The writer takes UTF-8; these paths are in the ANSI code page, as the extracting calls give them.
        files.push_back({vkzip::lszip::FromCallText(target.c_str()),
                         vkzip::lszip::FromCallText(("DATA/" + rel).c_str())});
    }
    vkzip::WriteOptions options;
    if (!ArchivePassword(request.password).empty()) {
        options.protection = vkzip::Protection::Aes256;
        options.password = ArchivePassword(request.password);
    }
    return vkzip::WriteArchive(vkzip::lszip::FromCallText(path.c_str()), files, options);
}

}  // namespace

std::string SafetyArchiveName(const std::string& prefix, int date, int time) {
    return Clip(prefix) + " Before Restore_" + Format(date, "D12") + "_" + Format(time, "T05") + ".zip";
}

ExtractionOutcome ExtractionRun(const ExtractionRequest& request) {
    ExtractionOutcome outcome;
    const std::string archive = Cut(Clip(request.archivePath), 255);
    const std::string destination = Cut(Clip(request.destination), 255);
    if (LSUZ_ZIPNAME(archive.c_str()) == 0) {
        Refused("ArchiveName ERROR: " + archive);
        return outcome;
    }
    if (LSUZ_INCLUDE("*.*") == 0) {
        Refused("FileSpec ERROR: *.*");
        return outcome;
    }
    if (LSUZ_EXTRACTTO(destination.c_str()) == 0) {
        Refused("Destination ERROR: " + destination);
        return outcome;
    }
    const std::string password = ArchivePassword(request.password);
    if (!password.empty()) (void)LSUZ_PASSWORD(password.c_str());

    constexpr int kTestOnly = 1, kReplace = 3, kDataFolder = 2;
    // Every member is checked and verified before the safety archive is written or a file replaced.
    int result = LSUZ_EXECUTE(kTestOnly, kDataFolder);
    std::vector<std::string> targets;
    if (result >= 0) result = vkzip::LsuzTargetsToReplace(kDataFolder, targets);
    if (result < 0) {
        ExtractError(result);
        LSUZ_RESET();
        return outcome;
    }

    std::string safetyPath;
    if (!targets.empty()) {
        std::string name;
        const int written = WriteSafetyArchive(request, targets, name, safetyPath);
        if (written < 0) {
            Host().Play(Sound::Exclamation);
            Host().Message(
                "The data has not been restored: the files it would replace could not be saved "
                "first.|Could not write " +
                    safetyPath + ":|" + vkzip::ResultText(written) + " (" + std::to_string(written) + ")",
                "Restore Data", Icon::Exclamation, BUTTON_OK, BUTTON_OK);
            LSUZ_RESET();
            return outcome;
        }
        outcome.safetyArchive = name;
    }

    result = LSUZ_EXECUTE(kReplace, kDataFolder);
    if (result < 0) {
        // Nothing was replaced, so the saved copies only repeat the data as it stands.
        if (result != vkzip::VKZ_ERR_REPLACE && !safetyPath.empty()) {
            (void)RemoveFile(safetyPath);
            outcome.safetyArchive.clear();
        }
        ExtractError(result);
    } else {
        outcome.restored = true;
        Host().Play(Sound::Asterisk);
        Host().Message("The data has been restored.|Press OK to continue", "Data Restored", Icon::Information,
                       BUTTON_OK, BUTTON_OK);
    }
    LSUZ_RESET();
    return outcome;
}

}  // namespace vk
