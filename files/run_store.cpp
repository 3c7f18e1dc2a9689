#include "files/run_store.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/random.h>
#include <unistd.h>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/fnv_hash.h"
#include "engine/core/text_field.h"
#include "files/damaged_copy.h"
#include "files/run_merge.h"
#include "files/session_path.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/file_lock.h"
#include "platform/folders.h"

namespace tavrin::files {
namespace {

constexpr const char* kRunsFileName = "runs.json";

std::string LabelText(const SequenceStep& step) {
    return std::string(step.label, engine::core::TextFieldLength(step.label, sizeof step.label));
}

const char* Bool(bool value) { return value ? "true" : "false"; }

const char* StatusWord(int32_t status) {
    if (status == RunStatus_Complete) return "complete";
    if (status == RunStatus_Stopped) return "stopped";
    return "running";
}

std::string RunsFilePath(const RunStore& store) {
    return (std::filesystem::path(store.runsFolder) / kRunsFileName).string();
}

void ClearStore(RunStore& store) {
    store.versions.clear();
    store.runs.clear();
    store.currentVersion = 0;
    store.currentRun = RunRecord{};
    store.firstPropellantMass = -1;
    store.currentRunFlown = false;
    store.currentRunStartTime = 0;
    store.damagedFile = false;
    store.notice.clear();
    store.runsOnDisk.clear();
    store.readPending = false;
}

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
    if (!run.identity.empty()) {
        out += ", \"id\": ";
        AppendJsonString(out, std::string_view(run.identity));
    }
    out += '}';
}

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

bool IsProgramRunNumber(const JsonValue* number) {
    if (number == nullptr || number->type != JsonType_Number || !std::isfinite(number->number)) return false;
    return number->number >= 1 && number->number <= kMostRunNumber && std::trunc(number->number) == number->number;
}

int32_t NextRunNumber(const std::set<int32_t>& taken) {
    const int32_t highest = taken.empty() ? 0 : *taken.rbegin();
    if (highest < kMostRunNumber) return highest + 1;
    // Every number up to the last one given: the first free one (there are far more than a file holds).
    int32_t number = 1;
    while (taken.count(number) != 0) ++number;
    return number;
}

RunRecord ReadRunRecord(const JsonValue& item) {
    RunRecord run;
    run.number = JsonAsInt32(JsonFindMember(item, "number"), 0);
    run.version = JsonAsInt32(JsonFindMember(item, "version"), 0);
    run.status = JsonStringMember(item, "status") == "complete" ? RunStatus_Complete : RunStatus_Stopped;
    run.craft = JsonStringMember(item, "craft");
    run.endedAt = JsonStringMember(item, "endedAt");
    run.duration = JsonAsNumber(JsonFindMember(item, "duration"), 0);
    run.apoapsis = JsonAsNumber(JsonFindMember(item, "apoapsis"), 0);
    run.periapsis = JsonAsNumber(JsonFindMember(item, "periapsis"), 0);
    run.maxSpeed = JsonAsNumber(JsonFindMember(item, "maxSpeed"), 0);
    run.propellantUsed = JsonAsNumber(JsonFindMember(item, "propellantUsed"), 0);
    run.closestApproach = JsonAsNumber(JsonFindMember(item, "closestApproach"), 0);
    run.hasOrbit = JsonAsBool(JsonFindMember(item, "hasOrbit"), false);
    run.hasClosestApproach = JsonAsBool(JsonFindMember(item, "hasClosestApproach"), false);
    run.identity = JsonStringMember(item, "id");
    return run;
}

// Reads the versions and runs; the number of records left out (a version numbered below 1, a run or
// a version that is not an object of the writer's kinds).
int32_t ReadFileInto(RunStore& store, const JsonValue& root) {
    int32_t leftOut = 0;
    if (const JsonValue* versions = JsonFindMember(root, "versions"); versions && versions->type == JsonType_Array) {
        for (const JsonValue& item : versions->items) {
            SequenceVersion version;
            version.number = JsonAsInt32(JsonFindMember(item, "number"), 0);
            const JsonValue* steps = JsonFindMember(item, "steps");
            if (steps && steps->type == JsonType_Array) {
                for (const JsonValue& step : steps->items) version.steps.push_back(ReadSequenceStep(step));
            }
            if (version.number > 0) store.versions.push_back(std::move(version));
            else leftOut += 1;
        }
    }
    const JsonValue* runs = JsonFindMember(root, "runs");
    if (runs == nullptr || runs->type != JsonType_Array) return leftOut;
    // First the runs as the program numbers them, then the others after the last, in file order.
    std::set<int32_t> taken;
    std::vector<size_t> renumber;
    std::map<std::string, int32_t> sameText;
    std::set<std::string> identities;
    for (const JsonValue& item : runs->items) {
        if (!HasWriterTypes(item, kRunMembers)) {
            leftOut += 1;
            continue;
        }
        RunRecord run = ReadRunRecord(item);
        if (run.identity.empty()) {
            const std::string text = RunJsonLine(run);
            run.identity = RunIdentityOfOldRecord(text, sameText[text]++);
        }
        // A copied record (a file edited by hand) is another run: it gets an identity of its own.
        for (int32_t n = 2; identities.count(run.identity) != 0; ++n) {
            const std::string base = run.identity.substr(0, run.identity.find('-'));
            run.identity = base + "-" + std::to_string(n);
        }
        identities.insert(run.identity);
        const bool keepsNumber = IsProgramRunNumber(JsonFindMember(item, "number")) && taken.insert(run.number).second;
        if (!keepsNumber) renumber.push_back(store.runs.size());
        store.runs.push_back(std::move(run));
    }
    for (size_t index : renumber) {
        store.runs[index].number = NextRunNumber(taken);
        taken.insert(store.runs[index].number);
    }
    return leftOut;
}

// Keeps an unreadable run history, or one with records that could not be kept, aside instead of
// writing over it: "runs.json.damaged", then "runs.json.damaged-2", "-3", ..., never replacing one
// kept earlier.
void SetDamagedFileAside(RunStore& store) {
    if (!store.damagedFile) return;
    const std::string path = RunsFilePath(store);
    std::string aside;
    const DamagedCopyResult kept = KeepDamagedCopy(path, aside);
    if (kept == DamagedCopy_Kept) {
        std::fprintf(stderr, "[RealWorld] The runs file %s could not be read whole; it was kept as %s.\n",
                     path.c_str(), aside.c_str());
    }
    if (kept != DamagedCopy_NotKept) store.damagedFile = false;  // kept, or gone meanwhile: nothing left to keep
}

enum RunsFileResult { RunsFile_Missing, RunsFile_Read, RunsFile_Damaged, RunsFile_ReadWithoutSome };

// Reads runs.json into the (cleared) versions and runs of `into`; for a damaged file `problem` says why.
RunsFileResult ReadRunsFile(const std::string& path, RunStore& into, std::string& problem) {
    std::string text;
    const WholeFileResult result = ReadWholeFile(path.c_str(), text, kMaxRunsFileBytes);
    if (result == WholeFileResult_Missing) return RunsFile_Missing;
    problem = result == WholeFileResult_Read ? "" : WholeFileProblem(result, kMaxRunsFileBytes);
    JsonValue root;
    std::string error;
    if (problem.empty() && !ParseJson(text, root, error)) problem = "It is not JSON (" + error + ").";
    if (problem.empty() && !HasWriterShape(root)) problem = "Some of its values are of the wrong kind.";
    if (!problem.empty()) return RunsFile_Damaged;
    const int32_t leftOut = ReadFileInto(into, root);
    if (leftOut == 0) return RunsFile_Read;
    problem = std::to_string(leftOut) + (leftOut == 1 ? " record" : " records") + " of it could not be kept.";
    return RunsFile_ReadWithoutSome;
}

void NoteRunsOnDisk(RunStore& store) {
    store.runsOnDisk.clear();
    for (const RunRecord& run : store.runs) store.runsOnDisk.push_back(run.identity);
}

// Under the lock: takes in what another window wrote since this one last read or wrote the file. A
// damaged file is kept aside as at reading; a missing one (never written, or deleted) has nothing to
// give, and this window's runs are written as they are.
void TakeInRunsOnDisk(RunStore& store) {
    const std::string path = RunsFilePath(store);
    RunStore disk;
    std::string problem;
    const RunsFileResult result = ReadRunsFile(path, disk, problem);
    store.damagedFile = result == RunsFile_Damaged || result == RunsFile_ReadWithoutSome;
    if (result == RunsFile_Damaged) {
        std::fprintf(stderr, "[RealWorld] The runs file %s could not be read again before writing it. %s\n",
                     path.c_str(), problem.c_str());
    }
    if (result == RunsFile_ReadWithoutSome) {
        std::fprintf(stderr, "[RealWorld] The runs file %s was read again before writing it. %s\n", path.c_str(),
                     problem.c_str());
    }
    if (result == RunsFile_Read || result == RunsFile_ReadWithoutSome) MergeRunsOnDisk(store, disk);
}

}  // namespace

