// The recent missions list without a window: pushing and de-duplication, the
// limits, the settings section written and read back, damaged lines, the
// updaters' guards and the texts shown for an entry.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "mission/scenario_description.h"
#include "mission/templates.h"
#include "platform/window_thread_mark.h"
#include "screens/recent/recent_missions.h"
#include "tests/platform/scoped_environment.h"
#include "tests/window_thread/held_openings_watchdog.h"
#include "tests/window_thread/window_thread_watch.h"

namespace {

using namespace tavrin::screens;

LauncherState Fresh() {
    LauncherState state;
    InitLauncherState(state);
    return state;
}

AsLeftRecord SampleAsLeft() {
    AsLeftRecord left{};
    left.dated = 1;
    left.startJulianDate = 2460000.123456789;
    left.elapsedSeconds = 90061.23456;
    std::strcpy(left.craftNames, "Probe, Relay");
    left.craftCount = 2;
    left.conjunctionFound = 1;
    left.missDistanceKm = 12.3456789;
    std::strcpy(left.origin, "TLE 25544");
    left.groundPositionValid = 1;
    left.latitudeDegrees = -33.123456;
    left.longitudeDegrees = 151.987654;
    return left;
}

// Reads a whole section text back the way the settings library feeds it.
LauncherState ReadSection(const std::string& text) {
    LauncherState state = Fresh();
    bool continuation = false, open = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') {
            const size_t second = line.find("][");
            open = second != std::string::npos &&
                   OpenRecentSection(state, continuation, line.substr(second + 2, line.size() - second - 3).c_str());
            continue;
        }
        if (open && !line.empty()) ReadRecentLine(state, continuation, line.c_str());
    }
    return state;
}

std::string Keys(const LauncherState& state) {
    std::string keys;
    for (int32_t i = 0; i < state.entryCount; ++i) {
        if (i) keys += ",";
        keys += state.entries[i].key[0] ? state.entries[i].key : state.entries[i].scenarioPath;
    }
    return keys;
}

TEST(RecentList, PushMovesUpAndKeepsTheLimit) {
    LauncherState state = Fresh();
    for (int i = 0; i < 13; ++i) AddRecentByKey(state, ("t" + std::to_string(i)).c_str(), 100 + i);
    EXPECT_EQ(state.entryCount, 12);
    EXPECT_EQ(Keys(state), "t12,t11,t10,t9,t8,t7,t6,t5,t4,t3,t2,t1");  // t0, the oldest, is gone

    // The same template again moves up with its new time; nothing is added.
    AddRecentByKey(state, "t5", 999);
    EXPECT_EQ(state.entryCount, 12);
    EXPECT_EQ(Keys(state), "t5,t12,t11,t10,t9,t8,t7,t6,t4,t3,t2,t1");
    EXPECT_EQ(state.entries[0].time, 999);

    // A template entry never matches a file entry, nor the reverse.
    LauncherState mixed = Fresh();
    AddRecentByPath(mixed, "earth-orbit", "File", "", 1, 1);
    AddRecentByKey(mixed, "earth-orbit", 2);
    EXPECT_EQ(mixed.entryCount, 2);
}

TEST(RecentList, SameFileUnderAnotherSpellingKeepsItsHistory) {
    LauncherState state = Fresh();
    AddRecentByPath(state, "/x/missions/a.json", "Old name", "old", 1, 10);
    std::strcpy(state.entries[0].reportPath, "/r/report.html");
    std::strcpy(state.entries[0].sessionPath, "/s/a.session.json");
    state.entries[0].asLeftValid = 1;
    state.entries[0].asLeft = SampleAsLeft();
    AddRecentByKey(state, "earth-orbit", 20);
    AddRecentByPath(state, "/x//missions/./b/../a.json", "New name", "new", 3, 30);

    ASSERT_EQ(state.entryCount, 2);
    const RecentMission& front = state.entries[0];
    EXPECT_STREQ(front.scenarioPath, "/x/missions/a.json");  // stored in its normal form
    EXPECT_STREQ(front.name, "New name");
    EXPECT_STREQ(front.about, "new");
    EXPECT_EQ(front.craftCount, 3);
    EXPECT_EQ(front.time, 30);
    EXPECT_STREQ(front.reportPath, "/r/report.html");
    EXPECT_STREQ(front.sessionPath, "/s/a.session.json");
    EXPECT_EQ(front.asLeftValid, 1);
    EXPECT_DOUBLE_EQ(front.asLeft.missDistanceKm, 12.3456789);
    EXPECT_STREQ(front.asLeft.origin, "TLE 25544");
    EXPECT_STREQ(state.entries[1].key, "earth-orbit");
}

// File names here are byte strings: paths are the same file only when they are equal once made
// absolute and normal. Letter case and a backslash make another file, which keeps its own history.
TEST(RecentList, PathsAreComparedByteForByteOnceNormal) {
    const std::string here = std::filesystem::current_path().lexically_normal().string();
    struct Case { const char* stored; const char* incoming; bool same; };
    const Case cases[] = {
        {"/x/a.json", "/x/a.json", true},
        {"/x/a.json", "/x/./a.json", true},
        {"/x/a.json", "/x/y/../a.json", true},
        {"/x/a.json", "/x//a.json", true},
        {"/x/a.json", "/x/A.json", false},
        {"/x/a.json", "/X/a.json", false},
        {"/x/a.json", "\\x\\a.json", false},
        {"/x/a.json", "/x/a.json ", false},
        {"a.json", "./a.json", true},
    };
    for (const Case& c : cases) {
        LauncherState state = Fresh();
        AddRecentByPath(state, c.stored, "First", "", 1, 1);
        std::strcpy(state.entries[0].sessionPath, "/s/first.session.json");
        AddRecentByPath(state, c.incoming, "Second", "", 1, 2);
        ASSERT_EQ(state.entryCount, c.same ? 1 : 2) << c.stored << " / " << c.incoming;
        // Only the same file takes over the stored entry's session.
        EXPECT_EQ(std::strcmp(state.entries[0].sessionPath, "/s/first.session.json") == 0, c.same) << c.incoming;
        if (!c.same) {
            EXPECT_STREQ(state.entries[1].sessionPath, "/s/first.session.json") << c.incoming;
        }
    }
    LauncherState relative = Fresh();
    AddRecentByPath(relative, "a.json", "", "", 1, 1);
    EXPECT_EQ(std::string(relative.entries[0].scenarioPath), here + "/a.json");  // stored absolute
}

TEST(RecentList, AddAndRemoveGuards) {
    struct Case { const char* name; size_t pathBytes; bool added; };
    // Every path the system takes is kept (a 300-byte one used to be dropped without a word); one
    // longer than the system can open again is left out.
    const Case cases[] = {{"empty path", 0, false},
                          {"259 bytes", 259, true},
                          {"300 bytes", 300, true},
                          {"4095 bytes", kRecentPathBytes - 1, true},
                          {"4096 bytes", kRecentPathBytes, false}};
    for (const Case& c : cases) {
        LauncherState state = Fresh();
        const std::string path = c.pathBytes == 0 ? std::string() : "/" + std::string(c.pathBytes - 1, 'p');
        AddRecentByPath(state, path.c_str(), nullptr, nullptr, 0, 1);
        EXPECT_EQ(state.entryCount, c.added ? 1 : 0) << c.name;
        if (c.added) {
            EXPECT_EQ(state.entries[0].scenarioPath, path) << c.name;
        }
    }
    LauncherState state = Fresh();
    AddRecentByPath(state, nullptr, "n", "a", 1, 1);
    AddRecentByKey(state, nullptr, 1);
    AddRecentByKey(state, "", 1);
    EXPECT_EQ(state.entryCount, 0);

    // Over-long texts are cut to their fields, on a whole character.
    const std::string longName = std::string(62, 'n') + "\xC3\xA9";  // 64 bytes, the last character two bytes
    AddRecentByPath(state, "/a.json", longName.c_str(), std::string(300, 'a').c_str(), 1, 1);
    EXPECT_EQ(std::strlen(state.entries[0].name), 62u);
    EXPECT_EQ(std::strlen(state.entries[0].about), 199u);

    for (const char* key : {"a", "b", "c", "d"}) AddRecentByKey(state, key, 1);
    ASSERT_EQ(Keys(state), "d,c,b,a,/a.json");
    RemoveRecentMission(state, -1);
    RemoveRecentMission(state, 5);
    EXPECT_EQ(state.entryCount, 5);
    RemoveRecentMission(state, 1);
    EXPECT_EQ(Keys(state), "d,b,a,/a.json");
    EXPECT_EQ(state.entries[4].scenarioPath[0], 0);  // the freed slot is cleared
    EXPECT_EQ(state.entries[4].name[0], 0);
}

