// Composed missions once kept their runs under their name ("custom-" and the scenario's name), a
// folder every mission of that name shared. A mission now keeps its runs with its scenario file; the
// first mission of that name to open takes up the runs kept under the name, so they stay readable and
// are never shown to a second mission as its own.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_lock.h"
#include "platform/move_without_replacing.h"

namespace tavrin::files {

// The key composed missions' runs were kept under before they were kept with their file.
std::string NamedRunsKey(const char* scenarioName);

// The folder those runs lie in: "Runs/" and the earlier name (EarlierSessionFileName) of that key.
// Empty when the key has 48 bytes or more: its name then holds only the key's last 48 characters and
// a 32-bit digest, as a path key's earlier name can, so the folder could be another mission's. A
// shorter key's earlier name starts "custom-" and is shorter than 48 characters, which no path key's
// is (an absolute path's starts "-" or is cut to 48), nor any key's of today (EarlierSessionFileName).
std::string NamedRunsFolder(const char* scenarioName);
// The same under `runsRoot`, the "Runs" documents folder as the caller named it.
std::string NamedRunsFolderIn(const std::filesystem::path& runsRoot, const char* scenarioName);

// Moves "runs.json" of `namedFolder` into `ownFolder` when neither the own folder nor any of
// `earlierFolders` (the mission's runs under its earlier names, EarlierRunsPaths; may be empty) has a runs
// file, and the named one is a regular file (a link is never followed) with no other name. The move is
// one step (MoveWithoutReplacing) taken under the own runs file's lock (run_write's), with every check
// made again under it, so a window writing the mission's runs meanwhile merges them in, and no two
// missions ever hold them. A move stopped between the steps of the link road (the window killed)
// leaves the file under both names: the named one is then left for no other mission, and this
// mission's next opening finishes the move. True when the runs moved. Any thread; `hooks` for tests.
// Without the lock (a lock file that is a folder, a holder that kept it too long) nothing moves: the
// runs stay under the name, logged, for a write that can take it (AdoptNamedRunsUnderLock).
// `waiting`, when given, is set while another window holds the lock and the move waits for it, at most
// `waitSeconds`.
bool AdoptNamedRuns(const std::string& namedFolder, const std::string& ownFolder, const std::vector<std::string>& earlierFolders,
                    const platform::MoveTestHooks* hooks = nullptr, std::atomic<bool>* waiting = nullptr,
                    double waitSeconds = platform::kFileLockWaitSeconds);
// The same checks and move for a caller that already holds the own runs file's lock (WriteRuns, for
// a mission whose opening could not take it).
bool AdoptNamedRunsUnderLock(const std::string& namedFolder, const std::string& ownFolder,
                             const std::vector<std::string>& earlierFolders,
                             const platform::MoveTestHooks* hooks = nullptr);

}  // namespace tavrin::files
