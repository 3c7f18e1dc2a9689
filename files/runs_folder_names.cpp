/*
 * Builds a mission's run folder paths from one root and puts them in a store, or marks the store
 * as waiting for them. A waiting store either names its folders itself or takes in names found
 * elsewhere. Both ways end in PutRunsFolderNames, which ends the wait, so whichever comes first
 * settles the names and the later one changes nothing.
 */
#include "files/runs_folder_names.h"

#include <filesystem>

#include "files/named_runs.h"
#include "platform/folders.h"

namespace tavrin::files {
namespace {

RunsFolderNames NamedUnder(const std::filesystem::path& runsRoot, const std::string& missionKey, const char* scenarioName) {
    RunsFolderNames names;
    names.missionKey = missionKey;
    names.runsFolder = RunsPathIn(runsRoot, missionKey.c_str());
    names.earlierRunsFolders = EarlierRunsPathsIn(runsRoot, missionKey.c_str());
    if (scenarioName != nullptr) names.namedRunsFolder = NamedRunsFolderIn(runsRoot, scenarioName);
    return names;
}

}  // namespace

RunsFolderNames NameRunsFolders(const std::string& missionKey, const char* scenarioName) {
    return NamedUnder(platform::DocumentsFolderName(platform::kRunsFolder), missionKey, scenarioName);
}

bool KnownRunsFolderNames(const std::string& missionKey, const char* scenarioName, RunsFolderNames& names) {
    std::filesystem::path runsRoot;
    // Returns before `names` is touched, so on false the caller's value stands.
    if (!platform::RememberedDocumentsFolder(platform::kRunsFolder, runsRoot)) return false;
    names = NamedUnder(runsRoot, missionKey, scenarioName);
    return true;
}

void PutRunsFolderNames(RunStore& store, const RunsFolderNames& names) {
    store.runsFolder = names.runsFolder;
    store.earlierRunsFolders = names.earlierRunsFolders;
    store.namedRunsFolder = names.namedRunsFolder;
    store.foldersUnnamed = false;
    store.namesNamedRuns = false;
    store.namedRunsScenario.clear();
}

// `namedRunsFolder` is not cleared here: with a null `scenarioName`, the later naming carries it
// over.
void LeaveRunsFoldersUnnamed(RunStore& store, const char* scenarioName) {
    store.runsFolder.clear();
    store.earlierRunsFolders.clear();
    store.foldersUnnamed = true;
    // Kept apart from the text, so that a null name and an empty one stay distinct.
    store.namesNamedRuns = scenarioName != nullptr;
    store.namedRunsScenario = scenarioName != nullptr ? scenarioName : "";
}

void NameStoreRunsFolders(RunStore& store) {
    if (!store.foldersUnnamed) return;
    RunsFolderNames names =
        NameRunsFolders(store.missionKey, store.namesNamedRuns ? store.namedRunsScenario.c_str() : nullptr);
    // Runs kept under the mission's name that no naming looks for stay as the store knew them.
    if (!store.namesNamedRuns) names.namedRunsFolder = store.namedRunsFolder;
    PutRunsFolderNames(store, names);
}

void TakeInRunsFolderNames(RunStore& store, const RunsFolderNames& names) {
    if (!store.foldersUnnamed || names.runsFolder.empty() || names.missionKey != store.missionKey) return;
    RunsFolderNames taken = names;
    // Must come before PutRunsFolderNames, which overwrites the store's folder and resets
    // `namesNamedRuns`.
    if (!store.namesNamedRuns) taken.namedRunsFolder = store.namedRunsFolder;
    PutRunsFolderNames(store, taken);
}

}  // namespace tavrin::files