TEST(RecentSection, WrittenAndReadBackKeepsEveryField) {
    LauncherState state = Fresh();
    AddRecentByKey(state, "earth-orbit", 1700000000);
    AddRecentByPath(state, "/home/e/Tavrin OVL/Scenarios/moon_20260101.json", "Moon run \xC2\xB7 2",
                    "Two craft to the Moon", 2, 1700000500);
    std::strcpy(state.entries[0].reportPath, "/home/e/report.html");
    std::strcpy(state.entries[0].sessionPath, "/home/e/s.session.json");
    state.entries[0].asLeftValid = 1;
    state.entries[0].asLeft = SampleAsLeft();

    std::string text;
    AppendRecentSection(state, "TavrinLauncher", text);
    EXPECT_EQ(text.rfind("[TavrinLauncher][Recent]\nMission=1700000500|2|-\nName=Moon run", 0), 0u) << text;
    EXPECT_NE(text.find("\nAsLeft=1|2460000.12345679|90061.235|2|1|12.345679|1|-33.1235|151.9877\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("Mission=1700000000|0|earth-orbit\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    const LauncherState back = ReadSection(text);
    ASSERT_EQ(back.entryCount, 2);
    const RecentMission& a = back.entries[0];
    EXPECT_EQ(a.key[0], 0);
    EXPECT_STREQ(a.scenarioPath, state.entries[0].scenarioPath);
    EXPECT_STREQ(a.name, state.entries[0].name);
    EXPECT_STREQ(a.about, state.entries[0].about);
    EXPECT_EQ(a.craftCount, 2);
    EXPECT_EQ(a.time, 1700000500);
    EXPECT_STREQ(a.reportPath, "/home/e/report.html");
    EXPECT_STREQ(a.sessionPath, "/home/e/s.session.json");
    ASSERT_EQ(a.asLeftValid, 1);
    EXPECT_EQ(a.asLeft.dated, 1);
    EXPECT_DOUBLE_EQ(a.asLeft.startJulianDate, 2460000.12345679);
    EXPECT_DOUBLE_EQ(a.asLeft.elapsedSeconds, 90061.235);
    EXPECT_EQ(a.asLeft.craftCount, 2);
    EXPECT_EQ(a.asLeft.conjunctionFound, 1);
    EXPECT_DOUBLE_EQ(a.asLeft.missDistanceKm, 12.345679);
    EXPECT_EQ(a.asLeft.groundPositionValid, 1);
    EXPECT_DOUBLE_EQ(a.asLeft.latitudeDegrees, -33.1235);
    EXPECT_DOUBLE_EQ(a.asLeft.longitudeDegrees, 151.9877);
    EXPECT_STREQ(a.asLeft.craftNames, "Probe, Relay");
    EXPECT_STREQ(a.asLeft.origin, "TLE 25544");
    EXPECT_STREQ(back.entries[1].key, "earth-orbit");
    EXPECT_EQ(back.entries[1].asLeftValid, 0);

    // Written again, the text is the same: nothing drifts over save cycles.
    std::string again;
    AppendRecentSection(back, "TavrinLauncher", again);
    EXPECT_EQ(again, text);
}

// The saved state's time rides after the as-left record's nine values on its line, where a reader
// that takes only those nine passes it over; a line without it reads as "time not recorded".
TEST(RecentSection, TheSavedStatesTimeIsKeptApartFromTheAsLeftTime) {
    LauncherState state = Fresh();
    AddRecentByKey(state, "earth-orbit", 1700000000);
    std::strcpy(state.entries[0].sessionPath, "/home/e/s.session.json");
    state.entries[0].asLeftValid = 1;
    state.entries[0].asLeft = SampleAsLeft();
    state.entries[0].asLeft.elapsedSeconds = 76056.0;  // T+21:07:36, left without saving
    state.entries[0].stateTimeKnown = 1;
    state.entries[0].stateElapsedSeconds = 951.0;      // T+00:15:51, what CONTINUE resumes

    std::string text;
    AppendRecentSection(state, "TavrinLauncher", text);
    const std::string nine = "AsLeft=1|2460000.12345679|76056.000|2|1|12.345679|1|-33.1235|151.9877";
    EXPECT_NE(text.find("\n" + nine + "|951.000\n"), std::string::npos) << text;
    const LauncherState back = ReadSection(text);
    ASSERT_EQ(back.entryCount, 1);
    EXPECT_EQ(back.entries[0].stateTimeKnown, 1);
    EXPECT_DOUBLE_EQ(back.entries[0].stateElapsedSeconds, 951.0);
    EXPECT_DOUBLE_EQ(back.entries[0].asLeft.elapsedSeconds, 76056.0);
    std::string again;
    AppendRecentSection(back, "TavrinLauncher", again);
    EXPECT_EQ(again, text);

    // Written before the time was kept: the nine values alone.
    std::string older = text;
    older.replace(older.find("|951.000\n"), 9, "\n");
    const LauncherState old = ReadSection(older);
    ASSERT_EQ(old.entryCount, 1);
    EXPECT_EQ(old.entries[0].asLeftValid, 1);
    EXPECT_EQ(old.entries[0].stateTimeKnown, 0);

    // Opened again, the entry keeps its saved state's time with its path.
    LauncherState list = back;
    AddRecentByKey(list, "moon-transfer", 1700000100);
    AddRecentByKey(list, "earth-orbit", 1700000200);
    EXPECT_STREQ(list.entries[0].sessionPath, "/home/e/s.session.json");
    EXPECT_EQ(list.entries[0].stateTimeKnown, 1);
    EXPECT_DOUBLE_EQ(list.entries[0].stateElapsedSeconds, 951.0);
}

TEST(RecentSection, EntryWithoutKeyOrPathIsNotWritten) {
    LauncherState state = Fresh();
    AddRecentByKey(state, "earth-orbit", 5);
    state.entryCount = 2;  // entry 1 is cleared: neither key nor path
    std::string text;
    AppendRecentSection(state, "TavrinLauncher", text);
    EXPECT_EQ(text, "[TavrinLauncher][Recent]\nMission=5|0|earth-orbit\n\n");
}

TEST(RecentSection, DamagedAndOddLines) {
    struct Case { const char* name; std::string text; int32_t count; const char* check; };
    std::string fourteen = "[TavrinLauncher][Recent]\n";
    for (int i = 0; i < 14; ++i)
        fourteen += "Mission=" + std::to_string(100 + i) + "|1|k" + std::to_string(i) + "\nName=N" +
                    std::to_string(i) + "\n";
    const Case cases[] = {
        {"fourteen blocks keep twelve", fourteen, 12, "k0..k11"},
        {"dash key", "[X][Recent]\nMission=1700000000|2|-\n", 1, "empty key"},
        {"no key", "[X][Recent]\nMission=1700000000|2\n", 1, "empty key"},
        {"details before any block", "[X][Recent]\nName=Lost\nMission=1|0|a\n", 1, "no name"},
        {"older form", "[X][Recent]\nRecent=earth-moon:1690000000\nName=Ignored\n", 1, "older"},
        {"older form without time", "[X][Recent]\nRecent=earth-moon\n", 0, ""},
        {"mission without craft count", "[X][Recent]\nMission=12\n", 0, ""},
        {"eight as-left values", "[X][Recent]\nMission=1|0|a\nAsLeft=1|2.0|3.0|1|0|0.0|0|1.0\n", 1, "no as-left"},
        {"as-left flags read as set", "[X][Recent]\nMission=1|0|a\nAsLeft=2|2.5|3.0|1|7|0.0|-1|1.0|2.0\n", 1,
         "flags"},
        {"other section", "[X][Layout]\nMission=1|0|a\n", 0, ""},
        {"garbage", "[X][Recent]\nMission=abc|def\n\xFF\xFE\n=\nName\n", 0, ""},
    };
    for (const Case& c : cases) {
        const LauncherState state = ReadSection(c.text);
        ASSERT_EQ(state.entryCount, c.count) << c.name;
        const std::string check = c.check;
        if (check == "k0..k11") {
            EXPECT_STREQ(state.entries[11].key, "k11") << c.name;
            EXPECT_STREQ(state.entries[11].name, "N11") << c.name;  // the 13th's name did not land here
        } else if (check == "empty key") {
            EXPECT_EQ(state.entries[0].key[0], 0) << c.name;
            EXPECT_EQ(state.entries[0].craftCount, 2) << c.name;
            EXPECT_EQ(state.entries[0].time, 1700000000) << c.name;
        } else if (check == "no name") {
            EXPECT_EQ(state.entries[0].name[0], 0) << c.name;
        } else if (check == "older") {
            EXPECT_STREQ(state.entries[0].key, "earth-moon") << c.name;
            EXPECT_EQ(state.entries[0].time, 1690000000) << c.name;
            EXPECT_EQ(state.entries[0].name[0], 0) << c.name;
        } else if (check == "no as-left") {
            EXPECT_EQ(state.entries[0].asLeftValid, 0) << c.name;
        } else if (check == "flags") {
            EXPECT_EQ(state.entries[0].asLeftValid, 1) << c.name;
            EXPECT_EQ(state.entries[0].asLeft.dated, 1) << c.name;
            EXPECT_EQ(state.entries[0].asLeft.conjunctionFound, 1) << c.name;
            EXPECT_EQ(state.entries[0].asLeft.groundPositionValid, 1) << c.name;
        }
    }
}

TEST(RecentSection, ReadingTwiceRebuildsTheList) {
    const std::string text = "[X][Recent]\nMission=1|0|a\nMission=2|0|b\n";
    LauncherState state = ReadSection(text);
    bool continuation = false;
    ASSERT_TRUE(OpenRecentSection(state, continuation, "Recent"));
    ReadRecentLine(state, continuation, "Mission=3|0|c");
    EXPECT_EQ(Keys(state), "c");
}

class RecentStoreTest : public ::testing::Test {
protected:
    // The entries' files of each test go under its own home, where the strict mode watches the frame's
    // part of the store (RefreshOnWindowThread).
    tavrin::platform::testing::ScratchHome home{"tavrin_recent_store"};
    void SetUp() override { UnregisterLauncherSettings(); }
    void TearDown() override { UnregisterLauncherSettings(); }
};

// The refresh as the launcher's frame makes it: with the window's mark up.
void RefreshOnWindowThread(const LauncherState& state, bool force, double nowSeconds) {
    const tavrin::platform::OwnCodeOnWindowThread mark;
    RefreshRecentAvailabilityAt(state, force, nowSeconds);
}

TEST_F(RecentStoreTest, UpdatersWriteOnlyIntoTheCurrentEntry) {
    LauncherState state = Fresh();
    tavrin::mission::ScenarioDescription scenario;
    tavrin::mission::InitScenarioDescription(scenario);
    std::strcpy(scenario.scenarioName, "Saved run");

    // Before registration nothing happens.
    NoteRecentMission("/m/a.json", scenario);
    EXPECT_EQ(state.entryCount, 0);

    RegisterLauncherSettings(state);
    SetRecentReport("/r.html");  // empty list
    SetRecentAsLeft(SampleAsLeft());
    AddRecentByKey(state, "earth-orbit", 1);
    SetRecentReport("/r.html");  // not current yet
    SetRecentState("/s.json", 951.0);
    SetRecentAsLeft(SampleAsLeft());
    EXPECT_EQ(state.entries[0].reportPath[0], 0);
    EXPECT_EQ(state.entries[0].sessionPath[0], 0);
    EXPECT_EQ(state.entries[0].asLeftValid, 0);

    const int32_t adds = GetRecentStore().addCount;
    NoteRecentMission("/m/a.json", scenario);
    EXPECT_EQ(GetRecentStore().addCount, adds + 1);
    EXPECT_TRUE(GetRecentStore().entryIsCurrent);
    ASSERT_EQ(state.entryCount, 2);
    EXPECT_STREQ(state.entries[0].name, "Saved run");
    EXPECT_GT(state.entries[0].time, 1700000000);

    SetRecentReport("/r.html");
    SetRecentState("/s.json", 951.0);
    SetRecentState(("/" + std::string(kRecentPathBytes, 's')).c_str(), 952.0);  // too long: the stored path stays
    SetRecentReport(nullptr);
    SetRecentAsLeft(SampleAsLeft());
    EXPECT_STREQ(state.entries[0].reportPath, "/r.html");
    EXPECT_STREQ(state.entries[0].sessionPath, "/s.json");
    // The state kept is the one whose path was kept: its time with it.
    EXPECT_EQ(state.entries[0].stateTimeKnown, 1);
    EXPECT_EQ(state.entries[0].stateElapsedSeconds, 951.0);
    EXPECT_EQ(state.entries[0].asLeftValid, 1);
    EXPECT_EQ(state.entries[1].reportPath[0], 0);
}

// A mission time or a record that the settings file could not hold (the reader would refuse it) is
// said in the log and not kept; the saved state's path is kept without its time, and the record the
// entry held before stays.
TEST_F(RecentStoreTest, UpdatersKeepOnlyNumbersTheFileCanHold) {
    LauncherState state = Fresh();
    RegisterLauncherSettings(state);
    AddRecentByPath(state, "/m/a.json", "Alpha", "", 1, 1700000000);
    GetRecentStore().entryIsCurrent = true;
    const double nan = std::nan("");
    struct Case { const char* name; double saved; const char* said; };
    const Case kCases[] = {
        {"not a number", nan, "\"saved time\" is not a number, outside 0 to 1e+13."},
        {"before the mission's start", -500.0, "\"saved time\" is -500, outside 0 to 1e+13."},
        {"past any mission", 1e300, "\"saved time\" is 1e+300, outside 0 to 1e+13."},
    };
    for (const Case& c : kCases) {
        SetRecentState("/s/a.json", 951.0);
        ::testing::internal::CaptureStderr();
        SetRecentState("/s/b.json", c.saved);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(state.entries[0].sessionPath, "/s/b.json") << c.name;
        EXPECT_EQ(state.entries[0].stateTimeKnown, 0) << c.name;
        EXPECT_EQ(log, std::string("[Launcher] The recent mission \"Alpha\"'s ") + c.said +
                           " It is not kept with the saved state.\n")
            << c.name;
    }

    SetRecentAsLeft(SampleAsLeft());
    struct Record { const char* name; AsLeftRecord record; const char* said; };
    std::vector<Record> records;
    for (const double elapsed : {nan, -500.0, 1e300}) {
        AsLeftRecord left = SampleAsLeft();
        left.elapsedSeconds = elapsed;
        records.push_back({"elapsed", left, "\"elapsed time\" is"});
    }
    AsLeftRecord south = SampleAsLeft();
    south.latitudeDegrees = -91.0;
    records.push_back({"latitude", south, "\"latitude\" is -91, outside -90 to 90."});
    AsLeftRecord undated = SampleAsLeft();
    undated.startJulianDate = std::numeric_limits<double>::infinity();
    records.push_back({"start date", undated, "\"start date\" is infinite, outside 0 to 1e+09."});
    for (const Record& r : records) {
        ::testing::internal::CaptureStderr();
        SetRecentAsLeft(r.record);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(state.entries[0].asLeft.elapsedSeconds, SampleAsLeft().elapsedSeconds) << r.name;
        EXPECT_EQ(state.entries[0].asLeft.latitudeDegrees, SampleAsLeft().latitudeDegrees) << r.name;
        EXPECT_NE(log.find(std::string("[Launcher] The recent mission \"Alpha\"'s ") + r.said), std::string::npos)
            << r.name << log;
        EXPECT_NE(log.find("Where the mission was left is not kept.\n"), std::string::npos) << r.name << log;
    }
}

// What no road in lets through is not written either: an entry whose own numbers lie outside their
// rows is left out, and a record or a saved time outside them leaves its line or value out.
TEST(RecentSection, TheWriterLeavesOutWhatTheReaderWouldRefuse) {
    LauncherState state = Fresh();
    AddRecentByKey(state, "earth-orbit", 1700000000);
    AddRecentByKey(state, "moon-transfer", 1700000100);
    state.entries[0].time = -5;
    state.entries[1].asLeftValid = 1;
    state.entries[1].asLeft = SampleAsLeft();
    state.entries[1].stateTimeKnown = 1;
    state.entries[1].stateElapsedSeconds = std::nan("");
    std::string text;
    AppendRecentSection(state, "TavrinLauncher", text);
    EXPECT_EQ(text.find("moon-transfer"), std::string::npos) << text;
    EXPECT_NE(text.find("\nAsLeft=1|2460000.12345679|90061.235|2|1|12.345679|1|-33.1235|151.9877\n"),
              std::string::npos)
        << text;
    state.entries[1].asLeft.missDistanceKm = -1.0;
    text.clear();
    AppendRecentSection(state, "TavrinLauncher", text);
    EXPECT_EQ(text, "[TavrinLauncher][Recent]\nMission=1700000000|0|earth-orbit\n\n");
}

// Every number of a line is read whole (a fraction where the field holds whole numbers, a trailing
// letter, a "+", a blank are refused, never cut) and within its row's range; the first number refused
// is named. A key too long for its field, or holding a blank, is refused rather than cut.
TEST(RecentSection, NumbersAreReadWholeWithinTheirRange) {
    const std::string asLeft = "Mission=1|0|a\nAsLeft=";
    struct Case { const char* name; std::string lines; bool taken; const char* refusal; };
    const Case kCases[] = {
        {"an entry", "Mission=1700000000|2|earth-orbit", true, ""},
        {"an entry at the first second", "Mission=0|0|earth-orbit", true, ""},
        {"an entry of no key", "Mission=1700000000|2\nFile=/m/a.json", true, ""},
        {"an entry of an empty key", "Mission=1700000000|2|\nFile=/m/a.json", true, ""},
        {"a time before 1970", "Mission=-1|2|-", false, "A recent mission's \"time\" is -1, outside 0 to 1e+13."},
        {"a time of not a number", "Mission=nan|2|-", false,
         "A recent mission's \"time\" is not a number, outside 0 to 1e+13."},
        {"a time with a fraction", "Mission=17.5|2|-", false,
         "A recent mission's \"time\" is 17.5, which is not a whole number."},
        {"a time with a letter after it", "Mission=17x|2|-", false, ""},
        {"a time with a plus", "Mission=+17|2|-", false, ""},
        {"a time with a blank", "Mission= 17|2|-", false, ""},
        {"a craft count with a fraction", "Mission=17|2.5|-", false,
         "A recent mission's \"craft count\" is 2.5, which is not a whole number."},
        {"a craft count below none", "Mission=17|-1|-", false,
         "A recent mission's \"craft count\" is -1, outside 0 to 2147483647."},
        {"a craft count past its field", "Mission=17|2147483648|-", false,
         "A recent mission's \"craft count\" is 2147483648, outside 0 to 2147483647."},
        {"a key too long to keep", "Mission=17|2|" + std::string(32, 'k'), false, ""},
        {"a key of 31 bytes", "Mission=17|2|" + std::string(31, 'k'), true, ""},
        {"a key with a blank", "Mission=17|2|earth orbit", false, ""},
        {"the older form", "Recent=earth-moon:1690000000", true, ""},
        {"the older form with a time past any", "Recent=earth-moon:1e300", false,
         "A recent mission's \"time\" is 1e+300, outside 0 to 1e+13."},
        {"the older form with a key too long", "Recent=" + std::string(32, 'k') + ":1", false, ""},
        {"the older form with a key the entry line cannot hold", "Recent=earth|moon:1", false, ""},
        {"an as-left record", asLeft + "1|2460000.5|90.000|2|1|12.5|1|-33.1|151.9|30.000", true, ""},
        {"an as-left record of nine", asLeft + "0|0.0|90.000|0|0|0.0|0|0.0|0.0", true, ""},
        {"an as-left record of eleven", asLeft + "0|0.0|90.000|0|0|0.0|0|0.0|0.0|30.000|1", false, ""},
        {"an as-left record with a trailing bar", asLeft + "0|0.0|90.000|0|0|0.0|0|0.0|0.0|", false, ""},
        {"a saved time of not a number", asLeft + "0|0.0|90.000|0|0|0.0|0|0.0|0.0|nan", false,
         "The recent mission \"a\"'s \"saved time\" is not a number, outside 0 to 1e+13."},
        {"a saved time of -500", asLeft + "0|0.0|90.000|0|0|0.0|0|0.0|0.0|-500", false,
         "The recent mission \"a\"'s \"saved time\" is -500, outside 0 to 1e+13."},
        {"a saved time of 1e300", asLeft + "0|0.0|90.000|0|0|0.0|0|0.0|0.0|1e300", false,
         "The recent mission \"a\"'s \"saved time\" is 1e+300, outside 0 to 1e+13."},
        {"an elapsed time of infinity", asLeft + "0|0.0|inf|0|0|0.0|0|0.0|0.0", false,
         "The recent mission \"a\"'s \"elapsed time\" is infinite, outside 0 to 1e+13."},
        {"a start date before the calendar", asLeft + "1|-1.0|90.000|0|0|0.0|0|0.0|0.0", false,
         "The recent mission \"a\"'s \"start date\" is -1, outside 0 to 1e+09."},
        {"a craft count left with a fraction", asLeft + "0|0.0|90.000|1.5|0|0.0|0|0.0|0.0", false,
         "The recent mission \"a\"'s \"craft count\" is 1.5, which is not a whole number."},
        {"a flag with a fraction", asLeft + "0.5|0.0|90.000|0|0|0.0|0|0.0|0.0", false,
         "The recent mission \"a\"'s \"dated\" is 0.5, which is not a whole number."},
        {"a miss distance below none", asLeft + "0|0.0|90.000|0|1|-0.5|0|0.0|0.0", false,
         "The recent mission \"a\"'s \"miss distance\" is -0.5, outside 0 to 1e+12."},
        {"a latitude past the pole", asLeft + "0|0.0|90.000|0|0|0.0|1|90.5|0.0", false,
         "The recent mission \"a\"'s \"latitude\" is 90.5, outside -90 to 90."},
        {"a longitude past the date line", asLeft + "0|0.0|90.000|0|0|0.0|1|0.0|-180.5", false,
         "The recent mission \"a\"'s \"longitude\" is -180.5, outside -180 to 180."},
    };
    for (const Case& c : kCases) {
        LauncherState read = Fresh();
        int32_t leftOut = -1;
        std::string refusal = "unset";
        ASSERT_TRUE(ReadRecentFromSettingsText("[TavrinLauncher][Recent]\n" + c.lines + "\n", read, leftOut, &refusal))
            << c.name;
        EXPECT_EQ(leftOut, c.taken ? 0 : 1) << c.name;
        EXPECT_EQ(refusal, c.refusal) << c.name;
        // The library's road reads the same.
        const LauncherState library = ReadSection("[X][Recent]\n" + c.lines + "\n");
        EXPECT_EQ(library.entryCount, read.entryCount) << c.name;
        EXPECT_EQ(library.entries[0].asLeftValid, read.entries[0].asLeftValid) << c.name;
    }
}

// Lines after one that may be what is left of another entry's line never go to the entry before it:
// a line of no field, a field given twice and a line holding a control byte end the entry. A path
// refused is known for what it is, and the entry's later lines still go to it.
TEST(RecentSection, NoEntryTakesLinesOfAnother) {
    const std::string alpha = "Mission=2000|1|-\nName=Alpha\nFile=/m/alpha.json\n";
    const std::string betaDetails = "Name=Beta\nFile=/m/beta.json\nState=/s/beta.json\n";
    struct Case { const char* name; std::string text; const char* names; const char* alphaState; int32_t leftOut; };
    const Case kCases[] = {
        {"Beta's entry line misspelt", alpha + "Mxssion=1000|1|-\n" + betaDetails, "Alpha", "", 4},
        {"Beta's entry line lost", alpha + betaDetails, "Alpha", "", 3},
        {"Beta's entry line lost after Alpha's state", alpha + "State=/s/alpha.json\nName=Beta\n", "Alpha",
         "/s/alpha.json", 1},
        {"a tab in Beta's entry line", alpha + "Mission=1000|1|-\t\n" + betaDetails, "Alpha", "", 4},
        {"a relative path goes alone", alpha + "Report=r.html\nState=/s/alpha.json\n", "Alpha", "/s/alpha.json", 1},
        {"Beta read whole", alpha + "Mission=1000|1|-\n" + betaDetails, "Alpha,Beta", "", 0},
    };
    for (const Case& c : kCases) {
        LauncherState read = Fresh();
        int32_t leftOut = -1;
        ASSERT_TRUE(ReadRecentFromSettingsText("[TavrinLauncher][Recent]\n" + c.text, read, leftOut)) << c.name;
        std::string names;
        for (int32_t i = 0; i < read.entryCount; ++i) names += std::string(i ? "," : "") + read.entries[i].name;
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_STREQ(read.entries[0].scenarioPath, "/m/alpha.json") << c.name;
        EXPECT_STREQ(read.entries[0].sessionPath, c.alphaState) << c.name;
        EXPECT_EQ(leftOut, c.leftOut) << c.name;
        const LauncherState library = ReadSection("[X][Recent]\n" + c.text);
        EXPECT_STREQ(library.entries[0].name, "Alpha") << c.name;
        EXPECT_STREQ(library.entries[0].sessionPath, c.alphaState) << c.name;
    }
}

TEST_F(RecentStoreTest, AvailabilityFollowsFilesAndTemplates) {
    const std::filesystem::path& folder = home.Path();
    const std::string present = (folder / "present.json").string();
    std::ofstream(present) << "{}";
    const std::string missing = (folder / "missing.json").string();
    std::filesystem::remove(missing);

    const std::string savedGone = (folder / "gone.session.json").string();
    std::filesystem::remove(savedGone);
    const std::string saved = (folder / "saved.session.json").string();
    std::ofstream(saved) << "{}";

    LauncherState state = Fresh();
    AddRecentByKey(state, "earth-moon", 1);
    std::strcpy(state.entries[0].sessionPath, savedGone.c_str());
    AddRecentByKey(state, "earth-orbit", 1);
    std::strcpy(state.entries[0].sessionPath, saved.c_str());
    AddRecentByKey(state, "no-such-template", 1);
    AddRecentByPath(state, missing.c_str(), "m", "", 1, 1);
    AddRecentByKey(state, tavrin::mission::ScenarioTemplates()[0].id, 1);
    AddRecentByPath(state, present.c_str(), "p", "", 1, 1);
    RefreshOnWindowThread(state, true, 10.0);
    const bool* available = GetRecentStore().available;
    const bool* checking = GetRecentStore().checking;
    EXPECT_FALSE(available[0]) << "a file counted as there before the look beside the frame landed";
    EXPECT_TRUE(checking[0]);
    EXPECT_TRUE(available[1]);   // a known template needs no look
    EXPECT_FALSE(checking[1]);
    // A template with a saved state is neither offered afresh nor as gone while its look is on its way.
    EXPECT_FALSE(available[4]) << "a template with a saved state was offered before the look at it landed";
    EXPECT_TRUE(checking[4]);
    EXPECT_TRUE(checking[5]);
    WaitForRecentFilesLook(state);
    EXPECT_TRUE(available[0]);   // present file
    EXPECT_TRUE(available[1]);   // known template
    EXPECT_FALSE(available[2]);  // missing file
    EXPECT_FALSE(available[3]);  // unknown template
    EXPECT_TRUE(available[4]);   // its saved state there
    EXPECT_TRUE(available[5]);   // its saved state gone: it can start afresh
    EXPECT_TRUE(RecentSessionLost(state.entries[5]));
    EXPECT_FALSE(RecentSessionLost(state.entries[4]));
    EXPECT_FALSE(available[6]);  // beyond the list
    for (int32_t i = 0; i < kMaxRecentMissions; ++i) EXPECT_FALSE(checking[i]) << i;
    RemoveRecentMission(state, 5);
    RemoveRecentMission(state, 4);

    // The answers are held by path: an entry added in front moves the others, and each keeps its own.
    const std::string added = (folder / "added.json").string();
    std::ofstream(added) << "{}";
    AddRecentByPath(state, added.c_str(), "a", "", 1, 2);
    RefreshOnWindowThread(state, false, 10.2);
    EXPECT_FALSE(available[0]) << "the new entry's file has not been looked at yet";
    EXPECT_TRUE(available[1]) << "the present file's answer did not move with its entry";
    EXPECT_FALSE(available[3]);  // the missing file, moved down too
    RemoveRecentMission(state, 0);

    // The refresh answers from the last look: a file gone since counts as there until a look sees it.
    std::filesystem::remove(present);
    RefreshOnWindowThread(state, false, 10.5);
    EXPECT_TRUE(GetRecentStore().available[0]);
    WaitForRecentFilesLook(state);
    EXPECT_FALSE(GetRecentStore().available[0]);

    // A home that stops answering: the look sent waits on the disk, and the refreshes of the seconds
    // after it send no second look over it, nor wait for it: the launcher draws on.
    std::ofstream(present) << "{}";
    {
        const tavrin::testing::OpeningsLetGoAtEnd letGo;
        tavrin::testing::HoldOpeningsUnder(folder.c_str());
        const tavrin::testing::LetGoAtHeldOpenings watchdog(2);
        RefreshOnWindowThread(state, false, 20.0);
        ASSERT_TRUE(tavrin::testing::WaitForAHeldOpening()) << "no look was sent";
        for (const double now : {21.5, 23.0}) RefreshOnWindowThread(state, false, now);
        EXPECT_FALSE(watchdog.LetGo()) << "a second look was sent over the one the disk holds, and the frame waited for it";
        EXPECT_FALSE(GetRecentStore().available[0]) << "counted as there before the look landed";
        EXPECT_FALSE(tavrin::testing::WindowThreadMetHeldOpening()) << "a refresh would have waited on the disk";
    }
    WaitForRecentFilesLook(state);
    EXPECT_TRUE(GetRecentStore().available[0]);
}

// A scenario shared by someone else can carry any bytes in its name and description. Written
// through the real settings handler and read back by the library, they stay inside their own lines:
// no "Report=", "State=" or section header of their making comes back.
TEST_F(RecentStoreTest, TextsCannotWriteLinesOrSectionsOfTheirOwn) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    LauncherState state = Fresh();
    RegisterLauncherSettings(state);
    AddRecentByPath(state, "/m/shared.json", "A\nReport=/tmp/x", "B\r\nState=/tmp/y\n[Window][X]\nPos=5,5", 1, 7);
    std::strcpy(state.entries[0].asLeft.craftNames, "C\n[TavrinLauncher][Recent]\nMission=9|9|evil");
    std::strcpy(state.entries[0].asLeft.origin, "TLE\x7f\x01 1");
    state.entries[0].asLeftValid = 1;
    AddRecentByKey(state, "earth-orbit", 8);

    size_t size = 0;
    const std::string written = ImGui::SaveIniSettingsToMemory(&size);
    EXPECT_EQ(written.find("\nReport="), std::string::npos) << written;
    EXPECT_EQ(written.find("\nState="), std::string::npos) << written;
    EXPECT_EQ(written.find("\n[Window][X]"), std::string::npos) << written;
    EXPECT_EQ(written.find("\nMission=9|9|evil"), std::string::npos) << written;
    EXPECT_NE(written.find("\nName=A Report=/tmp/x\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nAbout=B  State=/tmp/y [Window][X] Pos=5,5\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nFrom=TLE   1\n"), std::string::npos) << written;

    // Read back by the library into a cleared list, with one more entry whose relative path is
    // refused: left naming nothing, it is dropped once the file is read.
    InitLauncherState(state);
    std::string readBack = written;
    const std::string header = "[TavrinLauncher][Recent]\n";
    ASSERT_NE(readBack.find(header), std::string::npos);
    readBack.insert(readBack.find(header) + header.size(), "Mission=5|1|-\nFile=relative.json\n");
    ImGui::LoadIniSettingsFromMemory(readBack.c_str(), readBack.size());
    ASSERT_EQ(state.entryCount, 2);
    const RecentMission& shared = state.entries[1];
    EXPECT_STREQ(shared.scenarioPath, "/m/shared.json");
    EXPECT_STREQ(shared.name, "A Report=/tmp/x");
    EXPECT_EQ(shared.reportPath[0], 0);
    EXPECT_EQ(shared.sessionPath[0], 0);
    EXPECT_EQ(std::string(shared.asLeft.craftNames).find('\n'), std::string::npos);
    EXPECT_STREQ(state.entries[0].key, "earth-orbit");
    EXPECT_EQ(ImGui::FindWindowSettingsByID(ImHashStr("X")), nullptr);  // no window section was made
    UnregisterLauncherSettings();
    ImGui::DestroyContext(context);
}

// Paths come back from the settings file only when absolute: the program stores nothing else.
TEST(RecentSection, RelativePathsAreNotTakenBack) {
    const LauncherState state = ReadSection(
        "[X][Recent]\nMission=1|1|-\nFile=/m/a.json\nReport=../x.html\nState=s.session.json\n"
        "Mission=2|1|-\nFile=b.json\nReport=/r/b.html\nState=/s/b.session.json\n");
    ASSERT_EQ(state.entryCount, 2);
    EXPECT_STREQ(state.entries[0].scenarioPath, "/m/a.json");
    EXPECT_EQ(state.entries[0].reportPath[0], 0);
    EXPECT_EQ(state.entries[0].sessionPath[0], 0);
    EXPECT_EQ(state.entries[1].scenarioPath[0], 0);
    EXPECT_STREQ(state.entries[1].reportPath, "/r/b.html");
    EXPECT_STREQ(state.entries[1].sessionPath, "/s/b.session.json");
    // Once the section is read, the entry left naming nothing is dropped.
    LauncherState applied = state;
    DropEmptyRecentEntries(applied);
    ASSERT_EQ(applied.entryCount, 1);
    EXPECT_STREQ(applied.entries[0].scenarioPath, "/m/a.json");
}

// A 300-byte scenario, report and session path go into the settings file and come back whole; a path
// longer than the list keeps (only a hand-edited file holds one) is left out, never cut to name
// another file.
TEST(RecentSection, LongPathsAreKeptWholeOrLeftOut) {
    const std::string folder = "/home/e/" + std::string(280, 'd');
    LauncherState state = Fresh();
    AddRecentByPath(state, (folder + "/moon.json").c_str(), "Moon", "", 1, 1700000000);
    std::snprintf(state.entries[0].reportPath, sizeof state.entries[0].reportPath, "%s/report.html", folder.c_str());
    std::snprintf(state.entries[0].sessionPath, sizeof state.entries[0].sessionPath, "%s/s.session.json",
                  folder.c_str());
    ASSERT_EQ(state.entryCount, 1);
    EXPECT_EQ(std::strlen(state.entries[0].scenarioPath), 298u);
    std::string text;
    AppendRecentSection(state, "TavrinLauncher", text);
    const LauncherState back = ReadSection(text);
    ASSERT_EQ(back.entryCount, 1);
    EXPECT_EQ(back.entries[0].scenarioPath, folder + "/moon.json");
    EXPECT_EQ(back.entries[0].reportPath, folder + "/report.html");
    EXPECT_EQ(back.entries[0].sessionPath, folder + "/s.session.json");

    const std::string tooLong = "/" + std::string(kRecentPathBytes, 'x');
    LauncherState read = ReadSection("[X][Recent]\nMission=1|1|-\nFile=/m/a.json\nReport=" + tooLong +
                                     "\nState=" + tooLong + "\nMission=2|1|-\nFile=" + tooLong + "\n");
    ASSERT_EQ(read.entryCount, 2);
    EXPECT_STREQ(read.entries[0].scenarioPath, "/m/a.json");
    EXPECT_EQ(read.entries[0].reportPath[0], 0);
    EXPECT_EQ(read.entries[0].sessionPath[0], 0);
    DropEmptyRecentEntries(read);
    EXPECT_EQ(read.entryCount, 1);
}

// A fresh folder `name` in a folder of this process's own (copies of the program run at once).
std::filesystem::path FreshFolder(const char* name) {
    static const tavrin::platform::testing::ScratchFolder root("tavrin_recent_store");
    const std::filesystem::path folder = root.Path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Only a report the program could have written goes to the desktop.
TEST(RecentText, ReportKindsThatOpen) {
    const std::filesystem::path folder = FreshFolder("reports");
    for (const char* name : {"r.html", "r.HTM", "r.pdf", "r.sh", "r.html.desktop", "r"})
        std::ofstream(folder / name) << "x";
    std::filesystem::create_directories(folder / "folder.html");
    const std::string base = folder.string() + "/";
    struct Case { std::string path; bool opens; };
    const Case cases[] = {
        {base + "r.html", true},          {base + "r.HTM", true},
        {base + "r.pdf", true},           {base + "r.sh", false},
        {base + "r.html.desktop", false}, {base + "r", false},
        {base + "folder.html", false},    {base + "missing.html", false},
        {"", false},                      {std::filesystem::relative(folder / "r.html").string(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(RecentReportCanOpen(c.path.c_str()), c.opens) << c.path;
    EXPECT_FALSE(RecentReportCanOpen(nullptr));
}

// A FIFO where a scenario, session or report was: opening it for reading would wait for a writer
// for ever, freezing the launcher before its first frame. Asked with stat, it is simply not there.
TEST_F(RecentStoreTest, AFifoInTheListIsAnsweredAtOnce) {
    const std::filesystem::path folder = FreshFolder("fifo");
    const std::string fifo = (folder / "pipe.json").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LauncherState state = Fresh();
    AddRecentByPath(state, fifo.c_str(), "Pipe", "", 1, 1);
    std::strcpy(state.entries[0].sessionPath, fifo.c_str());
    std::strcpy(state.entries[0].reportPath, fifo.c_str());

    auto refresh = std::async(std::launch::async, [&state] {
        RefreshRecentAvailabilityAt(state, true, 1.0);
        WaitForRecentFilesLook(state);
        return RecentReportCanOpen(state.entries[0].reportPath) || RecentSessionIsThere(state.entries[0]) ||
               LookedAtRecentReport(state.entries[0].reportPath) == RecentFileLook_There || RecentFileSeen(state.entries[0].sessionPath) ||
               GetRecentStore().available[0];
    });
    // A generous wait: the answer needs no I/O at all. Should it hang, a writer releases it.
    if (refresh.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        refresh.wait();
        if (writer >= 0) ::close(writer);
        FAIL() << "the availability check opened the FIFO";
    }
    EXPECT_FALSE(refresh.get());
    EXPECT_FALSE(GetRecentStore().available[0]);
}

// A saved mission resumes from its session's own copy of the scenario, so it stays available
// when its scenario file has moved; without the session it follows the scenario file.
TEST_F(RecentStoreTest, SessionKeepsAnEntryAvailable) {
    const std::filesystem::path folder = FreshFolder("session");
    const std::string session = (folder / "a.session.json").string();
    std::ofstream(session) << "{}";
    struct Case { const char* name; bool scenarioThere; bool sessionThere; const char* key; bool available; };
    const Case cases[] = {
        {"moved scenario, session there", false, true, "", true},
        {"moved scenario, no session", false, false, "", false},
        {"scenario there, no session", true, false, "", true},
        {"gone template, session there", false, true, "retired-template", true},
    };
    for (const Case& c : cases) {
        LauncherState state = Fresh();
        const std::string scenario = (folder / "a.json").string();
        if (c.scenarioThere) std::ofstream(scenario) << "{}";
        else std::filesystem::remove(scenario);
        if (c.key[0]) AddRecentByKey(state, c.key, 1);
        else AddRecentByPath(state, scenario.c_str(), "A", "", 1, 1);
        if (c.sessionThere) std::strcpy(state.entries[0].sessionPath, session.c_str());
        WaitForRecentFilesLook(state);
        EXPECT_EQ(GetRecentStore().available[0], c.available) << c.name;
    }
}

TEST(RecentText, TitlesAndSubtitles) {
    const auto& templates = tavrin::mission::ScenarioTemplates();
    LauncherState state = Fresh();
    AddRecentByKey(state, "gone-template", 1);
    AddRecentByKey(state, templates[0].id, 1);
    AddRecentByPath(state, "/Missions/named.json", "", "", 3, 1);
    AddRecentByPath(state, "/m/b.json", "Bravo", "About bravo", 1, 1);
    EXPECT_EQ(RecentTitle(state.entries[0]), "Bravo");
    EXPECT_EQ(RecentSubtitle(state.entries[0]), "About bravo");
    EXPECT_EQ(RecentTitle(state.entries[1]), "named.json");
    EXPECT_EQ(RecentSubtitle(state.entries[1]), "3 spacecraft  \xC2\xB7  /Missions/named.json");
    EXPECT_EQ(RecentTitle(state.entries[2]), templates[0].title);
    EXPECT_EQ(RecentSubtitle(state.entries[2]), templates[0].description);
    EXPECT_EQ(RecentTitle(state.entries[3]), "gone-template");
    EXPECT_EQ(RecentSubtitle(state.entries[3]), "");
    EXPECT_EQ(FindTemplatePosition("gone-template"), templates.size());
    EXPECT_EQ(FindTemplatePosition(templates[2].id), 2u);
}

TEST(RecentText, DatesAndStamps) {
    RecentMission entry{};
    EXPECT_EQ(RecentStartDateText(entry), "-");
    entry.asLeftValid = 1;
    EXPECT_EQ(RecentStartDateText(entry), "-");  // not dated
    entry.asLeft.dated = 1;
    entry.asLeft.startJulianDate = 2451545.0;  // J2000: 2000-01-01 12:00 UTC
    EXPECT_EQ(RecentStartDateText(entry), "2000-01-01 12:00");
    entry.asLeft.startJulianDate = 2451544.5 - 0.4 / 86400.0;  // 0.4 s before midnight: rounds to the next day
    EXPECT_EQ(RecentStartDateText(entry), "2000-01-01 00:00");

    struct Case { int64_t time; const char* text; };
    const Case stamps[] = {{1700000000, "14 Nov 2023, 22:13 UTC"}, {86399, "1 Jan 1970, 23:59 UTC"},
                           {951782400, "29 Feb 2000, 00:00 UTC"}, {0, ""}, {-5, ""}};
    for (const Case& c : stamps) EXPECT_EQ(FormatUtcStamp(c.time), c.text) << c.time;
}

TEST(RecentText, LastOpenedInLocalTime) {
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const int64_t midnight = 1700006400;  // 2023-11-15 00:00:00 UTC
    struct Case { const char* name; int64_t time; int64_t now; const char* text; };
    const Case cases[] = {
        {"earlier today", midnight + 3600, midnight + 7200, "Today, 01:00"},
        {"yesterday evening, just after midnight", midnight - 60, midnight + 30, "Yesterday, 23:59"},
        {"in the future", midnight + 86400 * 3, midnight, "Today, 00:00"},
        {"two days ago", midnight - 86400 - 60, midnight + 10, "13 Nov 2023"},
        {"no time", 0, midnight, "-"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatLastOpenedAt(c.time, c.now), c.text) << c.name;
    if (saved) setenv("TZ", savedZone.c_str(), 1); else unsetenv("TZ");
    tzset();
}

TEST(RecentText, SearchMatch) {
    struct Case { const char* text; const char* query; bool match; };
    const Case cases[] = {{"Earth Orbit", "orbit", true}, {"EARTH ORBIT", "orbit", true}, {"Earth Orbit", "", true},
                          {"Orb", "orbit", false},       {"Earth Orbit", "moon", false}, {"", "", true},
                          {"caf\xC3\xA9", "CAF\xC3\xA9", true}};
    for (const Case& c : cases) EXPECT_EQ(ContainsIgnoringCase(c.text, c.query), c.match) << c.text << "/" << c.query;
}

// A record of a flight of Earth Orbit, started `start` (a Julian date) and left at `left` seconds.
AsLeftRecord FlightLeft(double start, double left) {
    AsLeftRecord record = SampleAsLeft();
    record.startJulianDate = start;
    record.elapsedSeconds = left;
    return record;
}

// Earth Orbit flown and saved, then flown afresh and left without saving: the entry keeps the saved
// flight (the one CONTINUE opens) and says the later one beside it, in the file too, on a line of its
// own that only such an entry has. Once a later flight is saved it is the saved one; a flight taken
// up from the saved state and flown on stays the saved state's, as do its leaves.
TEST_F(RecentStoreTest, ALaterFlightLeftUnsavedIsKeptBesideTheSavedOne) {
    LauncherState state = Fresh();
    RegisterLauncherSettings(state);
    AddRecentByKey(state, "earth-orbit", 1700000000);
    GetRecentStore().entryIsCurrent = true;
    const double savedStart = 2461392.68269676;  // 2026-12-18 04:23:05 UTC
    const double laterStart = 2461392.69139;     // 2026-12-18 04:35:36 UTC
    // Save & Quit: where it was left is noted as the leave begins, the save lands after it.
    NoteRecentFlightBegun(false);
    SetRecentAsLeft(FlightLeft(savedStart, 7.1));
    SetRecentState("/home/e/earth-orbit.session.json", 7.1);

    NoteRecentFlightBegun(false);  // started afresh at the next start, flown 5 s, Discard & Quit
    SetRecentAsLeft(FlightLeft(laterStart, 5.0));
    const RecentMission& entry = state.entries[0];
    EXPECT_EQ(entry.asLeft.startJulianDate, savedStart) << "the later flight replaced the saved one";
    EXPECT_EQ(entry.asLeft.elapsedSeconds, 7.1);
    EXPECT_EQ(RecentStartDateText(entry), "2026-12-18 04:23");
    ASSERT_EQ(entry.laterFlightLeft, 1);
    EXPECT_EQ(entry.laterFlightStartJulianDate, laterStart);
    EXPECT_EQ(entry.laterFlightElapsedSeconds, 5.0);

    std::string text;
    AppendRecentSection(state, "TavrinLauncher", text);
    const std::string later = "LeftUnsaved=1|2461392.69139000|5.000\n";
    EXPECT_EQ(text.size() - text.find(later), later.size() + 1) << "not the entry's last line:\n" << text;
    const LauncherState back = ReadSection(text);
    ASSERT_EQ(back.entryCount, 1);
    EXPECT_EQ(back.entries[0].laterFlightLeft, 1);
    EXPECT_EQ(back.entries[0].asLeft.startJulianDate, 2461392.68269676);
    std::string again;
    AppendRecentSection(back, "TavrinLauncher", again);
    EXPECT_EQ(again, text);
    // Given twice, the line is refused as any field given twice is; out of its range, refused by name.
    std::string twice = text;
    twice.insert(twice.find(later) + later.size(), later);
    bool continuation = false;
    LauncherState read = Fresh();
    int32_t refused = 0;
    std::istringstream lines(twice.substr(twice.find('\n') + 1));
    OpenRecentSection(read, continuation, "Recent");
    for (std::string line; std::getline(lines, line);)
        if (!ReadRecentLine(read, continuation, line.c_str())) refused += 1;
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(read.entries[0].laterFlightElapsedSeconds, 5.0);
    std::string sentence;
    std::string negative = text;
    negative.replace(negative.find(later), later.size(), "LeftUnsaved=1|2461392.69139000|-5.000\n");
    int32_t leftOut = 0;
    LauncherState refusedRead;
    ReadRecentFromSettingsText(negative, refusedRead, leftOut, &sentence);
    EXPECT_EQ(leftOut, 1);
    EXPECT_EQ(refusedRead.entries[0].laterFlightLeft, 0);
    EXPECT_NE(sentence.find("\"elapsed time\" is -5"), std::string::npos) << sentence;

    // The later flight saved after all (its leave noted, then its save landed): it is the saved one.
    SetRecentState("/home/e/earth-orbit.session.json", 5.0);
    EXPECT_EQ(entry.laterFlightLeft, 0);
    EXPECT_EQ(entry.asLeft.startJulianDate, laterStart);
    text.clear();
    AppendRecentSection(state, "TavrinLauncher", text);
    EXPECT_EQ(text.find("LeftUnsaved="), std::string::npos) << "a line written with nothing to say:\n" << text;

    // Taken up and flown on, left without saving: the same flight, where it was left.
    NoteRecentFlightBegun(true);
    SetRecentAsLeft(FlightLeft(laterStart, 900.0));
    EXPECT_EQ(entry.laterFlightLeft, 0);
    EXPECT_EQ(entry.asLeft.elapsedSeconds, 900.0);
    EXPECT_EQ(entry.stateElapsedSeconds, 5.0);
    // Flown again from T+0 (RESTART) and left: a later flight than the saved one.
    NoteRecentFlightBegun(false);
    SetRecentAsLeft(FlightLeft(laterStart, 20.0));
    EXPECT_EQ(entry.asLeft.elapsedSeconds, 900.0);
    EXPECT_EQ(entry.laterFlightLeft, 1);
    EXPECT_EQ(entry.laterFlightElapsedSeconds, 20.0);
    // A save of a fresh flight with no leave noted yet: no record of an earlier flight is shown for it.
    NoteRecentFlightBegun(false);
    SetRecentState("/home/e/earth-orbit.session.json", 3.0);
    EXPECT_EQ(entry.asLeftValid, 0);
    EXPECT_EQ(entry.laterFlightLeft, 0);
}

// A look the disk fails (EIO, EACCES) tells nothing of the file: it is neither there nor gone. An entry
// whose saved state could not be looked at is still offered (CONTINUE tries it again), never as lost;
// so is a scenario file whose look failed (its read says why). A file really gone stays gone.
TEST_F(RecentStoreTest, ALookTheDiskFailsIsNeitherThereNorGone) {
    const std::filesystem::path folder = FreshFolder("failing");
    const std::string session = (folder / "earth-orbit.session.json").string();
    const std::string scenario = (folder / "relay.json").string();
    std::ofstream(session) << "{}";
    std::ofstream(scenario) << "{}";
    const std::string gone = (home.Path() / "gone.session.json").string();
    LauncherState state = Fresh();
    AddRecentByKey(state, "moon-transfer", 1);
    std::strcpy(state.entries[0].sessionPath, gone.c_str());
    AddRecentByPath(state, scenario.c_str(), "Relay", "", 1, 2);
    AddRecentByKey(state, "earth-orbit", 3);
    std::strcpy(state.entries[0].sessionPath, session.c_str());
    struct Case { const char* name; int error; const char* said; };
    const Case kCases[] = {
        {"the disk's error", EIO, "Input/output error"},
        {"a permission refused", EACCES, "Permission denied"},
    };
    const tavrin::testing::OpeningsAnswerAtEnd answer;
    for (const Case& c : kCases) {
        tavrin::testing::FailOpeningsUnder(folder.c_str(), c.error);
        int error = 0;
        EXPECT_EQ(LookAtRecentFile(session.c_str(), error), RecentFileLook_CouldNotTell) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_FALSE(RecentFileIsThere(session.c_str())) << c.name;
        WaitForRecentFilesLook(state);
        EXPECT_GE(tavrin::testing::OpeningsFailedSoFar(), 2) << c.name;
        EXPECT_EQ(LookedAtRecentFile(session.c_str()), RecentFileLook_CouldNotTell) << c.name;
        EXPECT_TRUE(RecentSessionUnknown(state.entries[0])) << c.name;
        EXPECT_FALSE(RecentSessionLost(state.entries[0])) << c.name << ": said lost, to be started afresh";
        EXPECT_TRUE(GetRecentStore().available[0]) << c.name;
        EXPECT_EQ(RecentFileLookFailure(session.c_str()), c.said) << c.name;
        EXPECT_TRUE(GetRecentStore().available[1]) << c.name << ": a scenario file not looked at was offered as gone";
        EXPECT_EQ(LookedAtRecentFile(gone.c_str()), RecentFileLook_NotThere) << c.name;
        EXPECT_TRUE(RecentSessionLost(state.entries[2])) << c.name;
        EXPECT_EQ(RecentFileLookFailure(gone.c_str()), "") << c.name;
    }
    // The disk answers again: the next look sees the files there.
    tavrin::testing::FailOpeningsUnder(nullptr, 0);
    WaitForRecentFilesLook(state);
    EXPECT_EQ(LookedAtRecentFile(session.c_str()), RecentFileLook_There);
    EXPECT_FALSE(RecentSessionUnknown(state.entries[0]));
    EXPECT_EQ(RecentFileLookFailure(session.c_str()), "");
    int error = 0;
    EXPECT_EQ(LookAtRecentFile(gone.c_str(), error), RecentFileLook_NotThere);
    EXPECT_EQ(error, 0);
}

}  // namespace
