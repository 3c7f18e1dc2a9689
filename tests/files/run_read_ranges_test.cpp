// runs.json read against the one table: a sequence version holding a step outside the step table,
// or a run whose figure is not a finite number, is left out as any record that cannot be kept (the
// file as it was is kept aside at the next write), never read as a default.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/run_store.h"
#include "tests/files/file_test_helpers.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

// A step as the writer gives one, with `to` put in place of `from`.
std::string StepText(const char* from = nullptr, const char* to = nullptr) {
    // Every "set" flag is on and every value is in range, so the step is kept as it stands and a
    // case that swaps one value is refused for that value alone. A case that switches a flag off
    // tests a value the step carries but does not use.
    std::string text = "{\"label\": \"Burn\", \"start\": 30, \"hasDuration\": true, \"duration\": 60, "
                       "\"setAttitude\": true, \"attitude\": 4, \"direction\": [1, 0, 0], \"setEngine\": true, "
                       "\"engineOn\": true, \"setThrottle\": true, \"throttle\": 1}";
    // Only the first match is replaced, and `from` must be spelt exactly as above: a text not
    // found gives npos, and replace then throws std::out_of_range, so a mistyped case fails
    // instead of testing an unchanged step. `to` may be null only when `from` is.
    if (from != nullptr) text.replace(text.find(from), std::string(from).size(), to);
    return text;
}

// The run's number also ends its "id", so two runs in one file never share one. It must be a
// single digit for the id to come to 32 characters: 31 fixed ones and the digit. A replaced
// "number" leaves the id as it was.
std::string RunText(int number, int version, const char* from = nullptr, const char* to = nullptr) {
    std::string text = "{\"number\": " + std::to_string(number) + ", \"version\": " + std::to_string(version) +
                       ", \"status\": \"complete\", \"craft\": \"Kestrel\", \"duration\": 125, \"hasOrbit\": true, "
                       "\"apoapsis\": 420000, \"periapsis\": 400000, \"maxSpeed\": 7670, \"propellantUsed\": 12, "
                       "\"hasClosestApproach\": false, \"closestApproach\": 0, \"endedAt\": \"2026-03-04 05:06\", "
                       "\"id\": \"0123456789abcdef0123456789abcde" + std::to_string(number) + "\"}";
    if (from != nullptr) text.replace(text.find(from), std::string(from).size(), to);
    return text;
}

}  // namespace

