// The scenario file: one ScenarioDescription as a single-line JSON object in a fixed key order. What
// the Composer saves and loads, what saving a mission with its state writes beside the session file,
// what the export command writes and what a resumed composed mission is rebuilt from.
// Saving copies custom model files into a "models" folder beside the file, named from their content so
// that the scenarios sharing a folder never replace each other's models (files/model_copy.h).
// Main thread only.
#pragma once
#include <cstddef>
#include <string>

#include "mission/scenario_description.h"

namespace tavrin::platform {
struct AtomicWriteNote;
}

namespace tavrin::files {

// "<stem>_<YYYYmmdd_HHMMSS>.json" at the local time now: the stem keeps ASCII letters and digits of
// `text` ("scenario" when empty), every other byte "_", at most 63 bytes. What the save chooser offers,
// in the Scenarios folder.
std::string DefaultScenarioFileName(const char* text);
// The same for a given local time stamp (tests).
std::string ScenarioFileName(const char* text, const char* stamp);

// Reads the file into `description`; on failure it is left exactly as it was and the reason goes into
// `message` (when given). Reasons: "Could not open file." (with why, when the file exists: not a regular
// file, larger than 16 MB, ...), the JSON reader's sentence (a number damaged inside included), "The
// file holds no "bodies" list.", a body with no catalog id or one not in the catalog, a name (a body's,
// a parent's, the scenario's, a TLE's) or a TLE line or start date longer than its field ("The body name
// "..." is longer than the 63 bytes a body name may hold."; the description and a step's label, prose,
// are cut and end in "…"), "The file holds a value no mission can fly." with the value named (a body value the
// Composer's field would refuse included, and all the mission gate refuses: mission/scenario_gate.h). A custom model that
// cannot be read is no failure: the body keeps its model path (unmeasured) and one log line says so.
bool ReadScenarioFile(const char* path, mission::ScenarioDescription& description, char* message, size_t messageSize);
// The same from the file's text; `folder` is where relative model paths are looked for.
bool ReadScenarioText(std::string_view text, const std::string& folder, mission::ScenarioDescription& description,
                      char* message, size_t messageSize);

// Writes the description to `path` through a temporary file in the same folder. The description itself
// is not changed. Refuses an empty description, a body without a catalog entry and a body value
// outside its Composer field's range (mission/body_value_rules.h) and a scenario the mission gate
// would refuse (mission::ScenarioCanFly): the file could not be read back. A model that cannot be copied fails the save before the file is touched; a model
// whose own file is missing, or that is no model (files/model_copy.h), keeps its path and is not copied.
bool SaveScenario(const mission::ScenarioDescription& description, const char* path, char* message, size_t messageSize);
// The same, with one sentence per model left behind in `leftBehind` (empty when every model went
// into the "models" folder), for the engineer to read: the saved file still names those files
// where they are.
// `note`, when given, is told what stood at `path` and how far its write went (platform/atomic_target.h).
bool SaveScenario(const mission::ScenarioDescription& description, const char* path, char* message, size_t messageSize,
                  std::string& leftBehind, platform::AtomicWriteNote* note = nullptr);

// The checks SaveScenario makes before it touches the disk: true when the description would be written
// and read back; otherwise false with the sentence the save would give. Whatever the readers open
// (with at least one body) passes.
bool ScenarioWritable(const mission::ScenarioDescription& description, std::string& sentence);

// The file text of a description.
std::string WriteScenarioJson(const mission::ScenarioDescription& description);

// The file's key of the first number of the step that is not finite, whether the step uses it or not
// (setting `value` to it), or null: a file holds a step's every number, and null for none of them.
// The writer refuses such a step and the reader refuses it by that key.
const char* StepNumberNotWritable(const engine::core::SequenceStep& step, double& value);

}  // namespace tavrin::files
