// Reading scenario files: every key takes its own default when it is missing, and a key present with
// another type is refused by name (files/json_member.h); only the "bodies" array and each body's
// catalog id are required. A number the file holds is taken as it is (1e999 as infinite) and held to
// the one table of ranges (mission/value_table.h), never replaced.
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/text_field.h"
#include "files/json.h"
#include "files/json_member.h"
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

// Starts the sentence of a value the file holds that is outside its range; a value of the wrong type
// is said without it, as a text too long for its field is.
constexpr const char* kCannotFly = "The file holds a value no mission can fly. ";

// A whole-number member held to its row before it becomes one; false with the table's sentence when
// the number lies outside (or is no whole number), so no value is cut, clamped or replaced.
bool WholeMember(MemberReader& reader, const NumberRange& row, double fallback, double& out, std::string& sentence) {
    const double value = NumberMember(reader, row.name, fallback);
    if (reader.refused) {
        sentence = reader.sentence;
        return false;
    }
    if (!NumberRowHolds(row, value, reader.where, sentence)) {
        sentence = kCannotFly + sentence;
        return false;
    }
    out = value;
    return true;
}

// The same for a field of 32 bits, whose row lies within them.
bool WholeNumber(MemberReader& reader, const char* key, int32_t fallback, double lowest, double highest,
                 int32_t& out, std::string& sentence) {
    double value = 0.0;
    if (!WholeMember(reader, NumberRange{key, lowest, highest, true}, fallback, value, sentence)) return false;
    out = static_cast<int32_t>(value);
    return true;
}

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

// A string member into a fixed field; an absent member leaves the field. A text longer than the field
// is refused with the sentence, never cut: a body's name cut would no longer be the one a craft names
// as its parent, and the file would lose what it says.
bool TextField(MemberReader& reader, const char* key, const char* what, char* field, size_t size,
               std::string& sentence) {
    const JsonValue* member = TypedMember(reader, key, JsonType_String);
    if (reader.refused) {
        sentence = reader.sentence;
        return false;
    }
    if (!member) return true;
    if (!FitsField(member->text, what, size, sentence)) return false;
    engine::core::CopyTextField(field, size, member->text);
    return true;
}

// False with the sentence when the list's item is no object: the file does not say what it holds.
bool IsObjectItem(const JsonValue& item, const std::string& what, std::string& sentence) {
    if (item.type == JsonType_Object) return true;
    sentence = what + " of the file is " + JsonValueShown(item) + ", which is not an object.";
    return false;
}