// Version 1 is good in each case and version 2 holds a good step followed by the changed one, with
// one run flown with each. This shows that one bad step takes its whole version out, but neither
// the other version nor the run that names it.
TEST(RunReadRanges, AVersionWithAStepOutsideTheTableIsLeftOutAndKept) {
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* reason;  // why version 2 is left out; null: it is kept
    };
    // The reasons are compared whole, so a change of wording in the reader must be made here too.
    // They name a value by the step table's key, not the file's: "duration" is reported as
    // "durationSeconds", and the second number of "direction" as "customDirY". 1e999 is
    // well-formed JSON but past the largest double, so it is read as infinite. All are written for
    // "Step 1" and turned into "Step 2" before the comparison, since the changed step comes
    // second.
    const Case kCases[] = {
        {"as written", nullptr, nullptr, nullptr},
        {"throttle above 100%", "\"throttle\": 1}", "\"throttle\": 5}",
         "Step 1's \"throttle\" is 5: The step's throttle must be from 0 to 100%."},
        {"infinite duration", "\"duration\": 60", "\"duration\": 1e999",
         "Step 1's \"durationSeconds\" is infinite: The step's duration must be a number of seconds above 0 and at most "
         "1e13."},
        {"duration of 0", "\"duration\": 60", "\"duration\": 0",
         "Step 1's \"durationSeconds\" is 0: The step's duration must be a number of seconds above 0 and at most 1e13."},
        {"negative start", "\"start\": 30", "\"start\": -5",
         "Step 1's \"startTimeSeconds\" is -5: The step's start time must be a number of seconds from 0 to 1e13."},
        {"infinite direction", "[1, 0, 0]", "[1, -1e999, 0]",
         "Step 1's \"customDirY\" is minus infinite: The step's custom direction must be three numbers from -1e15 to "
         "1e15."},
        {"direction's last beyond its range", "[1, 0, 0]", "[1, 0, 2e15]",
         "Step 1's \"customDirZ\" is 2e+15: The step's custom direction must be three numbers from -1e15 to 1e15."},
        {"attitude past the last", "\"attitude\": 4", "\"attitude\": 9",
         "Step 1's \"attitude\" is 9: The step's direction must be one of those the Mission Sequence window offers."},
        // Read as written, as the scenario reader reads it: 2.5 is not attitude 2.
        {"attitude with a fraction", "\"attitude\": 4", "\"attitude\": 2.5",
         "Step 1's \"attitude\" is 2.5, which is not a whole number."},
        // What the step does not use is not looked at.
        {"unused throttle", "\"setThrottle\": true, \"throttle\": 1}", "\"setThrottle\": false, \"throttle\": 5}",
         nullptr},
        {"unused attitude", "\"setAttitude\": true, \"attitude\": 4", "\"setAttitude\": false, \"attitude\": 9",
         nullptr},
    };
    TempFolder folder("tavrin-runs-step-ranges");
    for (const Case& c : kCases) {
        // A folder for each case, because a damaged file is kept under the next free name: in a
        // shared folder the second case's copy would be "runs.json.damaged-2" and the check of
        // "runs.json.damaged" below would read the first case's file.
        const fs::path runsFolder = folder.path / c.name;
        fs::create_directories(runsFolder);
        const std::string text = "{\"versions\": [{\"number\": 1, \"steps\": [" + StepText() +
                                 "]}, {\"number\": 2, \"steps\": [" + StepText() + ", " + StepText(c.from, c.to) +
                                 "]}], \"runs\": [" + RunText(1, 1) + ", " + RunText(2, 2) + "]}";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the store reads the file. Binary mode keeps the bytes equal to `text`, which the
        // copy kept aside is compared with.
        std::ofstream(runsFolder / "runs.json", std::ios::binary) << text;
        RunStore store;
        ::testing::internal::CaptureStderr();
        ReadRunsInFolder(store, "k", runsFolder.string(), {});
        ::testing::internal::GetCapturedStderr();
        // Must stop the case when it fails, since runs[1] is read next. Both runs are expected
        // even where version 2 is refused: run 2 then names a version the store can explain but
        // not fly.
        ASSERT_EQ(store.runs.size(), 2u) << c.name << ": the runs flown with it stay";
        EXPECT_EQ(store.runs[1].version, 2) << c.name;
        if (c.reason == nullptr) {
            EXPECT_FALSE(store.damagedFile) << c.name;
            EXPECT_NE(FindSequenceVersion(store, 2), nullptr) << c.name;
            EXPECT_TRUE(store.versionsLeftOut.empty()) << c.name;
            continue;
        }
        // The second step is the one outside: the reason names it, whatever the version's first holds.
        const std::string reason = std::string(c.reason).replace(0, 6, "Step 2");
        EXPECT_EQ(FindSequenceVersion(store, 2), nullptr) << c.name << ": never flown";
        // The version is missing from those that can be flown but is remembered with its reason,
        // so a run naming it can still be told apart from one whose version was never in the file.
        ASSERT_NE(FindVersionLeftOut(store, 2), nullptr) << c.name;
        EXPECT_EQ(FindVersionLeftOut(store, 2)->reason, reason) << c.name;
        EXPECT_TRUE(store.damagedFile) << c.name;
        EXPECT_NE(store.notice.find("Sequence version 2 cannot be flown: " + reason), std::string::npos)
            << c.name << ": " << store.notice;

        // A new sequence never takes the number the runs flown with it name.
        EnsureSequenceVersion(store, {});
        // The empty sequence does not match version 1, which has a step, so it needs a number of
        // its own. The highest version kept is 1, but run 2 still names 2, so the next free number
        // is 3; counting only the kept versions would give 2 and show run 2 with an empty
        // sequence.
        EXPECT_EQ(store.currentVersion, 3) << c.name;
        // The next write keeps the file as read aside, whole.
        std::string message;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(WriteRuns(store, message)) << c.name << ": " << message;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAll(runsFolder / "runs.json.damaged"), text) << c.name;
        RunStore again;
        ReadRunsInFolder(again, "k", runsFolder.string(), {});
        // The file written back holds no step outside the table, and a run naming a version the
        // file lacks is not damage in itself, so this second read finds nothing to keep aside.
        EXPECT_FALSE(again.damagedFile) << c.name;
        ASSERT_EQ(again.runs.size(), 2u) << c.name;
        // One default step matches neither version 1 nor the empty sequence, so a new number is
        // needed again. This time the refused version is not in the file at all, and only run 2's
        // record still holds the number 2 back.
        EnsureSequenceVersion(again, std::vector<SequenceStep>(1));
        EXPECT_NE(again.currentVersion, 2) << c.name << ": the number stays its runs'";
    }
}

