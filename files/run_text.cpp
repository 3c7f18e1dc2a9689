/*
 * Turns runs and sequence steps into JSON text and turns parsed JSON values back into them.
 * BuildRunsText lays out a whole store, versions before runs, from the same record writers that
 * serve a single run or step. The writers and readers share no table of member names, so a name
 * changed in one must be changed in the other. Step equality lives here too and looks at less than
 * the writer puts out: figures a step's flags switch off are written, yet mostly not compared.
 * Nothing here keeps state between calls or touches the disk.
 */
#include "files/run_text.h"

#include "engine/core/text_field.h"

namespace tavrin::files {
namespace {

// The label is a fixed array in the step, so its length is looked for within the array's size;
// sizeof gives that size only while label stays an array and not a pointer.
std::string LabelText(const SequenceStep& step) {
    return std::string(step.label, engine::core::TextFieldLength(step.label, sizeof step.label));
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// Any value other than the two named comes out as "running", a word ReadRunRecord takes back as
// stopped.
const char* StatusWord(int32_t status) {
    if (status == RunStatus_Complete) return "complete";
    if (status == RunStatus_Stopped) return "stopped";
    return "running";
}

// Appends to the caller's string, so BuildRunsText grows one text through all its runs. The orbit
// and approach figures are written even when their flags are false; a reader of the text must look
// at the flags first.
void AppendRun(std::string& out, const RunRecord& run) {
    out += "{\"number\": ";
    AppendJsonInteger(out, run.number);
    out += ", \"version\": ";
    AppendJsonInteger(out, run.version);
    out += ", \"status\": \"";
    out += StatusWord(run.status);
    out += "\", \"craft\": ";
    AppendJsonString(out, std::string_view(run.craft));
    out += ", \"duration\": " + FormatJsonNumber(run.duration);
    out += ", \"hasOrbit\": ";
    out += Bool(run.hasOrbit);
    out += ", \"apoapsis\": " + FormatJsonNumber(run.apoapsis);
    out += ", \"periapsis\": " + FormatJsonNumber(run.periapsis);
    out += ", \"maxSpeed\": " + FormatJsonNumber(run.maxSpeed);
    out += ", \"propellantUsed\": " + FormatJsonNumber(run.propellantUsed);
    out += ", \"hasClosestApproach\": ";
    out += Bool(run.hasClosestApproach);
    out += ", \"closestApproach\": " + FormatJsonNumber(run.closestApproach);
    out += ", \"endedAt\": ";
    AppendJsonString(out, std::string_view(run.endedAt));
    // A run without an identity gets no "id" member at all, rather than an empty one.
    if (!run.identity.empty()) {
        out += ", \"id\": ";
        AppendJsonString(out, std::string_view(run.identity));
    }
    out += '}';
}

}  // namespace

RunRecord ReadRunRecord(const JsonValue& item) {
    RunRecord run;
    run.number = JsonAsInt32(JsonFindMember(item, "number"), 0);
    run.version = JsonAsInt32(JsonFindMember(item, "version"), 0);
    // Just the exact word "complete" makes a complete run; any other text reads as stopped, so no
    // run comes back from the file as still running.
    run.status = JsonStringMember(item, "status") == "complete" ? RunStatus_Complete : RunStatus_Stopped;
    run.craft = JsonStringMember(item, "craft");
    run.endedAt = JsonStringMember(item, "endedAt");
    run.duration = JsonAsReadNumber(JsonFindMember(item, "duration"), 0);
    run.apoapsis = JsonAsReadNumber(JsonFindMember(item, "apoapsis"), 0);
    run.periapsis = JsonAsReadNumber(JsonFindMember(item, "periapsis"), 0);
    run.maxSpeed = JsonAsReadNumber(JsonFindMember(item, "maxSpeed"), 0);
    run.propellantUsed = JsonAsReadNumber(JsonFindMember(item, "propellantUsed"), 0);
    run.closestApproach = JsonAsReadNumber(JsonFindMember(item, "closestApproach"), 0);
    run.hasOrbit = JsonAsBool(JsonFindMember(item, "hasOrbit"), false);
    run.hasClosestApproach = JsonAsBool(JsonFindMember(item, "hasClosestApproach"), false);
    run.identity = JsonStringMember(item, "id");
    return run;
}

// A figure counts only when its flag is set: two steps without a duration are equal even if one
// holds 5 and the other 9. Numbers are compared exactly, with no tolerance.
bool SameSequenceStep(const SequenceStep& a, const SequenceStep& b) {
    if (a.start != b.start) return false;
    if (a.hasDuration != b.hasDuration || (a.hasDuration && a.duration != b.duration)) return false;
    if (a.setAttitude != b.setAttitude || (a.setAttitude && a.attitude != b.attitude)) return false;
    // Unlike the attitude, the direction is compared whatever setAttitude says, so steps differing
    // only there are different.
    if (a.direction.x != b.direction.x || a.direction.y != b.direction.y || a.direction.z != b.direction.z) return false;
    if (a.setEngine != b.setEngine || (a.setEngine && a.engineOn != b.engineOn)) return false;
    if (a.setThrottle != b.setThrottle || (a.setThrottle && a.throttle != b.throttle)) return false;
    return LabelText(a) == LabelText(b);
}

// Order matters, and two empty lists are equal. VersionsNow relies on this to give a version with
// the same steps the number already in use.
bool SameSequenceSteps(const std::vector<SequenceStep>& a, const std::vector<SequenceStep>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameSequenceStep(a[i], b[i])) return false;
    }
    return true;
}

