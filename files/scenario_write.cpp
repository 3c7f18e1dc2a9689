// Writing scenario files: the single-line text, and the saving procedure with its model copies.
#include "files/scenario_file.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/text_field.h"
#include "files/json.h"
#include "files/model_copy.h"
#include "mission/body_placement.h"
#include "mission/body_value_rules.h"
#include "mission/catalog.h"
#include "mission/scenario_gate.h"
#include "mission/value_table.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/message.h"

namespace tavrin::files {
namespace {

namespace fs = std::filesystem;
using mission::ScenarioBody;
using mission::ScenarioDescription;

std::string_view Field(const char* field, size_t size) {
    return std::string_view(field, engine::core::TextFieldLength(field, size));
}

// Appends `"key":` with the comma that separates it from an earlier member.
void Key(std::string& out, const char* key, bool first = false) {
    if (!first) out += ',';
    AppendJsonString(out, key);
    out += ':';
}

void Number(std::string& out, const char* key, double value) {
    Key(out, key);
    AppendJsonNumber(out, value);
}

void Boolean(std::string& out, const char* key, bool value) {
    Key(out, key);
    out += value ? "true" : "false";
}

void Text(std::string& out, const char* key, std::string_view value) {
    Key(out, key);
    AppendJsonString(out, value);
}

const char* OrbitEntryWord(int32_t entry) {
    if (entry == mission::OrbitEntry_Elements) return "elements";
    if (entry == mission::OrbitEntry_Tle) return "tle";
    return "circular";
}

void AppendBody(std::string& out, const ScenarioDescription& description, const ScenarioBody& body) {
    out += '{';
    Key(out, "catalogId", true);
    AppendJsonString(out, body.catalog && body.catalog->id ? body.catalog->id : "");
    Text(out, "name", Field(body.name, sizeof body.name));
    Key(out, "parentName");
    if (body.parentIndex >= 0 && static_cast<size_t>(body.parentIndex) < description.bodies.size()) {
        const ScenarioBody& parent = description.bodies[body.parentIndex];
        AppendJsonString(out, Field(parent.name, sizeof parent.name));
    } else {
        out += "null";
    }
    Number(out, "positionXMeters", body.positionXMeters);
    Number(out, "positionYMeters", body.positionYMeters);
    Number(out, "positionZMeters", body.positionZMeters);
    Number(out, "velocityXMetersPerSec", body.velocityXMetersPerSec);
    Number(out, "velocityYMetersPerSec", body.velocityYMetersPerSec);
    Number(out, "velocityZMetersPerSec", body.velocityZMetersPerSec);
    Boolean(out, "useOrbitPlacement", body.useOrbitPlacement);
    Number(out, "altitudeMeters", body.altitudeMeters);
    Number(out, "inclinationDegrees", body.inclinationDegrees);
    Number(out, "phaseDegrees", body.phaseDegrees);
    Number(out, "latitudeDegrees", body.latitudeDegrees);
    Number(out, "longitudeDegrees", body.longitudeDegrees);
    Boolean(out, "surfaceAttached", body.surfaceAttached);
    Key(out, "orbitEntry");
    AppendJsonString(out, OrbitEntryWord(body.orbitEntry));
    Number(out, "perigeeAltitudeMeters", body.perigeeAltitudeMeters);
    Number(out, "apogeeAltitudeMeters", body.apogeeAltitudeMeters);
    Number(out, "raanDegrees", body.raanDegrees);
    Number(out, "argPerigeeDegrees", body.argPerigeeDegrees);
    Number(out, "trueAnomalyDegrees", body.trueAnomalyDegrees);
    if (body.orbitEntry == mission::OrbitEntry_Tle) {
        Text(out, "tleName", Field(body.tleName, sizeof body.tleName));
        Text(out, "tleLine1", Field(body.tleLine1, sizeof body.tleLine1));
        Text(out, "tleLine2", Field(body.tleLine2, sizeof body.tleLine2));
        Number(out, "tleDragAreaOverMassM2PerKg", body.tleDragAreaOverMassM2PerKg);
    }
    Number(out, "massKg", body.massKg);
    Number(out, "radiusMeters", body.radiusMeters);
    Boolean(out, "j2Enabled", body.j2Enabled);
    Number(out, "j2Coefficient", body.j2Coefficient);
    Boolean(out, "atmosphereEnabled", body.atmosphereEnabled);
    Number(out, "dryMassKg", body.dryMassKg);
    Number(out, "propellantMassKg", body.propellantMassKg);
    Number(out, "maxThrustNewtons", body.maxThrustNewtons);
    Number(out, "specificImpulseSeconds", body.specificImpulseSeconds);
    Number(out, "maxTurnRateDegPerSec", body.maxTurnRateDegPerSec);
    if (body.customModelPath[0] != '\0') {
        Text(out, "customModelPath", Field(body.customModelPath, sizeof body.customModelPath));
        Number(out, "customModelLengthMeters", body.customModelLengthMeters);
        Number(out, "customModelAxis", body.customModelAxis);
    }
    out += '}';
}

void AppendStep(std::string& out, const engine::core::SequenceStep& step) {
    out += '{';
    Key(out, "startTimeSeconds", true);
    AppendJsonNumber(out, step.start);
    Boolean(out, "hasDuration", step.hasDuration);
    Number(out, "durationSeconds", step.duration);
    Boolean(out, "setAttitude", step.setAttitude);
    Number(out, "attitudeMode", step.attitude);
    Number(out, "customDirX", step.direction.x);
    Number(out, "customDirY", step.direction.y);
    Number(out, "customDirZ", step.direction.z);
    Boolean(out, "setEngine", step.setEngine);
    Boolean(out, "engineOn", step.engineOn);
    Boolean(out, "setThrottle", step.setThrottle);
    Number(out, "throttle", step.throttle);
    Text(out, "label", Field(step.label, sizeof step.label));
    out += '}';
}

// What a scenario file holds of every step, whatever the step uses: a number that is not finite
// would be written as null, which the reader refuses by name.
bool StepNumbersWritable(const ScenarioDescription& description, std::string& sentence) {
    for (size_t i = 0; i < description.missionSequence.size(); ++i) {
        double value = 0.0;
        const char* key = StepNumberNotWritable(description.missionSequence[i], value);
        if (key == nullptr) continue;
        sentence = "Step " + std::to_string(i + 1) + "'s \"" + key + "\" is " + mission::ValueText(value) +
                   ", which a scenario file cannot hold, so the scenario cannot be saved.";
        return false;
    }
    return true;
}

bool IsInFolder(const fs::path& file, const fs::path& folder) {
    return file.parent_path().lexically_normal() == folder.lexically_normal();
}

// Copies every custom model into "<folder>/models" and points the body at the copy. A model that is
// not copied (its file cannot be read, or is no model) keeps its path, and one sentence per such
// model goes into `leftBehind`; a copy that cannot be written fails the save, with the sentence in
// `message`, before the scenario file is touched.
bool CopyModels(ScenarioDescription& copy, const fs::path& folder, std::string& message, std::string& leftBehind) {
    const fs::path models = folder / "models";
    // The copies of a save killed mid-way are cleared even when every model is already there.
    bool cleared = false;
    for (ScenarioBody& body : copy.bodies) {
        if (body.customModelPath[0] != '\0' && !cleared) {
            platform::RemoveStaleAtomicTemporaries(models.string(), platform::kStaleTemporarySeconds);
            cleared = true;
        }
        if (body.customModelPath[0] == '\0') continue;
        fs::path source = fs::path(std::string(Field(body.customModelPath, sizeof body.customModelPath)));
        if (source.is_relative()) source = folder / source;
        std::string name, reason;
        const ModelCopyResult result = CopyModelIntoFolder(source, models, name, reason);
        if (result == ModelCopyResult_Failed) {
            message = "The model file " + engine::core::QuotedForSentence(source.filename().string()) +
                      " could not be copied beside the scenario, so the scenario was not saved. " + reason;
            return false;
        }
        if (result != ModelCopyResult_Ready) {
            if (!leftBehind.empty()) leftBehind += ' ';
            leftBehind += "The model file " + engine::core::QuotedForSentence(source.filename().string()) + " of " +
                          std::string(Field(body.name, sizeof body.name)) +
                          " was not copied beside the scenario and keeps its path. " + reason;
        }
        // A missing model of this folder is still named relative to it, so the folder can move.
        if (result == ModelCopyResult_SourceUnreadable && IsInFolder(source, models)) name = source.filename().string();
        if (!name.empty()) engine::core::CopyTextField(body.customModelPath, sizeof body.customModelPath, "models/" + name);
    }
    return true;
}

}  // namespace

// A step's value that is not in use (a duration without "hasDuration", a direction of another mode, a
// throttle not set) is held to no range, yet written and read.
const char* StepNumberNotWritable(const engine::core::SequenceStep& step, double& value) {
    const struct { const char* key; double value; } kNumbers[] = {
        {"startTimeSeconds", step.start},  {"durationSeconds", step.duration}, {"customDirX", step.direction.x},
        {"customDirY", step.direction.y}, {"customDirZ", step.direction.z},  {"throttle", step.throttle},
    };
    for (const auto& number : kNumbers) {
        if (std::isfinite(number.value)) continue;
        value = number.value;
        return number.key;
    }
    return nullptr;
}

std::string WriteScenarioJson(const ScenarioDescription& d) {
    std::string out = "{";
    Key(out, "scenarioName", true);
    AppendJsonString(out, Field(d.scenarioName, sizeof d.scenarioName));
    Text(out, "scenarioIdentifier", Field(d.scenarioIdentifier, sizeof d.scenarioIdentifier));
    Text(out, "scenarioDescription", Field(d.scenarioDescription, sizeof d.scenarioDescription));
    Number(out, "primaryBodyIndex", d.primaryBodyIndex);
    Number(out, "referenceBodyIndex", d.referenceBodyIndex);
    Key(out, "bodies");
    out += '[';
    for (size_t i = 0; i < d.bodies.size(); ++i) {
        if (i > 0) out += ',';
        AppendBody(out, d, d.bodies[i]);
    }
    out += ']';
    Key(out, "missionSequence");
    out += '[';
    for (size_t i = 0; i < d.missionSequence.size(); ++i) {
        if (i > 0) out += ',';
        AppendStep(out, d.missionSequence[i]);
    }
    out += ']';
    Boolean(out, "epochEnabled", d.epochEnabled);
    Text(out, "epochUtc", Field(d.epochUtc, sizeof d.epochUtc));
    Boolean(out, "worldEnableAtmosphericDrag", d.worldEnableAtmosphericDrag);
    Boolean(out, "worldEnableCollisions", d.worldEnableCollisions);
    Boolean(out, "worldSunMoonGravity", d.worldSunMoonGravity);
    Boolean(out, "worldUniformGravityEnabled", d.worldUniformGravityEnabled);
    Number(out, "worldUniformGravityX", d.worldUniformGravityX);
    Number(out, "worldUniformGravityY", d.worldUniformGravityY);
    Number(out, "worldUniformGravityZ", d.worldUniformGravityZ);
    Number(out, "propagatorIntegrator", d.propagatorIntegrator);
    Number(out, "propagatorInitialStepSeconds", d.propagatorInitialStepSeconds);
    Number(out, "propagatorAccuracy", d.propagatorAccuracy);
    Number(out, "propagatorMinStepSeconds", d.propagatorMinStepSeconds);
    Number(out, "propagatorMaxStepSeconds", d.propagatorMaxStepSeconds);
    Number(out, "propagatorMaxStepAttempts", d.propagatorMaxStepAttempts);
    Boolean(out, "propagatorStopIfAccuracyViolated", d.propagatorStopIfAccuracyViolated);
    Number(out, "pointMassMask", d.pointMassMask);
    Boolean(out, "solarRadiationPressure", d.solarRadiationPressure);
    Number(out, "srpReflectivity", d.srpReflectivity);
    Boolean(out, "relativisticCorrection", d.relativisticCorrection);
    Number(out, "gravityFieldDegree", d.gravityFieldDegree);
    Number(out, "gravityFieldOrder", d.gravityFieldOrder);
    out += '}';
    return out;
}

std::string ScenarioFileName(const char* text, const char* stamp) {
    std::string stem = text && *text ? text : "scenario";
    if (stem.size() > 63) stem.resize(63);
    for (char& c : stem) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) c = '_';
    }
    return stem + "_" + stamp + ".json";
}