// Unlike a step's unused value, a run's figure is checked even when its flag is off:
// "closestApproach" is refused here although "hasClosestApproach" is false.
TEST(RunReadRanges, ARunWithAFigureThatIsNotANumberIsLeftOutAndKept) {
    const char* const kFigures[] = {"\"duration\": 125",      "\"apoapsis\": 420000",  "\"periapsis\": 400000",
                                    "\"maxSpeed\": 7670",     "\"propellantUsed\": 12", "\"closestApproach\": 0"};
    TempFolder folder("tavrin-runs-figures");
    for (const char* figure : kFigures) {
        // The key is cut out with its quotes and then without them for the folder's name: in
        // "duration": 125 the colon is at index 10, so the key is the first 10 characters, and the
        // 8 from index 1 give duration.
        const std::string key = std::string(figure).substr(0, std::string(figure).find(':'));
        const fs::path runsFolder = folder.path / key.substr(1, key.size() - 2);
        fs::create_directories(runsFolder);
        const std::string overflowed = key + ": 1e999";
        const std::string text = "{\"versions\": [{\"number\": 1, \"steps\": []}], \"runs\": [" + RunText(1, 1) +
                                 ", " + RunText(2, 1, figure, overflowed.c_str()) + "]}";
        std::ofstream(runsFolder / "runs.json", std::ios::binary) << text;
        RunStore store;
        ::testing::internal::CaptureStderr();
        ReadRunsInFolder(store, "k", runsFolder.string(), {});
        ::testing::internal::GetCapturedStderr();
        // Run 1 shares the file and has good figures, so its survival shows that the loss is
        // limited to the one record.
        ASSERT_EQ(store.runs.size(), 1u) << figure << ": not shown as a 0 it never was";
        EXPECT_EQ(store.runs[0].number, 1) << figure;
        EXPECT_TRUE(store.damagedFile) << figure;
        EXPECT_NE(store.notice.find("1 record of it could not be kept."), std::string::npos) << store.notice;
        std::string message;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(WriteRuns(store, message)) << figure << ": " << message;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAll(runsFolder / "runs.json.damaged"), text) << figure;
    }
}

