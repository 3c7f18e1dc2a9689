#include "files/run_read.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "files/run_identity.h"
#include "files/run_numbering.h"
#include "files/run_text.h"
#include "files/value_ranges.h"
#include "files/whole_file.h"
#include "mission/sequence_step_ranges.h"
#include "mission/value_table.h"

namespace tavrin::files {
namespace {

struct MemberType {
    const char* key;
    JsonType type;
};

// The members this file's writer puts in each object. A member may be missing (it takes its default),
// but one of another type means the file is not what the writer made: it is kept aside, not emptied.
constexpr MemberType kRootMembers[] = {{"versions", JsonType_Array}, {"runs", JsonType_Array}};
constexpr MemberType kVersionMembers[] = {{"number", JsonType_Number}, {"steps", JsonType_Array}};
constexpr MemberType kStepMembers[] = {
    {"label", JsonType_String},       {"start", JsonType_Number},     {"hasDuration", JsonType_Boolean},
    {"duration", JsonType_Number},    {"setAttitude", JsonType_Boolean}, {"attitude", JsonType_Number},
    {"direction", JsonType_Array},    {"setEngine", JsonType_Boolean}, {"engineOn", JsonType_Boolean},
    {"setThrottle", JsonType_Boolean}, {"throttle", JsonType_Number}};
constexpr MemberType kRunMembers[] = {
    {"number", JsonType_Number},         {"version", JsonType_Number},        {"status", JsonType_String},
    {"craft", JsonType_String},          {"duration", JsonType_Number},       {"hasOrbit", JsonType_Boolean},
    {"apoapsis", JsonType_Number},       {"periapsis", JsonType_Number},      {"maxSpeed", JsonType_Number},
    {"propellantUsed", JsonType_Number}, {"hasClosestApproach", JsonType_Boolean},
    {"closestApproach", JsonType_Number}, {"endedAt", JsonType_String},  {"id", JsonType_String}};

template <size_t N>
bool HasWriterTypes(const JsonValue& object, const MemberType (&members)[N]) {
    if (object.type != JsonType_Object) return false;
    for (const MemberType& member : members) {
        const JsonValue* value = JsonFindMember(object, member.key);
        if (value && value->type != member.type) return false;
    }
    return true;
}

// True when every object and member has the type the writer gives it.
bool HasWriterShape(const JsonValue& root) {
    if (!HasWriterTypes(root, kRootMembers)) return false;
    if (const JsonValue* versions = JsonFindMember(root, "versions")) {
        for (const JsonValue& version : versions->items) {
            if (!HasWriterTypes(version, kVersionMembers)) return false;
            const JsonValue* steps = JsonFindMember(version, "steps");
            for (size_t i = 0; steps && i < steps->items.size(); ++i) {
                const JsonValue& step = steps->items[i];
                if (!HasWriterTypes(step, kStepMembers)) return false;
                const JsonValue* direction = JsonFindMember(step, "direction");
                for (size_t k = 0; direction && k < direction->items.size(); ++k) {
                    if (direction->items[k].type != JsonType_Number) return false;
                }
            }
        }
    }
    // A run of the wrong kind is one record, not the file: it is left out (and the file kept aside).
    return true;
}

// The figures the run history shows: a 1e999 read as written, never shown as a 0 it was not.
bool RunFiguresFinite(const RunRecord& run) {
    const double figures[] = {run.duration,       run.apoapsis,       run.periapsis,
                              run.maxSpeed,       run.propellantUsed, run.closestApproach};
    for (const double figure : figures)
        if (!std::isfinite(figure)) return false;
    return true;
}

// The number of `key` in `object` held to its row of the table, when the object holds it (one it does not
// hold takes its default). False with the sentence.
bool MemberInRange(const JsonValue& object, const char* key, int32_t row, const std::string& where,
                   std::string& sentence) {
    const JsonValue* member = JsonFindMember(object, key);
    return member == nullptr || RunsNumberInRange(row, member->number, where, sentence);
}

// Notes why the first record left out was, when it is the first.
void NoteFirstReason(std::string& firstReason, const std::string& reason) {
    if (firstReason.empty()) firstReason = reason;
}

// Reads the runs, numbered as the program numbers them (the others after the last, in file order);
// the number of runs left out (not an object of the writer's kinds, a figure not a finite number, or a
// number, a version or a time flown outside its row of the table: a version that is no whole number
// names no version the program gave, 2.5 is not version 2, and 3000000000 is not 2147483647).
int32_t ReadRunsInto(RunStore& store, const JsonValue& root, std::string& firstReason) {
    const JsonValue* runs = JsonFindMember(root, "runs");
    if (runs == nullptr || runs->type != JsonType_Array) return 0;
    int32_t leftOut = 0;
    NumberingRead numbering;
    RunIdentitiesRead identities;
    for (const JsonValue& item : runs->items) {
        if (!HasWriterTypes(item, kRunMembers)) {
            leftOut += 1;
            continue;
        }
        std::string reason;
        if (!MemberInRange(item, "number", RunsNumber_RunNumber, "A run", reason) ||
            !MemberInRange(item, "version", RunsNumber_RunVersion, "A run", reason) ||
            !MemberInRange(item, "duration", RunsNumber_RunDuration, "A run", reason)) {
            NoteFirstReason(firstReason, reason);
            leftOut += 1;
            continue;
        }
        RunRecord run = ReadRunRecord(item);
        if (!RunFiguresFinite(run)) {
            leftOut += 1;
            continue;
        }
        IdentifyRunRead(identities, run);
        KeepNumberRead(numbering, store.runs.size(), JsonFindMember(item, "number"), run.number);
        store.runs.push_back(std::move(run));
    }
    RenumberRead(numbering, [&store](size_t index, int32_t number) { store.runs[index].number = number; });
    return leftOut;
}

// A version's step held to the step table, as the Mission Sequence window holds one: the attitude as
// written (the step keeps it put into 0..7; one not in use still a whole number it can hold), then
// every value the step uses. False with the sentence.
bool ReadStepInRange(const JsonValue& object, const std::string& where, SequenceStep& step, std::string& sentence) {
    step = ReadSequenceStep(object);
    const double attitude = JsonAsReadNumber(JsonFindMember(object, "attitude"), 0);
    if (step.setAttitude &&
        !mission::StepValueInRange(mission::StepField_Attitude, attitude, "attitude", where, sentence))
        return false;
    if (!MemberInRange(object, "attitude", RunsNumber_StepAttitude, where, sentence)) return false;
    return mission::StepInRange(step, true, where, sentence);
}

// The steps of a version; false with why at the first step outside the table.
bool ReadVersionSteps(const JsonValue& item, SequenceVersion& version, std::string& reason) {
    const JsonValue* steps = JsonFindMember(item, "steps");
    if (steps == nullptr || steps->type != JsonType_Array) return true;
    for (const JsonValue& object : steps->items) {
        SequenceStep step{};
        if (!ReadStepInRange(object, "Step " + std::to_string(version.steps.size() + 1), step, reason)) return false;
        version.steps.push_back(step);
    }
    return true;
}

// Reads the versions after the runs: one numbered as no other can be is renumbered after the last,
// and the runs flown with it follow it. Versions with a step outside the table are numbered with the
// others (so the runs flown with one keep naming it), then set apart into versionsLeftOut. The number
// of versions left out (numbered below 1, with a fraction or past 32 bits, which no run of the
// program names, or with a step outside the table); `firstReason` says why, when nothing before said
// why.
int32_t ReadVersionsInto(RunStore& store, const JsonValue& root, std::string& firstReason) {
    const JsonValue* versions = JsonFindMember(root, "versions");
    if (versions == nullptr || versions->type != JsonType_Array) return 0;
    int32_t leftOut = 0;
    std::vector<SequenceVersion> read;
    std::vector<std::string> reasons;
    for (const JsonValue& item : versions->items) {
        SequenceVersion version;
        const JsonValue* number = JsonFindMember(item, "number");
        version.number = JsonAsInt32(number, 0);
        std::string reason;
        if (!MemberInRange(item, "number", RunsNumber_VersionNumber, "A sequence version", reason)) {
            NoteFirstReason(firstReason, reason);
            leftOut += 1;
            continue;
        }
        if (!ReadVersionSteps(item, version, reason)) version.steps.clear();
        if (version.number <= 0) {
            leftOut += 1;
            continue;
        }
        read.push_back(std::move(version));
        reasons.push_back(std::move(reason));
    }
    std::set<int32_t> runsName;
    for (const RunRecord& run : store.runs) runsName.insert(run.version);
    const std::map<int32_t, int32_t> renumbered = RenumberVersionsRead(read, runsName);
    for (RunRecord& run : store.runs) run.version = VersionNumberNow(renumbered, run.version);
    for (size_t i = 0; i < read.size(); ++i) {
        if (reasons[i].empty()) {
            store.versions.push_back(std::move(read[i]));
            continue;
        }
        NoteFirstReason(firstReason,
                        "Sequence version " + std::to_string(read[i].number) + " cannot be flown: " + reasons[i]);
        store.versionsLeftOut.push_back({read[i].number, std::move(reasons[i])});
        leftOut += 1;
    }
    return leftOut;
}

}  // namespace

std::string RunsFileIn(const std::string& folder) { return (std::filesystem::path(folder) / kRunsFileName).string(); }

RunsFileResult ReadRunsFile(const std::string& path, RunStore& into, std::string& problem) {
    std::string text;
    const WholeFileResult result = ReadWholeFile(path.c_str(), text, kMaxRunsFileBytes);
    if (result == WholeFileResult_Missing) {
        // A link that leads to no file is no missing file: the runs are wherever it was meant to lead.
        // Taken for missing, the next write would begin a new history there, through the link.
        problem = SymbolicLinkSaid(path.c_str());
        if (problem.empty()) return RunsFile_Missing;
        problem += ", where there is no file: put the runs file there, or point the link at it.";
        return RunsFile_Unreadable;
    }
    problem = result == WholeFileResult_Read ? "" : WholeFileProblem(result, kMaxRunsFileBytes);
    // A read that failed says nothing of the bytes: another try may read them whole.
    if (result == WholeFileResult_Unreadable) return RunsFile_Unreadable;
    JsonValue root;
    std::string error;
    // Read whole: a second value after the first (two files joined) or a member given twice is damage,
    // kept aside at the next write like any, never a part read and the rest written over.
    if (problem.empty() && !ParseJsonStrict(text, root, error)) problem = "It is damaged: " + error;
    if (problem.empty() && !HasWriterShape(root)) problem = "Some of its values are of the wrong kind.";
    if (!problem.empty()) return RunsFile_Damaged;
    std::string firstReason;
    const int32_t runsLeftOut = ReadRunsInto(into, root, firstReason);
    const int32_t leftOut = runsLeftOut + ReadVersionsInto(into, root, firstReason);
    if (leftOut == 0) return RunsFile_Read;
    problem = std::to_string(leftOut) + (leftOut == 1 ? " record" : " records") + " of it could not be kept.";
    if (!firstReason.empty()) problem += " " + firstReason;
    return RunsFile_ReadWithoutSome;
}

RunsFileResult ReadOwnOrEarlierRunsFile(const std::string& runsFolder, const std::vector<std::string>& earlierFolders,
                                        RunStore& into, std::string& problem, std::string& path) {
    path = RunsFileIn(runsFolder);
    RunsFileResult result = ReadRunsFile(path, into, problem);
    for (const std::string& earlierFolder : earlierFolders) {
        if (result != RunsFile_Missing) break;
        if (earlierFolder.empty() || earlierFolder == runsFolder) continue;
        const std::string earlier = RunsFileIn(earlierFolder);
        result = ReadRunsFile(earlier, into, problem);
        if (result != RunsFile_Missing) path = earlier;
    }
    return result;
}

RunsFileRead ReadRunsFileApart(const std::string& runsFolder, const std::vector<std::string>& earlierFolders) {
    RunsFileRead read;
    std::error_code ignored;
    const double now = RunsFolderClockNow();
    read.folderFound = std::filesystem::is_directory(runsFolder, ignored);
    if (read.folderFound) read.folderSeenAt = now;
    const RunsFileResult result = ReadOwnOrEarlierRunsFile(runsFolder, earlierFolders, read.disk, read.problem, read.path);
    read.damaged = result == RunsFile_Damaged;
    read.someLeftOut = result == RunsFile_ReadWithoutSome;
    read.unreadable = result == RunsFile_Unreadable;
    if (read.damaged || read.unreadable) read.disk = RunStore{};
    return read;
}

}  // namespace tavrin::files