std::string DefaultScenarioFileName(const char* text) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return ScenarioFileName(text, stamp);
}

bool ScenarioWritable(const ScenarioDescription& description, std::string& sentence) {
    if (description.bodies.empty()) {
        sentence = "Nothing to save -- add at least one body first.";
        return false;
    }
    for (const ScenarioBody& body : description.bodies) {
        if (body.catalog && body.catalog->id && mission::FindCatalogEntry(body.catalog->id)) continue;
        // Such a body would make a file that can never be read back.
        const std::string name(Field(body.name, sizeof body.name));
        sentence = "The body " + engine::core::QuotedForSentence(name) + " has no catalog entry, so the scenario cannot be saved.";
        return false;
    }
    // A value outside the Composer's fields would make a file the readers refuse: the draft stays
    // open for the engineer to mend it, where a file could not be opened again.
    for (size_t i = 0; i < description.bodies.size(); ++i)
        if (!mission::BodyValuesKeepRules(description, static_cast<int32_t>(i), sentence)) return false;
    // Nor is a scenario written that the readers would refuse to fly (a start date that is no date,
    // a craft that cannot be placed, a body index past the bodies, ...).
    return mission::ScenarioCanFly(description, sentence) && StepNumbersWritable(description, sentence);
}

bool SaveScenario(const ScenarioDescription& description, const char* path, char* message, size_t messageSize) {
    std::string leftBehind;
    return SaveScenario(description, path, message, messageSize, leftBehind);
}