// Version numbers, and the versions runs name, are whole numbers: a version numbered 2.5 is no
// version 2, so it never takes version 2's runs nor version 2 its number; it is left out with the runs
// that name it, and the file as read is kept aside whole at the next write.
TEST(RunReadRanges, AVersionNumberedWithAFractionNeverTakesAnotherVersionsRuns) {
    TempFolder folder("tavrin-runs-fraction");
    const fs::path runsFolder = folder.path / "runs";
    fs::create_directories(runsFolder);
    // The fractional version comes first in the file and starts at 25, the whole one at 30, so the
    // start tells which steps were taken. Were 2.5 cut to 2, both versions would claim the number
    // 2 and run 2 would pass for a run of version 2.
    const std::string text = "{\"versions\": [{\"number\": 2.5, \"steps\": [" + StepText("\"start\": 30", "\"start\": 25") +
                             "]}, {\"number\": 2, \"steps\": [" + StepText() + "]}], \"runs\": [" + RunText(1, 2) + ", " +
                             RunText(2, 2, "\"version\": 2,", "\"version\": 2.5,") + "]}";
    std::ofstream(runsFolder / "runs.json", std::ios::binary) << text;
    RunStore store;
    ::testing::internal::CaptureStderr();
    ReadRunsInFolder(store, "k", runsFolder.string(), {});
    // The log is kept this time, not dropped, because the notice must also appear on stderr, as
    // checked below.
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(store.runs.size(), 1u);
    EXPECT_EQ(store.runs[0].number, 1);
    EXPECT_EQ(store.runs[0].version, 2);
    const SequenceVersion* two = FindSequenceVersion(store, 2);
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->steps.size(), 1u);
    EXPECT_EQ(two->steps[0].start, 30) << "version 2 keeps its own steps";
    EXPECT_EQ(FindSequenceVersion(store, 3), nullptr) << "version 2 is not renumbered";
    EXPECT_TRUE(store.damagedFile);
    // The two records are version 2.5 and the run that names it. The notice counts both but quotes
    // one reason, and the run's comes before the version's, which is why the version's own reason
    // is tested at the end with a file that holds no runs.
    EXPECT_NE(store.notice.find("2 records of it could not be kept. A run's \"version\" is 2.5, which is not a whole "
                                "number."),
              std::string::npos)
        << store.notice;
    EXPECT_NE(log.find(store.notice), std::string::npos) << log;

    std::string message;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(WriteRuns(store, message)) << message;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadAll(runsFolder / "runs.json.damaged"), text);
    RunStore again;
    ReadRunsInFolder(again, "k", runsFolder.string(), {});
    EXPECT_FALSE(again.damagedFile);
    ASSERT_EQ(again.runs.size(), 1u);
    EXPECT_EQ(again.runs[0].version, 2);
    ASSERT_NE(FindSequenceVersion(again, 2), nullptr);
    EXPECT_EQ(FindSequenceVersion(again, 2)->steps[0].start, 30);

    // A version numbered 2.5 alone says why.
    std::ofstream(runsFolder / "runs.json", std::ios::binary | std::ios::trunc)
        << "{\"versions\": [{\"number\": 2.5, \"steps\": []}], \"runs\": []}";
    RunStore alone;
    ::testing::internal::CaptureStderr();
    ReadRunsInFolder(alone, "k", runsFolder.string(), {});
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(alone.damagedFile);
    EXPECT_NE(alone.notice.find("1 record of it could not be kept. A sequence version's \"number\" is 2.5, which is "
                                "not a whole number."),
              std::string::npos)
        << alone.notice;
}

