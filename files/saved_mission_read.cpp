/*
 * Reads a saved session and, when its catalog id is the custom scenario's, the scenario file that
 * the session names. One result object carries the state, the description and the failure
 * sentence, and the same function serves a direct call and the read beside the frame.
 */
#include "files/saved_mission_read.h"

#include <cstdio>

#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "files/session_file.h"
#include "mission/templates.h"

namespace tavrin::files {

SavedMissionRead ReadSavedMission(const std::string& path) {
    SavedMissionRead read;
    InitSavedMissionState(read.state);
    mission::InitScenarioDescription(read.description);
    if (!ReadSession(path.c_str(), read.state, read.message)) return read;
    // Set before the scenario is read, so a failed scenario read returns with `composed` true and
    // `read` still false: test `read` first.
    read.composed = read.state.catalogId == mission::kCustomScenarioId;
    if (read.composed) {
        char message[engine::core::kSentenceBytes] = "";
        if (!ReadScenarioFile(read.state.composerFile.c_str(), read.description, message, sizeof message)) {
            read.message = std::string("The saved mission could not be read: ") + message;
            return read;
        }
        // The session takes the file as the Composer opens it; what reading it moved goes to the log.
        if (!read.description.readNote.empty())
            std::fprintf(stderr, "[Tavrin] %s: %s\n", engine::core::QuotedForSentence(read.state.composerFile).c_str(),
                         read.description.readNote.c_str());
    }
    // Reached only once every file the mission needs has been read.
    read.read = true;
    return read;
}

SavedMissionReadPtr StartSavedMissionRead(const std::string& path) {
    return platform::StartReadBesideFrame<SavedMissionRead>(path, ReadSavedMission);
}

}  // namespace tavrin::files