bool SaveScenario(const ScenarioDescription& description, const char* path, char* message, size_t messageSize,
                  std::string& leftBehind, platform::AtomicWriteNote* note) {
    leftBehind.clear();
    std::string refusal;
    if (!ScenarioWritable(description, refusal)) {
        platform::SetMessage(message, messageSize, refusal);
        return false;
    }
    const std::string target = path ? path : "";
    const fs::path folder = fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path();
    std::string unusable;
    if (target.empty() || !platform::FolderTakesNewFiles(target, unusable)) {
        platform::SetMessage(message, messageSize, "Could not open file for writing. " + unusable);
        return false;
    }
    ScenarioDescription copy;
    mission::CopyScenarioDescription(copy, description);
    mission::MakeBodyNamesUnique(copy);
    // Each body is stored where its fields put it, as every road places it on opening the file: the
    // file holds one mission, never a position its fields would not give.
    std::string moved;
    mission::PlaceBodiesFromTheirFields(copy, moved);
    std::string problem;
    if (!CopyModels(copy, folder, problem, leftBehind)) {
        platform::SetMessage(message, messageSize, problem);
        return false;
    }
    std::string reason;
    if (!platform::TryWriteFileAtomically(target, WriteScenarioJson(copy), reason, note)) {
        platform::SetMessage(message, messageSize, "The file could not be written. " + reason);
        return false;
    }
    return true;
}

}  // namespace tavrin::files