std::string RunsPath(const char* missionKey) {
    const std::string session = SessionPath(missionKey);
    const size_t slash = session.find_last_of("/\\");
    std::string stem = slash == std::string::npos ? session : session.substr(slash + 1);
    constexpr std::string_view kEnding = ".session.json";
    if (stem.size() > kEnding.size() && stem.compare(stem.size() - kEnding.size(), kEnding.size(), kEnding) == 0) {
        stem.resize(stem.size() - kEnding.size());
    }
    return (platform::DocumentsFolder(platform::kRunsFolder) / stem).string();
}

bool SameSequenceStep(const SequenceStep& a, const SequenceStep& b) {
    if (a.start != b.start) return false;
    if (a.hasDuration != b.hasDuration || (a.hasDuration && a.duration != b.duration)) return false;
    if (a.setAttitude != b.setAttitude || (a.setAttitude && a.attitude != b.attitude)) return false;
    if (a.direction.x != b.direction.x || a.direction.y != b.direction.y || a.direction.z != b.direction.z) return false;
    if (a.setEngine != b.setEngine || (a.setEngine && a.engineOn != b.engineOn)) return false;
    if (a.setThrottle != b.setThrottle || (a.setThrottle && a.throttle != b.throttle)) return false;
    return LabelText(a) == LabelText(b);
}

