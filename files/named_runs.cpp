#include "files/named_runs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/text_field.h"
#include "files/run_read.h"
#include "files/session_path.h"
#include "platform/file_lock.h"
#include "platform/folders.h"

namespace tavrin::files {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

constexpr size_t kSlugBytes = 48;

// True when something (a file, a link, anything) stands at `path`, or it cannot be told.
bool SomethingAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The checks and the move, under the own runs file's lock.
bool MoveNamedRunsFile(const std::string& from, const std::string& to, const std::string& ownFolder,
                       const std::vector<std::string>& earlierFolders, const platform::MoveTestHooks* hooks) {
    struct stat named {};
    if (::lstat(from.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
    struct stat own {};
    if (::lstat(to.c_str(), &own) == 0) {
        // The same file under both names: this mission's move stopped between its link and its unlink.
        if (!SameFile(own, named)) return false;  // the mission's own history wins
        if (::unlink(from.c_str()) != 0) return false;
        std::fprintf(stderr, "[Files] The runs kept under the mission's name now belong to its file: %s\n",
                     QuotedForSentence(to).c_str());
        return true;
    }
    if (errno != ENOENT) return false;
    for (const std::string& earlierFolder : earlierFolders)
        if (!earlierFolder.empty() && SomethingAt(RunsFileIn(earlierFolder))) return false;
    if (named.st_nlink > 1) {
        std::fprintf(stderr, "[Files] %s has another name too (a move of it stopped half way): it stays where it is.\n",
                     QuotedForSentence(from).c_str());
        return false;
    }
    if (!platform::MoveWithoutReplacing(from.c_str(), to.c_str(), hooks)) {
        if (errno != EEXIST && errno != ENOENT)
            std::fprintf(stderr, "[Files] The runs kept under the mission's name (%s) could not be moved to %s: %s\n",
                         QuotedForSentence(from).c_str(), QuotedForSentence(ownFolder).c_str(), std::strerror(errno));
        return false;
    }
    std::fprintf(stderr, "[Files] The runs kept under the mission's name now belong to its file: %s\n",
                     QuotedForSentence(to).c_str());
    return true;
}

}  // namespace

std::string NamedRunsKey(const char* scenarioName) {
    return std::string("custom-") + (scenarioName ? scenarioName : "");
}

std::string NamedRunsFolderIn(const std::filesystem::path& runsRoot, const char* scenarioName) {
    const std::string key = NamedRunsKey(scenarioName);
    if (key.size() >= kSlugBytes) return std::string();
    return (runsRoot / SessionStem(EarlierSessionFileName(key.c_str()))).string();
}

std::string NamedRunsFolder(const char* scenarioName) {
    return NamedRunsFolderIn(platform::DocumentsFolderName(platform::kRunsFolder), scenarioName);
}

bool AdoptNamedRuns(const std::string& namedFolder, const std::string& ownFolder, const std::vector<std::string>& earlierFolders,
                    const platform::MoveTestHooks* hooks, std::atomic<bool>* waiting, double waitSeconds) {
    if (namedFolder.empty() || ownFolder.empty()) return false;
    const std::string from = RunsFileIn(namedFolder);
    const std::string to = RunsFileIn(ownFolder);
    if (from == to || !SomethingAt(from)) return false;
    std::error_code ignored;
    std::filesystem::create_directories(ownFolder, ignored);
    // The lock every write of the mission's runs takes: a window writing them now reads them again
    // after the move, and never writes its older read over the runs moved in.
    const platform::ScopedFileLock lock(to, waitSeconds, waiting);
    if (!lock.held) {
        // Not moved without it: the runs stay under the name, and the mission's first write that can
        // take the lock moves them (WriteRuns, RunStore::namedRunsFolder).
        std::fprintf(stderr, "[Files] %s The runs kept under the mission's name stay in %s until the lock can be taken.\n",
                     lock.reason.c_str(), QuotedForSentence(namedFolder).c_str());
        return false;
    }
    return MoveNamedRunsFile(from, to, ownFolder, earlierFolders, hooks);
}

bool AdoptNamedRunsUnderLock(const std::string& namedFolder, const std::string& ownFolder,
                             const std::vector<std::string>& earlierFolders, const platform::MoveTestHooks* hooks) {
    if (namedFolder.empty() || ownFolder.empty()) return false;
    const std::string from = RunsFileIn(namedFolder);
    const std::string to = RunsFileIn(ownFolder);
    if (from == to || !SomethingAt(from)) return false;
    return MoveNamedRunsFile(from, to, ownFolder, earlierFolders, hooks);
}

}  // namespace tavrin::files
