// The session file: one SavedMissionState as JSON text, one member per line, with the engine records
// written raw (hexadecimal images of their bytes) and their sizes at the head, so a file is taken up
// only by a build whose records have the same layout. The "scenarioDigest" member names the mission's
// bodies (mission/mission_digest.h), so a state goes back only into the mission it was saved from; a
// session written before it was kept has none. Written through a temporary file and renamed, so a
// failed save never damages the previous one. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/saved_mission_state.h"

namespace tavrin::platform {
struct AtomicWriteNote;
}

namespace tavrin::files {

// One checked number of a state, by the name the one table gives its range
// (mission::FindSessionValueRange): the writer and the reader both keep to that table, so the program
// never writes a session it would refuse to take up. Rows of a body apply to each body in use.
struct SessionValueRow {
    const char* name;       // as the table and the refusal name it
    double (*get)(const SavedMissionState& state, int32_t body);
    void (*set)(SavedMissionState& state, int32_t body, double value);
};
const SessionValueRow* SessionValueRows(size_t& count);

// True when every number of the table and every sequence step lies within its range; otherwise false
// with "<where>'s "<name>" is <value>, outside <lowest> to <highest>." for the first that does not.
bool SessionStateInRange(const SavedMissionState& state, std::string& sentence);

// The whole file text of a state.
std::string BuildSessionText(const SavedMissionState& state);
// False with "The mission's state could not be written to <path>." when the file cannot be written,
// or "The mission's state cannot be saved: " and the table's sentence when a number lies outside it,
// or the gate's when a start date is one a mission cannot start on (nothing is written then).
// `note`, when given, is told what stood at `path` and how far its write went (platform/atomic_target.h).
bool WriteSession(const SavedMissionState& state, const char* path, std::string& message,
                  platform::AtomicWriteNote* note = nullptr);
// Reads and checks a file; on failure `state` is untouched and `message` says why.
bool ReadSession(const char* path, SavedMissionState& state, std::string& message);
// The same for a text already in memory (the file's whole content).
bool ParseSessionText(std::string_view text, SavedMissionState& state, std::string& message);

// What a look at a session file (the launcher's card) reads of it: the mission time it holds, the
// instant CONTINUE MISSION resumes at, after every check ReadSession makes, so that a file it would
// refuse is never named by a time.
enum SessionTimeResult : int32_t {
    SessionTime_Read = 0,    // `seconds` holds the time
    SessionTime_Missing,     // there is no file there
    SessionTime_Unreadable,  // the read itself failed (the disk's error, a permission): errno holds the cause;
                             // nothing is known of the file
    SessionTime_Refused,     // ReadSession refuses the file (damaged, another version's, too large, no file of
                             // its kind): `message` says why, as ReadSession says it
};
int32_t ReadSessionTime(const char* path, double& seconds, std::string& message);

// Flag strings: one "1" or "0" per flag. BitsToText includes the quotes.
std::string BitsToText(const std::vector<bool>& bits);
std::vector<bool> BitsFromText(std::string_view text);
// Appends `  "key": value,\n` (no comma for the last member).
void AppendJsonLine(std::string& out, const char* key, std::string_view value, bool last);

}  // namespace tavrin::files