// Every number that names a version, a run or an attitude, and a run's time flown, is read whole or
// the record is left out: never the nearest number a field holds (3000000000 and 1e300 both as
// 2147483647, one version's steps shown for the other's), never 0 for an infinite one. Each record left
// out says why, and the file as read is kept aside whole at the next write.
TEST(RunReadRanges, NumbersPastWhatTheirFieldsHoldAreNeverReadAsAnother) {
    struct Kept {
        int32_t run;
        // Each version in a case has a start of its own, which makes this value enough to tell
        // whose steps a run is shown with.
        double start;  // the first step's start of the version the run names; -1: no version kept for it
    };
    struct Case {
        const char* name;
        std::string versions;
        std::string runs;
        std::vector<Kept> kept;
        const char* notice;
    };
    // The number is passed as text, so that it reaches the file as spelt, such as 1e300, without
    // first passing through a C++ type that would round or limit it.
    const auto version = [](const char* number, const char* start) {
        return std::string("{\"number\": ") + number + ", \"steps\": [" + StepText("\"start\": 30", start) + "]}";
    };
    // RunText copies the replacement into its result before the temporary string behind c_str() is
    // destroyed at the end of the statement.
    const auto run = [](int number, const char* versionNumber) {
        return RunText(number, 1, "\"version\": 1,", (std::string("\"version\": ") + versionNumber + ",").c_str());
    };
    const std::string firstVersion = version("1", "\"start\": 30");
    // In the first case two versions and the two runs naming them are refused, hence 4 records,
    // and the reason quoted is that of the first refused run. The second case stands on the limit:
    // 2147483647 is kept and the next number is not. In the last, attitude 1e300 is refused though
    // the step does not use it, because the field cannot hold it, while an unused 9 is kept in the
    // first test; only the version goes, so run 2 stays with no steps to show.
    const Case kCases[] = {
        {"3000000000 and 1e300",
         firstVersion + ", " + version("3000000000", "\"start\": 10") + ", " + version("1e300", "\"start\": 20"),
         run(1, "1") + ", " + run(2, "3000000000") + ", " + run(3, "1e300"), {{1, 30}},
         "4 records of it could not be kept. A run's \"version\" is 3e+09, outside -2147483648 to 2147483647."},
        {"2147483647 and 2147483648",
         version("2147483647", "\"start\": 10") + ", " + version("2147483648", "\"start\": 20"),
         run(1, "2147483647") + ", " + run(2, "2147483648"), {{1, 10}},
         "2 records of it could not be kept. A run's \"version\" is 2147483648, outside -2147483648 to 2147483647."},
        {"a run's version of 1e999", firstVersion, run(1, "1") + ", " + run(2, "1e999"), {{1, 30}},
         "1 record of it could not be kept. A run's \"version\" is infinite, outside -2147483648 to 2147483647."},
        {"a run numbered 1e300", firstVersion,
         run(1, "1") + ", " + RunText(2, 1, "\"number\": 2,", "\"number\": 1e300,"), {{1, 30}},
         "1 record of it could not be kept. A run's \"number\" is 1e+300, outside -2147483648 to 2147483647."},
        {"a run's time flown past the clock", firstVersion,
         run(1, "1") + ", " + RunText(2, 1, "\"duration\": 125", "\"duration\": 1e14"), {{1, 30}},
         "1 record of it could not be kept. A run's \"duration\" is 1e+14, outside -1e+13 to 1e+13."},
        {"a version numbered 1e999", firstVersion + ", " + version("1e999", "\"start\": 10"), run(1, "1"), {{1, 30}},
         "1 record of it could not be kept. A sequence version's \"number\" is infinite, outside -2147483648 to "
         "2147483647."},
        {"an attitude not in use past 32 bits",
         firstVersion + ", {\"number\": 2, \"steps\": [" +
             StepText("\"setAttitude\": true, \"attitude\": 4", "\"setAttitude\": false, \"attitude\": 1e300") + "]}",
         run(1, "1") + ", " + run(2, "2"), {{1, 30}, {2, -1}},
         "1 record of it could not be kept. Sequence version 2 cannot be flown: Step 1's \"attitude\" is 1e+300, "
         "outside -2147483648 to 2147483647."},
    };
    TempFolder folder("tavrin-runs-number-ranges");
    for (const Case& c : kCases) {
        const fs::path runsFolder = folder.path / c.name;
        fs::create_directories(runsFolder);
        const std::string text = "{\"versions\": [" + c.versions + "], \"runs\": [" + c.runs + "]}";
        std::ofstream(runsFolder / "runs.json", std::ios::binary) << text;
        // Used on the store as first read and again on the file written back, so a mix-up made by
        // the write shows as well. A failed ASSERT leaves only this lambda, not the test; it is
        // there to keep the indexing below within the runs.
        const auto expectKept = [&](const RunStore& store, const char* when) {
            ASSERT_EQ(store.runs.size(), c.kept.size()) << c.name << when;
            for (size_t i = 0; i < c.kept.size(); ++i) {
                EXPECT_EQ(store.runs[i].number, c.kept[i].run) << c.name << when;
                const SequenceVersion* flown = FindSequenceVersion(store, store.runs[i].version);
                // A missing version gives -1, which no start in the cases equals. at(0) throws if
                // a kept version has lost its steps, where [] would read past the end.
                EXPECT_EQ(flown == nullptr ? -1.0 : flown->steps.at(0).start, c.kept[i].start)
                    << c.name << when << ": run " << c.kept[i].run << " shown with another version's steps";
            }
        };
        RunStore store;
        ::testing::internal::CaptureStderr();
        ReadRunsInFolder(store, "k", runsFolder.string(), {});
        ::testing::internal::GetCapturedStderr();
        expectKept(store, "");
        EXPECT_TRUE(store.damagedFile) << c.name;
        EXPECT_NE(store.notice.find(c.notice), std::string::npos) << c.name << ": " << store.notice;

        std::string message;
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(WriteRuns(store, message)) << c.name << ": " << message;
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadAll(runsFolder / "runs.json.damaged"), text) << c.name << ": the original kept aside";
        RunStore again;
        ReadRunsInFolder(again, "k", runsFolder.string(), {});
        EXPECT_FALSE(again.damagedFile) << c.name << ": " << again.notice;
        // In the last case run 2 must still find no version: its number was neither written back
        // with changed steps nor given to another sequence.
        expectKept(again, " (written back)");
    }
}
