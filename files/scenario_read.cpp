// Reading scenario files: every key takes its own default when it is missing or of another type; only
// the "bodies" array and each body's catalog id are required. A number the file holds is taken as it
// is (1e999 as infinite) and held to the one table of ranges (mission/value_table.h), never replaced.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/text_field.h"
#include "files/json.h"
#include "files/scenario_file.h"
#include "files/value_ranges.h"
#include "files/whole_file.h"
#include "mission/body_placement.h"
#include "mission/body_value_rules.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/scenario_gate.h"
#include "mission/scenario_limits.h"
#include "mission/sequence_step_ranges.h"
#include "platform/message.h"

namespace tavrin::files {
namespace {

using mission::ScenarioBody;
using mission::ScenarioDescription;

double Number(const JsonValue& object, const char* key, double fallback) {
    return JsonAsReadNumber(JsonFindMember(object, key), fallback);
}

// An integer member held to its range before it becomes one; false with the table's sentence when
// the number lies outside (or is no whole number), so no value is clamped or replaced.
bool WholeNumber(const JsonValue& object, const char* key, int32_t fallback, double lowest, double highest,
                 const std::string& where, int32_t& out, std::string& sentence) {
    const double value = Number(object, key, fallback);
    const ValueRange range{key, value, lowest, highest};
    if (!ValuesInRange(&range, 1, where, sentence)) return false;
    if (!mission::WholeValue(value, key, where, sentence)) return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool Flag(const JsonValue& object, const char* key, bool fallback) {
    return JsonAsBool(JsonFindMember(object, key), fallback);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// A text for a sentence to quote: up to 40 bytes, marked when cut, its control characters escaped.
std::string Shown(const std::string& text) { return engine::core::QuotedForSentence(text, 40, "\xE2\x80\xA6"); }

// False with the sentence naming the text, what it is and the room its field has, when `text` is
// longer than a field of `size` bytes holds.
bool FitsField(const std::string& text, const char* what, size_t size, std::string& sentence) {
    if (text.size() < size) return true;
    sentence = std::string("The ") + what + " " + Shown(text) + " is longer than the " + std::to_string(size - 1) +
               " bytes a " + what + " may hold.";
    return false;
}

// A string member into a fixed field; a member of another type leaves the field. A text longer than
// the field is refused with the sentence, never cut: a body's name cut would no longer be the one a
// craft names as its parent, and the file would lose what it says.
bool TextField(const JsonValue& object, const char* key, const char* what, char* field, size_t size,
               std::string& sentence) {
    const JsonValue* member = JsonFindMember(object, key);
    if (!member || member->type != JsonType_String) return true;
    if (!FitsField(member->text, what, size, sentence)) return false;
    engine::core::CopyTextField(field, size, member->text);
    return true;
}

bool ReadStep(const JsonValue& item, const std::string& where, engine::core::SequenceStep& step,
              std::string& sentence) {
    step = engine::core::InitSequenceStep();
    step.start = Number(item, "startTimeSeconds", 0);
    step.hasDuration = Flag(item, "hasDuration", false);
    step.duration = Number(item, "durationSeconds", 0);
    step.setAttitude = Flag(item, "setAttitude", true);
    const mission::SequenceStepRange& attitude = mission::GetSequenceStepRange(mission::StepField_Attitude);
    if (!WholeNumber(item, "attitudeMode", 0, attitude.minimum, attitude.maximum, where, step.attitude, sentence))
        return false;
    step.direction.x = Number(item, "customDirX", 1);
    step.direction.y = Number(item, "customDirY", 0);
    step.direction.z = Number(item, "customDirZ", 0);
    step.setEngine = Flag(item, "setEngine", true);
    step.engineOn = Flag(item, "engineOn", false);
    step.setThrottle = Flag(item, "setThrottle", true);
    step.throttle = Number(item, "throttle", 0);
    // A title too long for its field ends in "…", so the cut reads as one.
    const JsonValue* label = JsonFindMember(item, "label");
    if (label && label->type == JsonType_String) engine::core::CopyTextFieldMarkingCut(step.label, sizeof step.label, label->text);
    return mission::StepInRange(step, true, where, sentence);
}

ScenarioBody StartBody(const mission::CatalogEntry& entry) {
    ScenarioBody body{};
    body.catalog = &entry;
    body.parentIndex = -1;
    body.useOrbitPlacement = true;
    body.altitudeMeters = 200000.0;
    body.phaseDegrees = 90.0;
    body.latitudeDegrees = 28.5;
    body.longitudeDegrees = -80.6;
    body.orbitEntry = mission::OrbitEntry_Circular;
    body.perigeeAltitudeMeters = 400000.0;
    body.apogeeAltitudeMeters = 400000.0;
    return body;
}

void ReadCustomModel(const JsonValue& item, const std::string& folder, ScenarioBody& body) {
    const JsonValue* member = JsonFindMember(item, "customModelPath");
    if (!member || member->type != JsonType_String || member->text.empty()) return;
    std::filesystem::path path(member->text);
    if (path.is_relative()) path = std::filesystem::path(folder) / path;
    body.customModelLengthMeters = Number(item, "customModelLengthMeters", 0);
    // Only a regular file is measured: a file from elsewhere naming a device or a pipe must not make
    // the reader wait forever.
    std::error_code error;
    char refusal[160] = "";
    if (std::filesystem::is_regular_file(path, error) &&
        mission::CheckCustomModel(body, path.string().c_str(), refusal, sizeof refusal)) {
        body.customModelAxis = Clamp(JsonAsInt32(JsonFindMember(item, "customModelAxis"), body.customModelAxis), 0,
                                     mission::kLastModelAxis);
        return;
    }
    // The body keeps its model path and axis, unmeasured (the catalog model stands in while the file
    // cannot be read), so the next save does not lose the model the engineer chose.
    const std::string kept = path.string().size() < sizeof body.customModelPath ? path.string() : member->text;
    if (kept.size() >= sizeof body.customModelPath) return;  // a cut path would name another file
    engine::core::CopyTextField(body.customModelPath, sizeof body.customModelPath, kept);
    body.customModelAxis = Clamp(JsonAsInt32(JsonFindMember(item, "customModelAxis"), 0), 0, mission::kLastModelAxis);
    std::fprintf(stderr, "[RealWorld] The 3D model %s of %s could not be read; the catalog model stands in for it.\n",
                 kept.c_str(), engine::core::QuotedForSentence(body.name).c_str());
}

// Body `number` (from 1) of the file; false with the sentence saying why it cannot be read.
bool ReadBody(const JsonValue& item, size_t number, const std::string& folder, ScenarioBody& body,
              std::string& parentName, std::string& sentence) {
    const std::string catalogId = JsonStringMember(item, "catalogId");
    const mission::CatalogEntry* entry = mission::FindCatalogEntry(catalogId.c_str());
    if (!entry) {
        sentence = "Body " + std::to_string(number) +
                   (catalogId.empty() ? std::string(" of the file has no catalog id.")
                                      : " of the file has the catalog id " + Shown(catalogId) +
                                            ", which is not in the catalog.");
        return false;
    }
    body = StartBody(*entry);
    engine::core::CopyTextField(body.name, sizeof body.name, entry->displayName ? entry->displayName : "");
    parentName = JsonStringMember(item, "parentName");
    if (!TextField(item, "name", "body name", body.name, sizeof body.name, sentence) ||
        !FitsField(parentName, "body name", sizeof body.name, sentence) ||
        !TextField(item, "tleName", "TLE name", body.tleName, sizeof body.tleName, sentence) ||
        !TextField(item, "tleLine1", "TLE line", body.tleLine1, sizeof body.tleLine1, sentence) ||
        !TextField(item, "tleLine2", "TLE line", body.tleLine2, sizeof body.tleLine2, sentence))
        return false;
    body.positionXMeters = Number(item, "positionXMeters", 0);
    body.positionYMeters = Number(item, "positionYMeters", 0);
    body.positionZMeters = Number(item, "positionZMeters", 0);
    body.velocityXMetersPerSec = Number(item, "velocityXMetersPerSec", 0);
    body.velocityYMetersPerSec = Number(item, "velocityYMetersPerSec", 0);
    body.velocityZMetersPerSec = Number(item, "velocityZMetersPerSec", 0);
    body.useOrbitPlacement = Flag(item, "useOrbitPlacement", true);
    body.altitudeMeters = Number(item, "altitudeMeters", 200000);
    body.inclinationDegrees = Number(item, "inclinationDegrees", 0);
    body.phaseDegrees = Number(item, "phaseDegrees", 90);
    body.latitudeDegrees = Number(item, "latitudeDegrees", 28.5);
    body.longitudeDegrees = Number(item, "longitudeDegrees", -80.6);
    body.surfaceAttached = Flag(item, "surfaceAttached", false);
    const std::string entryWord = JsonStringMember(item, "orbitEntry");
    body.orbitEntry = entryWord == "elements" ? mission::OrbitEntry_Elements
                      : entryWord == "tle"    ? mission::OrbitEntry_Tle
                                              : mission::OrbitEntry_Circular;
    body.perigeeAltitudeMeters = Number(item, "perigeeAltitudeMeters", body.altitudeMeters);
    body.apogeeAltitudeMeters = Number(item, "apogeeAltitudeMeters", body.altitudeMeters);
    body.raanDegrees = Number(item, "raanDegrees", 0);
    body.argPerigeeDegrees = Number(item, "argPerigeeDegrees", 0);
    body.trueAnomalyDegrees = Number(item, "trueAnomalyDegrees", 0);
    body.tleDragAreaOverMassM2PerKg = Number(item, "tleDragAreaOverMassM2PerKg", 0);
    const mission::BodyDescription& d = entry->body;
    body.massKg = Number(item, "massKg", d.massKg);
    body.radiusMeters = Number(item, "radiusMeters", d.radiusMeters);
    body.j2Enabled = Flag(item, "j2Enabled", d.j2Enabled);
    body.j2Coefficient = Number(item, "j2Coefficient", d.j2);
    body.atmosphereEnabled = Flag(item, "atmosphereEnabled", d.atmosphereEnabled);
    body.dryMassKg = Number(item, "dryMassKg", d.dryMassKg);
    body.propellantMassKg = Number(item, "propellantMassKg", d.propellantMassKg);
    body.maxThrustNewtons = Number(item, "maxThrustNewtons", d.maxThrustNewtons);
    body.specificImpulseSeconds = Number(item, "specificImpulseSeconds", d.specificImpulseSeconds);
    body.maxTurnRateDegPerSec = Number(item, "maxTurnRateDegPerSec", d.maxTurnRateDegPerSec);
    if (body.orbitEntry == mission::OrbitEntry_Tle && (body.tleLine1[0] == '\0' || body.tleLine2[0] == '\0')) {
        body.orbitEntry = mission::OrbitEntry_Circular;
    }
    ReadCustomModel(item, folder, body);
    return true;
}

// The scenario's names; false with the sentence naming one longer than its field.
bool ReadScenarioTexts(const JsonValue& root, ScenarioDescription& d, std::string& sentence) {
    return TextField(root, "scenarioName", "scenario name", d.scenarioName, sizeof d.scenarioName, sentence) &&
           TextField(root, "scenarioIdentifier", "scenario identifier", d.scenarioIdentifier,
                     sizeof d.scenarioIdentifier, sentence) &&
           TextField(root, "epochUtc", "start date", d.epochUtc, sizeof d.epochUtc, sentence);
}

// The description is prose, no name: one too long for its field ends in "…", so the cut reads as one.
void ReadScenarioDescriptionText(const JsonValue& root, ScenarioDescription& d) {
    const JsonValue* member = JsonFindMember(root, "scenarioDescription");
    if (member && member->type == JsonType_String)
        engine::core::CopyTextFieldMarkingCut(d.scenarioDescription, sizeof d.scenarioDescription, member->text);
}

bool ReadSettings(const JsonValue& root, ScenarioDescription& d, std::string& sentence) {
    d.primaryBodyIndex = JsonAsInt32(JsonFindMember(root, "primaryBodyIndex"), -1);
    d.referenceBodyIndex = JsonAsInt32(JsonFindMember(root, "referenceBodyIndex"), -1);
    d.epochEnabled = Flag(root, "epochEnabled", false);
    d.worldEnableAtmosphericDrag = Flag(root, "worldEnableAtmosphericDrag", true);
    d.worldEnableCollisions = Flag(root, "worldEnableCollisions", true);
    d.worldSunMoonGravity = Flag(root, "worldSunMoonGravity", true);
    d.worldUniformGravityEnabled = Flag(root, "worldUniformGravityEnabled", false);
    d.worldUniformGravityX = Number(root, "worldUniformGravityX", 0);
    d.worldUniformGravityY = Number(root, "worldUniformGravityY", 0);
    d.worldUniformGravityZ = Number(root, "worldUniformGravityZ", 0);
    d.propagatorInitialStepSeconds = Number(root, "propagatorInitialStepSeconds", 60);
    d.propagatorAccuracy = Number(root, "propagatorAccuracy", 1e-10);
    d.propagatorMinStepSeconds = Number(root, "propagatorMinStepSeconds", 0.001);
    d.propagatorMaxStepSeconds = Number(root, "propagatorMaxStepSeconds", 2700);
    d.propagatorStopIfAccuracyViolated = Flag(root, "propagatorStopIfAccuracyViolated", false);
    d.pointMassMask = static_cast<uint32_t>(static_cast<uint64_t>(JsonAsInt64(JsonFindMember(root, "pointMassMask"), 0)));
    d.solarRadiationPressure = Flag(root, "solarRadiationPressure", false);
    d.srpReflectivity = Number(root, "srpReflectivity", 1.8);
    d.relativisticCorrection = Flag(root, "relativisticCorrection", false);
    // The whole numbers of the table (integrator, step attempts, gravity field), each the description's
    // own default when missing, and refused by name rather than clamped when outside its row.
    size_t count = 0;
    const mission::SettingRange* ranges = mission::SettingRanges(count);
    for (size_t i = 0; i < count; ++i) {
        const mission::SettingRange& row = ranges[i];
        if (row.wholeField == nullptr) continue;
        if (!WholeNumber(root, row.name, d.*row.wholeField, row.lowest, row.highest, "The scenario", d.*row.wholeField,
                         sentence))
            return false;
    }
    return true;
}

}  // namespace

bool ReadScenarioText(std::string_view text, const std::string& folder, ScenarioDescription& description,
                      char* message, size_t messageSize) {
    JsonValue root;
    std::string error;
    // Read whole: a value given twice would be read as its first, the other never seen.
    if (!ParseJsonStrict(text, root, error)) {
        platform::SetMessage(message, messageSize, error);
        return false;
    }
    const JsonValue* bodies = JsonFindMember(root, "bodies");
    if (!bodies || bodies->type != JsonType_Array) {
        platform::SetMessage(message, messageSize, "The file holds no \"bodies\" list.");
        return false;
    }
    constexpr const char* kCannotFly = "The file holds a value no mission can fly. ";
    ScenarioDescription read;
    mission::InitScenarioDescription(read);
    std::string outOfRange;
    ReadScenarioDescriptionText(root, read);
    if (!ReadScenarioTexts(root, read, outOfRange)) {
        platform::SetMessage(message, messageSize, outOfRange);
        return false;
    }
    if (!ReadSettings(root, read, outOfRange)) {
        platform::SetMessage(message, messageSize, kCannotFly + outOfRange);
        return false;
    }
    std::vector<std::string> parentNames;
    for (const JsonValue& item : bodies->items) {
        ScenarioBody body{};
        std::string parentName;
        if (!ReadBody(item, read.bodies.size() + 1, folder, body, parentName, outOfRange)) {
            platform::SetMessage(message, messageSize, outOfRange);
            return false;
        }
        read.bodies.push_back(body);
        parentNames.push_back(std::move(parentName));
    }
    for (size_t i = 0; i < read.bodies.size(); ++i) {
        if (parentNames[i].empty()) continue;
        for (size_t j = 0; j < read.bodies.size(); ++j) {
            if (parentNames[i] == read.bodies[j].name) {
                read.bodies[i].parentIndex = static_cast<int32_t>(j);
                break;
            }
        }
    }
    if (const JsonValue* steps = JsonFindMember(root, "missionSequence"); steps && steps->type == JsonType_Array) {
        for (const JsonValue& item : steps->items) {
            engine::core::SequenceStep step{};
            if (!ReadStep(item, "Step " + std::to_string(read.missionSequence.size() + 1), step, outOfRange)) {
                platform::SetMessage(message, messageSize, kCannotFly + outOfRange);
                return false;
            }
            read.missionSequence.push_back(step);
        }
    }
    // The values each body uses keep to the ranges of the Composer's fields, so no file opens a draft
    // the Composer would refuse to create.
    for (size_t i = 0; i < read.bodies.size(); ++i) {
        if (mission::BodyValuesKeepRules(read, static_cast<int32_t>(i), outOfRange)) continue;
        platform::SetMessage(message, messageSize, kCannotFly + outOfRange);
        return false;
    }
    // What the gate would refuse is refused here: every number within the table's ranges, the step
    // settings, the start date, the placements. No file opens a mission that could not fly.
    if (!mission::ScenarioCanFly(read, outOfRange)) {
        platform::SetMessage(message, messageSize, kCannotFly + outOfRange);
        return false;
    }
    // A file opens as one mission: every body where its placement fields put it, as the Composer
    // shows and a click on its row would place it, never a stored position the fields do not give
    // (a file changed by hand); the note says which bodies moved. After the checks, which hold the
    // file's own values (a TLE's placement takes the set's drag term in place of the file's).
    mission::TakeEarlierCelestialPhases(read);
    mission::PlaceBodiesFromTheirFields(read, read.readNote);
    mission::MoveScenarioDescription(description, std::move(read));
    return true;
}

bool ReadScenarioFile(const char* path, ScenarioDescription& description, char* message, size_t messageSize) {
    std::string text;
    const WholeFileResult result = ReadWholeFile(path, text, kMaxScenarioFileBytes);
    if (result != WholeFileResult_Read) {
        const std::string reason = result == WholeFileResult_Missing ? "" : " " + WholeFileProblem(result, kMaxScenarioFileBytes);
        platform::SetMessage(message, messageSize, "Could not open file." + reason);
        return false;
    }
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return ReadScenarioText(text, folder.empty() ? "." : folder, description, message, messageSize);
}

}  // namespace tavrin::files
