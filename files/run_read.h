// Reading runs.json: checked against the kinds the writer gives each member, every record kept that
// can be (renumbered and given an identity of its own where the file repeats one), in one pass over
// its records however many it holds. Touches nothing but the file read: any thread.
#pragma once
#include <string>
#include <vector>

#include "files/run_store.h"

namespace tavrin::files {

constexpr const char* kRunsFileName = "runs.json";

// The runs file of a runs folder: "<folder>/runs.json", UTF-8.
std::string RunsFileIn(const std::string& folder);

enum RunsFileResult {
    RunsFile_Missing,
    RunsFile_Read,
    RunsFile_Damaged,           // there, but what it holds cannot be read (not JSON, not a regular file, ...)
    RunsFile_ReadWithoutSome,
    RunsFile_Unreadable,        // there, but opening or reading it failed (an I/O error, permissions),
                                // or a symbolic link that leads to no file: not damage, and nothing is
                                // known of what it holds
};

// Reads runs.json at `path` into the (empty) versions and runs of `into`; for a damaged or unreadable
// file, or one with records left out, `problem` says why.
RunsFileResult ReadRunsFile(const std::string& path, RunStore& into, std::string& problem);

// The runs file of `runsFolder`; while it has none, that of the first of `earlierFolders` (where
// earlier versions kept the mission's runs, the newest name first; empty for none) that has one, which
// is only ever read. `path` names the file read.
RunsFileResult ReadOwnOrEarlierRunsFile(const std::string& runsFolder, const std::vector<std::string>& earlierFolders,
                                        RunStore& into, std::string& problem, std::string& path);

}  // namespace tavrin::files