bool ReadStep(const JsonValue& item, const std::string& where, engine::core::SequenceStep& step,
              std::string& sentence) {
    if (!IsObjectItem(item, where, sentence)) return false;
    MemberReader reader = MakeMemberReader(item, where);
    step = engine::core::InitSequenceStep();
    step.start = NumberMember(reader, "startTimeSeconds", 0);
    step.hasDuration = FlagMember(reader, "hasDuration", false);
    step.duration = NumberMember(reader, "durationSeconds", 0);
    step.setAttitude = FlagMember(reader, "setAttitude", true);
    const mission::SequenceStepRange& attitude = mission::GetSequenceStepRange(mission::StepField_Attitude);
    if (!WholeNumber(reader, "attitudeMode", 0, attitude.minimum, attitude.maximum, step.attitude, sentence))
        return false;
    step.direction.x = NumberMember(reader, "customDirX", 1);
    step.direction.y = NumberMember(reader, "customDirY", 0);
    step.direction.z = NumberMember(reader, "customDirZ", 0);
    step.setEngine = FlagMember(reader, "setEngine", true);
    step.engineOn = FlagMember(reader, "engineOn", false);
    step.setThrottle = FlagMember(reader, "setThrottle", true);
    step.throttle = NumberMember(reader, "throttle", 0);
    // A title too long for its field ends in "…", so the cut reads as one.
    const JsonValue* label = TypedMember(reader, "label", JsonType_String);
    if (label) engine::core::CopyTextFieldMarkingCut(step.label, sizeof step.label, label->text);
    if (reader.refused) {
        sentence = reader.sentence;
        return false;
    }
    if (!mission::StepInRange(step, true, where, sentence)) {
        sentence = kCannotFly + sentence;
        return false;
    }
    // A number the step does not use is written all the same: one that is not finite could not be.
    double notFinite = 0.0;
    const char* key = StepNumberNotWritable(step, notFinite);
    if (key == nullptr) return true;
    sentence = kCannotFly + where + "'s \"" + key + "\" is " + mission::ValueText(notFinite) +
               "; a step's numbers are finite, whether it uses them or not.";
    return false;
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

// False with the sentence when a member of the model is refused; a model that cannot be read is no
// refusal.
bool ReadCustomModel(MemberReader& reader, const std::string& folder, ScenarioBody& body, std::string& sentence) {
    const JsonValue* member = TypedMember(reader, "customModelPath", JsonType_String);
    if (reader.refused) {
        sentence = reader.sentence;
        return false;
    }
    if (!member || member->text.empty()) return true;
    std::filesystem::path path(member->text);
    if (path.is_relative()) path = std::filesystem::path(folder) / path;
    body.customModelLengthMeters = NumberMember(reader, "customModelLengthMeters", 0);
    // The axis as the file gives it (absent: the measured one, or +X unmeasured), one of the three or
    // refused, never brought to the nearest.
    const bool axisGiven = JsonFindMember(*reader.object, "customModelAxis") != nullptr;
    double axis = 0.0;
    if (!WholeMember(reader, ScenarioWholeRange(ScenarioWhole_ModelAxis, 0), 0.0, axis, sentence)) return false;
    // Only a regular file is measured: a file from elsewhere naming a device or a pipe must not make
    // the reader wait forever.
    std::error_code error;
    char refusal[160] = "";
    if (std::filesystem::is_regular_file(path, error) &&
        mission::CheckCustomModel(body, path.string().c_str(), refusal, sizeof refusal)) {
        if (axisGiven) body.customModelAxis = static_cast<int32_t>(axis);
        return true;
    }
    // The body keeps its model path and axis, unmeasured (the catalog model stands in while the file
    // cannot be read), so the next save does not lose the model the engineer chose.
    const std::string kept = path.string().size() < sizeof body.customModelPath ? path.string() : member->text;
    if (kept.size() >= sizeof body.customModelPath) return true;  // a cut path would name another file
    engine::core::CopyTextField(body.customModelPath, sizeof body.customModelPath, kept);
    body.customModelAxis = static_cast<int32_t>(axis);
    std::fprintf(stderr, "[RealWorld] The 3D model %s of %s could not be read; the catalog model stands in for it.\n",
                 engine::core::QuotedForSentence(kept).c_str(), engine::core::QuotedForSentence(body.name).c_str());
    return true;
}

// Body `number` (from 1) of the file; false with the sentence saying why it cannot be read.
bool ReadBody(const JsonValue& item, size_t number, const std::string& folder, ScenarioBody& body,
              std::string& parentName, std::string& sentence) {
    const std::string where = "Body " + std::to_string(number);
    if (!IsObjectItem(item, where, sentence)) return false;
    MemberReader reader = MakeMemberReader(item, where);
    const std::string catalogId = TextMember(reader, "catalogId");
    if (reader.refused) {
        sentence = reader.sentence;
        return false;
    }
    const mission::CatalogEntry* entry = mission::FindCatalogEntry(catalogId.c_str());
    if (!entry) {
        sentence = where + (catalogId.empty() ? std::string(" of the file has no catalog id.")
                                              : " of the file has the catalog id " + Shown(catalogId) +
                                                    ", which is not in the catalog.");
        return false;
    }
    body = StartBody(*entry);
    engine::core::CopyTextField(body.name, sizeof body.name, entry->displayName ? entry->displayName : "");
    if (!TextField(reader, "name", "body name", body.name, sizeof body.name, sentence)) return false;
    // The parent is named (a craft's) or null (the writer's "none").
    reader.where = where + " (" + engine::core::QuotedForSentence(body.name) + ")";
    parentName = TextMember(reader, "parentName", "", true);
    if (!FitsField(parentName, "body name", sizeof body.name, sentence) ||
        !TextField(reader, "tleName", "TLE name", body.tleName, sizeof body.tleName, sentence) ||
        !TextField(reader, "tleLine1", "TLE line", body.tleLine1, sizeof body.tleLine1, sentence) ||
        !TextField(reader, "tleLine2", "TLE line", body.tleLine2, sizeof body.tleLine2, sentence))
        return false;
    body.positionXMeters = NumberMember(reader, "positionXMeters", 0);
    body.positionYMeters = NumberMember(reader, "positionYMeters", 0);
    body.positionZMeters = NumberMember(reader, "positionZMeters", 0);
    body.velocityXMetersPerSec = NumberMember(reader, "velocityXMetersPerSec", 0);
    body.velocityYMetersPerSec = NumberMember(reader, "velocityYMetersPerSec", 0);
    body.velocityZMetersPerSec = NumberMember(reader, "velocityZMetersPerSec", 0);
    body.useOrbitPlacement = FlagMember(reader, "useOrbitPlacement", true);
    body.altitudeMeters = NumberMember(reader, "altitudeMeters", 200000);
    body.inclinationDegrees = NumberMember(reader, "inclinationDegrees", 0);
    body.phaseDegrees = NumberMember(reader, "phaseDegrees", 90);
    body.latitudeDegrees = NumberMember(reader, "latitudeDegrees", 28.5);
    body.longitudeDegrees = NumberMember(reader, "longitudeDegrees", -80.6);
    body.surfaceAttached = FlagMember(reader, "surfaceAttached", false);
    const std::string entryWord = TextMember(reader, "orbitEntry");
    body.orbitEntry = entryWord == "elements" ? mission::OrbitEntry_Elements
                      : entryWord == "tle"    ? mission::OrbitEntry_Tle
                                              : mission::OrbitEntry_Circular;
    body.perigeeAltitudeMeters = NumberMember(reader, "perigeeAltitudeMeters", body.altitudeMeters);
    body.apogeeAltitudeMeters = NumberMember(reader, "apogeeAltitudeMeters", body.altitudeMeters);
    body.raanDegrees = NumberMember(reader, "raanDegrees", 0);
    body.argPerigeeDegrees = NumberMember(reader, "argPerigeeDegrees", 0);
    body.trueAnomalyDegrees = NumberMember(reader, "trueAnomalyDegrees", 0);
    body.tleDragAreaOverMassM2PerKg = NumberMember(reader, "tleDragAreaOverMassM2PerKg", 0);
    const mission::BodyDescription& d = entry->body;
    body.massKg = NumberMember(reader, "massKg", d.massKg);
    body.radiusMeters = NumberMember(reader, "radiusMeters", d.radiusMeters);
    body.j2Enabled = FlagMember(reader, "j2Enabled", d.j2Enabled);
    body.j2Coefficient = NumberMember(reader, "j2Coefficient", d.j2);
    body.atmosphereEnabled = FlagMember(reader, "atmosphereEnabled", d.atmosphereEnabled);
    body.dryMassKg = NumberMember(reader, "dryMassKg", d.dryMassKg);
    body.propellantMassKg = NumberMember(reader, "propellantMassKg", d.propellantMassKg);
    body.maxThrustNewtons = NumberMember(reader, "maxThrustNewtons", d.maxThrustNewtons);
    body.specificImpulseSeconds = NumberMember(reader, "specificImpulseSeconds", d.specificImpulseSeconds);
    body.maxTurnRateDegPerSec = NumberMember(reader, "maxTurnRateDegPerSec", d.maxTurnRateDegPerSec);
    if (body.orbitEntry == mission::OrbitEntry_Tle && (body.tleLine1[0] == '\0' || body.tleLine2[0] == '\0')) {
        body.orbitEntry = mission::OrbitEntry_Circular;
    }
    if (reader.refused) {
        sentence = reader.sentence;
        return false;
    }
    return ReadCustomModel(reader, folder, body, sentence);
}

// The scenario's names; false with the sentence naming one longer than its field.
bool ReadScenarioTexts(MemberReader& reader, ScenarioDescription& d, std::string& sentence) {
    return TextField(reader, "scenarioName", "scenario name", d.scenarioName, sizeof d.scenarioName, sentence) &&
           TextField(reader, "scenarioIdentifier", "scenario identifier", d.scenarioIdentifier,
                     sizeof d.scenarioIdentifier, sentence) &&
           TextField(reader, "epochUtc", "start date", d.epochUtc, sizeof d.epochUtc, sentence);
}

// The description is prose, no name: one too long for its field ends in "…", so the cut reads as one.
void ReadScenarioDescriptionText(MemberReader& reader, ScenarioDescription& d) {
    const JsonValue* member = TypedMember(reader, "scenarioDescription", JsonType_String);
    if (member)
        engine::core::CopyTextFieldMarkingCut(d.scenarioDescription, sizeof d.scenarioDescription, member->text);
}

// The body indices name one of the file's `bodyCount` bodies or none.
bool ReadSettings(MemberReader& reader, size_t bodyCount, ScenarioDescription& d, std::string& sentence) {
    double primary = -1.0, reference = -1.0, pointMasses = 0.0;
    if (!WholeMember(reader, ScenarioWholeRange(ScenarioWhole_PrimaryBodyIndex, bodyCount), -1.0, primary, sentence) ||
        !WholeMember(reader, ScenarioWholeRange(ScenarioWhole_ReferenceBodyIndex, bodyCount), -1.0, reference,
                     sentence) ||
        !WholeMember(reader, ScenarioWholeRange(ScenarioWhole_PointMassMask, bodyCount), 0.0, pointMasses, sentence))
        return false;
    d.primaryBodyIndex = static_cast<int32_t>(primary);
    d.referenceBodyIndex = static_cast<int32_t>(reference);
    d.pointMassMask = static_cast<uint32_t>(pointMasses);
    d.epochEnabled = FlagMember(reader, "epochEnabled", false);
    d.worldEnableAtmosphericDrag = FlagMember(reader, "worldEnableAtmosphericDrag", true);
    d.worldEnableCollisions = FlagMember(reader, "worldEnableCollisions", true);
    d.worldSunMoonGravity = FlagMember(reader, "worldSunMoonGravity", true);
    d.worldUniformGravityEnabled = FlagMember(reader, "worldUniformGravityEnabled", false);
    d.worldUniformGravityX = NumberMember(reader, "worldUniformGravityX", 0);
    d.worldUniformGravityY = NumberMember(reader, "worldUniformGravityY", 0);
    d.worldUniformGravityZ = NumberMember(reader, "worldUniformGravityZ", 0);
    d.propagatorInitialStepSeconds = NumberMember(reader, "propagatorInitialStepSeconds", 60);
    d.propagatorAccuracy = NumberMember(reader, "propagatorAccuracy", 1e-10);
    d.propagatorMinStepSeconds = NumberMember(reader, "propagatorMinStepSeconds", 0.001);
    d.propagatorMaxStepSeconds = NumberMember(reader, "propagatorMaxStepSeconds", 2700);
    d.propagatorStopIfAccuracyViolated = FlagMember(reader, "propagatorStopIfAccuracyViolated", false);
    d.solarRadiationPressure = FlagMember(reader, "solarRadiationPressure", false);
    d.srpReflectivity = NumberMember(reader, "srpReflectivity", 1.8);
    d.relativisticCorrection = FlagMember(reader, "relativisticCorrection", false);
    if (reader.refused) {
        sentence = reader.sentence;
        return false;
    }
    // The whole numbers of the table (integrator, step attempts, gravity field), each the description's
    // own default when missing, and refused by name rather than clamped when outside its row.
    size_t count = 0;
    const mission::SettingRange* ranges = mission::SettingRanges(count);
    for (size_t i = 0; i < count; ++i) {
        const mission::SettingRange& row = ranges[i];
        if (row.wholeField == nullptr) continue;
        if (!WholeNumber(reader, row.name, d.*row.wholeField, row.lowest, row.highest, d.*row.wholeField, sentence))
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
    MemberReader reader = MakeMemberReader(root, "The scenario");
    const JsonValue* bodies = TypedMember(reader, "bodies", JsonType_Array);
    const JsonValue* steps = TypedMember(reader, "missionSequence", JsonType_Array);
    if (reader.refused || !bodies) {
        platform::SetMessage(message, messageSize, reader.refused ? reader.sentence : "The file holds no \"bodies\" list.");
        return false;
    }
    ScenarioDescription read;
    mission::InitScenarioDescription(read);
    std::string outOfRange;
    ReadScenarioDescriptionText(reader, read);
    if (!ReadScenarioTexts(reader, read, outOfRange) || !ReadSettings(reader, bodies->items.size(), read, outOfRange)) {
        platform::SetMessage(message, messageSize, outOfRange);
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
    if (steps) {
        for (const JsonValue& item : steps->items) {
            engine::core::SequenceStep step{};
            if (!ReadStep(item, "Step " + std::to_string(read.missionSequence.size() + 1), step, outOfRange)) {
                platform::SetMessage(message, messageSize, outOfRange);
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