bool SameSequenceSteps(const std::vector<SequenceStep>& a, const std::vector<SequenceStep>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameSequenceStep(a[i], b[i])) return false;
    }
    return true;
}

SequenceStep ReadSequenceStep(const JsonValue& object) {
    SequenceStep step{};
    engine::core::CopyTextFieldMarkingCut(step.label, sizeof step.label, JsonStringMember(object, "label"));
    step.start = JsonAsNumber(JsonFindMember(object, "start"), 0);
    step.duration = JsonAsNumber(JsonFindMember(object, "duration"), 0);
    step.throttle = JsonAsNumber(JsonFindMember(object, "throttle"), 0);
    step.hasDuration = JsonAsBool(JsonFindMember(object, "hasDuration"), false);
    step.setAttitude = JsonAsBool(JsonFindMember(object, "setAttitude"), false);
    step.setEngine = JsonAsBool(JsonFindMember(object, "setEngine"), false);
    step.engineOn = JsonAsBool(JsonFindMember(object, "engineOn"), false);
    step.setThrottle = JsonAsBool(JsonFindMember(object, "setThrottle"), false);
    const int32_t attitude = JsonAsInt32(JsonFindMember(object, "attitude"), 0);
    step.attitude = attitude < 0 ? 0 : (attitude > 7 ? 7 : attitude);
    const JsonValue* direction = JsonFindMember(object, "direction");
    if (direction && direction->type == JsonType_Array && direction->items.size() == 3) {
        step.direction.x = JsonAsNumber(&direction->items[0], 0);
        step.direction.y = JsonAsNumber(&direction->items[1], 0);
        step.direction.z = JsonAsNumber(&direction->items[2], 0);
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

std::string MakeRunIdentity() {
    unsigned char bytes[16] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR) break;
    }
    if (got < sizeof bytes) {
        // No random source: the clock to the nanosecond and the process still tell this window's runs
        // apart from another's.
        const uint64_t parts[2] = {
            static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (uint64_t{static_cast<uint32_t>(::getpid())} << 32)};
        std::memcpy(bytes, parts, sizeof bytes);
    }
    char hex[33];
    for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
    return std::string(hex, 32);
}