SequenceStep ReadSequenceStep(const JsonValue& object) {
    // Zeroed first, so the direction stays 0, 0, 0 when the file gives no usable one.
    SequenceStep step{};
    engine::core::CopyTextFieldMarkingCut(step.label, sizeof step.label, JsonStringMember(object, "label"));
    step.start = JsonAsReadNumber(JsonFindMember(object, "start"), 0);
    step.duration = JsonAsReadNumber(JsonFindMember(object, "duration"), 0);
    step.throttle = JsonAsReadNumber(JsonFindMember(object, "throttle"), 0);
    step.hasDuration = JsonAsBool(JsonFindMember(object, "hasDuration"), false);
    step.setAttitude = JsonAsBool(JsonFindMember(object, "setAttitude"), false);
    step.setEngine = JsonAsBool(JsonFindMember(object, "setEngine"), false);
    step.engineOn = JsonAsBool(JsonFindMember(object, "engineOn"), false);
    step.setThrottle = JsonAsBool(JsonFindMember(object, "setThrottle"), false);
    const int32_t attitude = JsonAsInt32(JsonFindMember(object, "attitude"), 0);
    // Held to 0 through 7: -3 becomes 0 and 9 becomes 7.
    step.attitude = attitude < 0 ? 0 : (attitude > 7 ? 7 : attitude);
    const JsonValue* direction = JsonFindMember(object, "direction");
    // Taken whole or not at all: an array of two or four items is ignored. The pointer is tested
    // first because the member may be missing.
    if (direction && direction->type == JsonType_Array && direction->items.size() == 3) {
        step.direction.x = JsonAsReadNumber(&direction->items[0], 0);
        step.direction.y = JsonAsReadNumber(&direction->items[1], 0);
        step.direction.z = JsonAsReadNumber(&direction->items[2], 0);
    }
    return step;
}

std::string WriteSequenceStep(const SequenceStep& step) {
    std::string out = "{\"label\": ";
    AppendJsonString(out, LabelText(step));
    out += ", \"start\": " + FormatJsonNumber(step.start);
    out += ", \"hasDuration\": ";
    out += Bool(step.hasDuration);
    out += ", \"duration\": " + FormatJsonNumber(step.duration);
    out += ", \"setAttitude\": ";
    out += Bool(step.setAttitude);
    out += ", \"attitude\": ";
    AppendJsonInteger(out, step.attitude);
    // Written as x, y, z, the order ReadSequenceStep picks them up by index.
    out += ", \"direction\": [" + FormatJsonNumber(step.direction.x) + ", " + FormatJsonNumber(step.direction.y) +
           ", " + FormatJsonNumber(step.direction.z) + "]";
    out += ", \"setEngine\": ";
    out += Bool(step.setEngine);
    out += ", \"engineOn\": ";
    out += Bool(step.engineOn);
    out += ", \"setThrottle\": ";
    out += Bool(step.setThrottle);
    out += ", \"throttle\": " + FormatJsonNumber(step.throttle) + "}";
    return out;
}

std::string RunJsonLine(const RunRecord& run) {
    std::string out;
    AppendRun(out, run);
    return out;
}

std::string BuildRunsText(const RunStore& store) {
    std::string out = "{\n  \"versions\": [";
    for (size_t i = 0; i < store.versions.size(); ++i) {
        const SequenceVersion& version = store.versions[i];
        // The separator goes before each item, with a comma for all but the first, so no trailing
        // comma is left for JSON to refuse.
        out += i == 0 ? "\n    " : ",\n    ";
        out += "{\"number\": ";
        AppendJsonInteger(out, version.number);
        out += ", \"steps\": [";
        for (size_t k = 0; k < version.steps.size(); ++k) {
            out += k == 0 ? "\n      " : ",\n      ";
            out += WriteSequenceStep(version.steps[k]);
        }
        // A version without steps closes on the same line, as "steps": []}.
        out += version.steps.empty() ? "]}" : "\n    ]}";
    }
    out += "\n  ],\n  \"runs\": [";
    for (size_t i = 0; i < store.runs.size(); ++i) {
        out += i == 0 ? "\n    " : ",\n    ";
        AppendRun(out, store.runs[i]);
    }
    out += "\n  ]\n}\n";
    return out;
}

}  // namespace tavrin::files
