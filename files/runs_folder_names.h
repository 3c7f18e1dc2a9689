// Where a mission's runs folders are named (RunsPath, EarlierRunsPaths, NamedRunsFolder): they lie under
// the documents folder, whose name is read from the user-folders file under the configuration folder,
// which a home that stopped answering never gives. The window's thread names them only from that
// name once it is remembered; until then a store is left unnamed
// (RunStore::foldersUnnamed) and they are named beside the frame, by the mission's opening read or by
// its first write, whichever comes first.
#pragma once
#include <string>

#include "files/run_store.h"

namespace tavrin::files {

// Named here, from the documents folder's name (found now when not yet known: the caller may wait for
// the disk). `scenarioName` null: no folder of runs kept under a name is looked for (a built-in
// mission, a composed mission saved to another file).
RunsFolderNames NameRunsFolders(const std::string& missionKey, const char* scenarioName);
// For the window's thread, which never waits for the disk: named from the documents folder's
// remembered name (platform::RememberedDocumentsFolder); false while it is not yet known (nothing
// named, and no finding started: the thread the names are left to finds it).
bool KnownRunsFolderNames(const std::string& missionKey, const char* scenarioName, RunsFolderNames& names);
// The names put in the store: its runs folder, earlier folders and (when named) the folder of runs kept
// under the mission's name.
void PutRunsFolderNames(RunStore& store, const RunsFolderNames& names);
// Leaves the store's folders to be named beside the frame (RunStore::foldersUnnamed); `scenarioName`
// as for NameRunsFolders.
void LeaveRunsFoldersUnnamed(RunStore& store, const char* scenarioName);
// Names the folders of a store left unnamed, for its mission key: beside the frame (it may wait).
void NameStoreRunsFolders(RunStore& store);
// Names found beside the frame for the store's mission, taken in by a store still waiting for them;
// nothing otherwise (none named, or another mission's).
void TakeInRunsFolderNames(RunStore& store, const RunsFolderNames& names);

}  // namespace tavrin::files