std::string RunIdentityOfOldRecord(const std::string& objectText, int32_t sameBefore) {
    uint64_t hash = engine::core::kFnv1aStart;
    engine::core::AddFnv1a(hash, objectText.data(), objectText.size());
    char text[48];
    std::snprintf(text, sizeof text, "old%016llx", static_cast<unsigned long long>(hash));
    return sameBefore == 0 ? std::string(text) : std::string(text) + "-" + std::to_string(sameBefore + 1);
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
        out += i == 0 ? "\n    " : ",\n    ";
        out += "{\"number\": ";
        AppendJsonInteger(out, version.number);
        out += ", \"steps\": [";
        for (size_t k = 0; k < version.steps.size(); ++k) {
            out += k == 0 ? "\n      " : ",\n      ";
            out += WriteSequenceStep(version.steps[k]);
        }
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

void OpenRunsPendingRead(RunStore& store, const char* missionKey, const std::string& runsFolder,
                         const std::vector<SequenceStep>& sequence) {
    ClearStore(store);
    store.persistent = true;
    store.missionKey = missionKey ? missionKey : "";
    store.runsFolder = runsFolder;
    store.readPending = true;
    EnsureSequenceVersion(store, sequence);
}

RunsFileRead ReadRunsFileApart(const std::string& runsFolder) {
    RunsFileRead read;
    read.path = (std::filesystem::path(runsFolder) / kRunsFileName).string();
    const RunsFileResult result = ReadRunsFile(read.path, read.disk, read.problem);
    read.damaged = result == RunsFile_Damaged;
    read.someLeftOut = result == RunsFile_ReadWithoutSome;
    if (read.damaged) read.disk = RunStore{};
    return read;
}

void TakeInRunsRead(RunStore& store, RunsFileRead&& read) {
    if (!store.readPending) return;
    store.readPending = false;
    if (read.damaged) {
        store.damagedFile = true;
        store.notice = "The mission's earlier runs could not be read from " + read.path + ". " + read.problem +
                       " The file is kept aside at the next save and a new history begins.";
        std::fprintf(stderr, "[RealWorld] %s\n", store.notice.c_str());
        return;
    }
    if (read.someLeftOut) {
        store.damagedFile = true;
        store.notice = "Not every earlier run of the mission could be read from " + read.path + ". " + read.problem +
                       " The file is kept aside at the next save.";
        std::fprintf(stderr, "[RealWorld] %s\n", store.notice.c_str());
    }
    MergeRunsOnDisk(store, read.disk);
    NoteRunsOnDisk(read.disk);
    store.runsOnDisk = std::move(read.disk.runsOnDisk);
}

void ReadRunsInFolder(RunStore& store, const char* missionKey, const std::string& runsFolder,
                      const std::vector<SequenceStep>& sequence) {
    OpenRunsPendingRead(store, missionKey, runsFolder, sequence);
    TakeInRunsRead(store, ReadRunsFileApart(runsFolder));
}

void ReadRuns(RunStore& store, const char* missionKey, const std::vector<SequenceStep>& sequence) {
    ReadRunsInFolder(store, missionKey, RunsPath(missionKey), sequence);
}

void ResetRunStoreInMemory(RunStore& store, const std::vector<SequenceStep>& sequence) {
    ClearStore(store);
    store.persistent = false;
    store.missionKey.clear();
    store.runsFolder.clear();
    EnsureSequenceVersion(store, sequence);
}

bool EnsureSequenceVersion(RunStore& store, const std::vector<SequenceStep>& sequence) {
    if (const SequenceVersion* current = FindSequenceVersion(store, store.currentVersion);
        current && SameSequenceSteps(current->steps, sequence)) {
        return false;
    }
    int32_t highest = 0;
    for (const SequenceVersion& version : store.versions) {
        if (SameSequenceSteps(version.steps, sequence)) {
            store.currentVersion = version.number;
            return true;
        }
        if (version.number > highest) highest = version.number;
    }
    SequenceVersion made;
    made.number = highest == INT32_MAX ? INT32_MAX : highest + 1;
    made.steps = sequence;
    store.versions.push_back(std::move(made));
    store.currentVersion = store.versions.back().number;
    return true;
}

void BeginRun(RunStore& store) {
    std::set<int32_t> taken;
    for (const RunRecord& run : store.runs) taken.insert(run.number);
    store.currentRun = RunRecord{};
    store.currentRun.number = NextRunNumber(taken);
    store.currentRun.version = store.currentVersion;
    store.currentRun.status = RunStatus_Running;
    store.currentRun.identity = MakeRunIdentity();
    store.firstPropellantMass = -1;
    store.currentRunFlown = false;
    store.currentRunStartTime = 0;
}

bool NoteRunFirstTick(RunStore& store, const std::vector<SequenceStep>& sequence, const RunFigures& figures) {
    if (store.currentRunFlown) return false;
    store.currentRunFlown = true;
    const bool changed = EnsureSequenceVersion(store, sequence);
    store.currentRun.version = store.currentVersion;
    store.firstPropellantMass = figures.propellantMass;
    store.currentRunStartTime = figures.elapsed;
    return changed;
}

void UpdateRunSummary(RunStore& store, const RunFigures& figures) {
    RunRecord& run = store.currentRun;
    run.duration = figures.elapsed;
    if (!figures.craftName.empty()) run.craft = figures.craftName;
    if (store.firstPropellantMass < 0) store.firstPropellantMass = figures.propellantMass;
    const double used = store.firstPropellantMass - figures.propellantMass;
    run.propellantUsed = used > 0 ? used : 0;
    if (figures.speed > run.maxSpeed) run.maxSpeed = figures.speed;
    run.hasOrbit = figures.hasOrbit;
    if (figures.hasOrbit) {
        run.apoapsis = figures.apoapsis;
        run.periapsis = figures.periapsis;
    }
    if (figures.hasClosestApproach && (!run.hasClosestApproach || figures.missDistance < run.closestApproach)) {
        run.closestApproach = figures.missDistance;
        run.hasClosestApproach = true;
    }
}

bool FinishRun(RunStore& store, bool completed, std::string& message) {
    message.clear();
    bool written = true;
    RunRecord& run = store.currentRun;
    if (run.number > 0 && run.duration > 0) {
        run.status = completed ? RunStatus_Complete : RunStatus_Stopped;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
        run.endedAt = stamp;
        if (run.identity.empty()) run.identity = MakeRunIdentity();  // a run not begun by BeginRun
        store.runs.push_back(run);
        written = WriteRuns(store, message);
    }
    BeginRun(store);
    return written;
}

bool RemoveRun(RunStore& store, int32_t index, std::string& message) {
    if (index < 0 || static_cast<size_t>(index) >= store.runs.size()) {
        message = "There is no such run.";
        return false;
    }
    store.runs.erase(store.runs.begin() + index);
    return WriteRuns(store, message);
}

bool WriteRuns(RunStore& store, std::string& message) {
    if (!store.persistent) return true;
    std::error_code ignored;
    std::filesystem::create_directories(store.runsFolder, ignored);
    const std::string path = RunsFilePath(store);
    const platform::ScopedFileLock lock(path, platform::kFileLockWaitSeconds);
    if (!lock.held) {
        // Without the lock a write from another window at this very moment could still be lost; the
        // file is read again and merged all the same, which leaves only that instant open. A folder
        // that takes no lock file usually takes no runs file either: the write below then says so.
        std::fprintf(stderr, "[RealWorld] %s The runs are merged and written without it.\n", lock.reason.c_str());
    }
    TakeInRunsOnDisk(store);
    store.readPending = false;  // the file was just read again: a read still on its way is out of date
    SetDamagedFileAside(store);
    std::string reason;
    if (store.damagedFile) {
        reason = "The unreadable runs file there could not be kept aside.";
    } else if (platform::TryWriteFileAtomically(path, BuildRunsText(store), reason)) {
        NoteRunsOnDisk(store);
        return true;
    }
    message = "Could not write the mission's runs to " + store.runsFolder + ". " + reason;
    // Most writes happen on the way (a new sequence version, the end of a run): the log keeps every one.
    std::fprintf(stderr, "[RealWorld] %s\n", message.c_str());
    return false;
}

const SequenceVersion* FindSequenceVersion(const RunStore& store, int32_t number) {
    for (const SequenceVersion& version : store.versions) {
        if (version.number == number) return &version;
    }
    return nullptr;
}

bool RunVersionDiffers(const RunStore& store, const RunRecord& run) { return run.version != store.currentVersion; }

}  // namespace tavrin::files
