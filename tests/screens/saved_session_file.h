// Test helper: a session file as a save writes it, which CONTINUE MISSION takes up, holding a mission
// time of the test's: the launcher's card reads its saved time from the file itself.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "files/saved_mission_state.h"
#include "files/session_file.h"

namespace tavrin::screens::test {

inline void WriteSessionSavedAt(const std::filesystem::path& path, double seconds) {
    files::SavedMissionState state;
    files::InitSavedMissionState(state);
    state.catalogId = "earth-orbit";
    std::memcpy(state.engine.clock, &seconds, sizeof seconds);
    std::string message;
    ASSERT_TRUE(files::WriteSession(state, path.c_str(), message)) << message;
}

}  // namespace tavrin::screens::test
