// Versions and run identities as a file edited by hand (or written by an older program) can hold them:
// two versions of one number, a version numbered past the last the program gives, many records of
// one identity. Each version ends with a number of its own, every run names the steps it was flown
// with, and every record an identity of its own, the same in every window that reads the file.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/mission_records.h"
#include "files/run_store.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::TempFolder;

namespace {

// A sequence of one step starting at `start` (its start tells the versions apart).
std::vector<SequenceStep> StepsAt(double start) {
    SequenceStep step = tavrin::engine::core::InitSequenceStep();
    step.start = start;
    return {step};
}

std::string VersionText(const std::string& number, double start) {
    RunStore one;
    one.versions.push_back({1, StepsAt(start)});
    std::string text = BuildRunsText(one);
    const size_t at = text.find("{\"number\": 1");
    return text.substr(at, text.find("]}", at) + 2 - at).replace(11, 1, number);
}

std::string RunText(const std::string& version, const char* id) {
    return "{\"number\": 1, \"version\": " + version + ", \"status\": \"complete\", \"duration\": 5, \"id\": \"" + id +
           "\"}";
}

// The steps a run of `store` names (its version's start), -1 when its version is not kept.
double FlownStart(const RunStore& store, const RunRecord& run) {
    const SequenceVersion* version = FindSequenceVersion(store, run.version);
    return version && version->steps.size() == 1 ? version->steps[0].start : -1;
}

}  // namespace

TEST(RunNumbering, VersionsOfOneNumberAreRenumberedAndEveryRunKeepsItsSteps) {
    TempFolder folder("tavrin-runs-versions");
    struct Version { const char* number; double start; };
    struct Case {
        const char* name;
        std::vector<Version> versions;        // in the file
        std::vector<const char*> runVersions; // the file's runs name these
        std::vector<double> runStarts;        // ... and were flown with these steps once read
        double flyStart;                      // a run flown after reading, with one version's steps
    };
    const Case kCases[] = {
        {"two versions of one number", {{"1", 10}, {"1", 20}}, {"1"}, {10}, 20},
        {"the number a run names is not given again", {{"1", 10}, {"1", 20}}, {"1", "2"}, {10, -1}, 20},
        {"the largest int, twice", {{"2147483647", 10}, {"2147483647", 20}, {"3", 30}}, {"2147483647", "3"}, {10, 30}, 20},
        {"past the last the program gives", {{"1000000000", 10}, {"1", 20}}, {"1000000000", "1"}, {10, 20}, 10},
    };
    for (const Case& c : kCases) {
        const fs::path runsFolder = folder.path / c.name;
        fs::create_directories(runsFolder);
        std::string text = "{\"versions\": [";
        for (size_t i = 0; i < c.versions.size(); ++i)
            text += (i ? ", " : "") + VersionText(c.versions[i].number, c.versions[i].start);
        text += "], \"runs\": [";
        for (size_t i = 0; i < c.runVersions.size(); ++i)
            text += (i ? ", " : "") + RunText(c.runVersions[i], ("r" + std::to_string(i)).c_str());
        text += "]}";
        std::ofstream(runsFolder / "runs.json", std::ios::binary) << text;

        RunStore store;
        ReadRunsInFolder(store, "k", runsFolder.string(), StepsAt(c.flyStart));
        EXPECT_FALSE(store.damagedFile) << c.name << ": renumbered, nothing left out";
        std::set<int32_t> numbers;
        for (const SequenceVersion& version : store.versions) {
            EXPECT_GE(version.number, 1) << c.name;
            EXPECT_LE(version.number, kMostRunNumber) << c.name;
            numbers.insert(version.number);
        }
        EXPECT_EQ(numbers.size(), store.versions.size()) << c.name << ": one number each";
        ASSERT_EQ(store.runs.size(), c.runStarts.size()) << c.name;
        for (size_t i = 0; i < c.runStarts.size(); ++i)
            EXPECT_EQ(FlownStart(store, store.runs[i]), c.runStarts[i]) << c.name << " run " << i;

        // A run flown with the later version's steps is labelled with them; a new version gets a number of
        // its own; and all of it reads back the same.
        BeginRun(store);
        tavrin::files::RunFigures figures;
        NoteRunFirstTick(store, StepsAt(c.flyStart), figures);
        store.currentRun.duration = 7;
        std::string message;
        ASSERT_TRUE(FinishRun(store, true, message)) << c.name << ": " << message;
        EXPECT_EQ(FlownStart(store, store.runs.back()), c.flyStart) << c.name;
        EXPECT_FALSE(RunVersionDiffers(store, store.runs.back())) << c.name;
        EXPECT_TRUE(EnsureSequenceVersion(store, StepsAt(99)));
        EXPECT_EQ(numbers.count(store.currentVersion), 0u) << c.name << ": a new version's number is its own";
        EXPECT_LE(store.currentVersion, kMostRunNumber) << c.name;
        ASSERT_TRUE(WriteRuns(store, message)) << c.name << ": " << message;
        RunStore back;
        ReadRunsInFolder(back, "k", runsFolder.string(), StepsAt(99));
        ASSERT_EQ(back.runs.size(), store.runs.size()) << c.name;
        ASSERT_EQ(back.versions.size(), store.versions.size()) << c.name;
        for (size_t i = 0; i < back.runs.size(); ++i) {
            EXPECT_EQ(back.runs[i].version, store.runs[i].version) << c.name << " run " << i;
            EXPECT_EQ(FlownStart(back, back.runs[i]), FlownStart(store, store.runs[i])) << c.name << " run " << i;
        }
    }
}

// Records repeating an identity get "-2", "-3", ... after its part before any "-", the first free one,
// in file order: what every window reading the file gives them.
TEST(RunNumbering, RepeatedIdentitiesAreToldApartInFileOrder) {
    TempFolder folder("tavrin-runs-identities");
    struct Case { const char* name; std::vector<const char*> ids; std::vector<const char*> read; };
    const Case kCases[] = {
        {"three copies", {"x", "x", "x"}, {"x", "x-2", "x-3"}},
        {"a copy's name taken before", {"x", "x-2", "x"}, {"x", "x-2", "x-3"}},
        {"a copy's name taken after", {"x", "x", "x-2"}, {"x", "x-2", "x-3"}},
        {"two bases", {"a", "b", "a", "b", "a"}, {"a", "b", "a-2", "b-2", "a-3"}},
        {"the base is before the first -", {"a-1", "a-1"}, {"a-1", "a-2"}},
    };
    for (const Case& c : kCases) {
        const fs::path runsFolder = folder.path / c.name;
        fs::create_directories(runsFolder);
        std::string text = "{\"runs\": [";
        for (size_t i = 0; i < c.ids.size(); ++i) text += (i ? ", " : "") + RunText("1", c.ids[i]);
        text += "]}";
        std::ofstream(runsFolder / "runs.json", std::ios::binary) << text;
        RunStore store;
        ReadRunsInFolder(store, "k", runsFolder.string(), {});
        ASSERT_EQ(store.runs.size(), c.read.size()) << c.name;
        for (size_t i = 0; i < c.read.size(); ++i) EXPECT_EQ(store.runs[i].identity, c.read[i]) << c.name << " " << i;
    }
}
