// TLE files as they came in from outside, through the whole road: imported (the Composer's import of a
// craft's orbit, and the launcher's satellite card), created, saved and opened again.
//   tle/iss_negative_drag.tle: a published ISS set whose drag term is negative; the saved file was
//     refused on opening ("tleDragAreaOverMassM2PerKg ... outside 0 to 1e+06").
//   tle/last_set_without_line2.tle: a complete set, then a line 1 with no line 2; the import took the
//     first and said nothing of the second.
//   tle/history_far_and_extreme_drag.tle: five sets of the station: the first (2024-01-01 12:00), one
//     100 days after it, one 65 days before it, one two days after it whose drag term B* is 0.99999e9,
//     and one four days after it. The launcher's import took the first and the last and dropped the
//     others without a word; the set with the extreme drag term was placed by both imports and only
//     refused at Create. Read by the launcher now, it is one satellite flown from its newest set.
//   tle/satellites_far_and_extreme_drag.tle: the same five sets, each its own satellite: the launcher
//     places the first and the last, and says of each other one why not.
//   Files made here (tle_set_text.h): one satellite's history of 20 sets, as the launcher made eight
//     copies of from its eight oldest sets; more satellites than a mission holds, of which the
//     launcher dropped the last without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/text_field.h"
#include "files/report_html.h"
#include "files/report_model.h"
#include "files/scenario_file.h"
#include "mission/calendar_text.h"
#include "mission/craft_drag.h"
#include "mission/templates.h"
#include "mission/composition.h"
#include "screens/composer/composer_result.h"
#include "screens/composer/composer_texts.h"
#include "screens/composer/composer_tle.h"
#include "screens/launcher/launcher.h"
#include "tests/screens/composer_test_support.h"
#include "tests/screens/tle_history_sentences.h"
#include "tests/screens/tle_set_text.h"

namespace tavrin::screens::composer {
namespace {

namespace fs = std::filesystem;
using screens::test::CatalogNumberOfLine1;
using screens::test::EpochDayOfLine1;
using screens::test::kExtremeDrag;
using screens::test::kHundredDaysBefore;
using screens::test::kObjectExtremeDrag;
using screens::test::kSixtyFiveDaysAfter;
using screens::test::kTleHistoryFarAndExtremeDrag;
using screens::test::kTleSatellitesFarAndExtremeDrag;
using screens::test::TleSetText;

constexpr const char* kNegativeDrag = "tests/tle/iss_negative_drag.tle";
constexpr const char* kLastWithoutLine2 = "tests/tle/last_set_without_line2.tle";
constexpr const char* kLine2Missing = "The element set starting on line 4 was not read: its line 2 is missing.";
constexpr const char* kHistory = kTleHistoryFarAndExtremeDrag;
constexpr const char* kSatellites = kTleSatellitesFarAndExtremeDrag;

// The element sets of a TLE file, three lines each (name, line 1, line 2).
std::vector<std::string> ThreeLineSets(const std::string& text) {
    std::vector<std::string> sets;
    std::istringstream lines(text);
    std::string line;
    for (int32_t i = 0; std::getline(lines, line); ++i) {
        if (i % 3 == 0) sets.emplace_back();
        sets.back() += line + "\n";
    }
    return sets;
}

std::string FileText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Created, saved, and the saved file opened again holding the same description.
void ExpectCreatedSavedAndReopened(mission::ScenarioDescription& draft, const std::string& what) {
    const ComposerResult created = CommitComposerDraft(draft);
    ASSERT_TRUE(created.created) << what << ": " << created.refusal;
    const fs::path folder = fs::temp_directory_path() / ("tavrin-tle-roads-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "iss.json";
    char message[512] = {};
    ASSERT_TRUE(files::SaveScenario(draft, path.c_str(), message, sizeof message)) << what << ": " << message;
    mission::ScenarioDescription reopened;
    mission::InitScenarioDescription(reopened);
    ASSERT_TRUE(files::ReadScenarioFile(path.c_str(), reopened, message, sizeof message)) << what << ": " << message;
    EXPECT_EQ(files::WriteScenarioJson(reopened), files::WriteScenarioJson(draft)) << what;
    EXPECT_TRUE(CommitComposerDraft(reopened).created) << what;
    fs::remove_all(folder);
}

TEST(TleImportRoads, TheIssSetWithANegativeDragTermIsImportedCreatedSavedAndReopened) {
    // The Composer's import of a craft's orbit from the file.
    test::EarthAndCraft f;
    test::ImportTleFile(f.state, f.draft, f.craft, kNegativeDrag);
    EXPECT_FALSE(f.state.tleMessageIsError) << f.state.tleMessage;
    ASSERT_EQ(f.Craft().orbitEntry, mission::OrbitEntry_Tle);
    EXPECT_LT(f.Craft().tleDragAreaOverMassM2PerKg, 0.0);  // signed as the set's -11606-4
    ExpectCreatedSavedAndReopened(f.draft, "Composer");

    // The launcher's satellite card, which makes a whole mission of the file.
    mission::ScenarioDescription imported;
    mission::InitScenarioDescription(imported);
    std::string message;
    ASSERT_TRUE(BuildTleMission(FileText(kNegativeDrag), imported, message)) << message;
    EXPECT_EQ(message, "");
    ASSERT_EQ(imported.bodies.size(), 2u);
    EXPECT_LT(imported.bodies[1].tleDragAreaOverMassM2PerKg, 0.0);
    ExpectCreatedSavedAndReopened(imported, "launcher");
}

// A negative drag term is called what it is, and the Composer's TLE card, its create dialog, the
// mission the build gives the engine and the report agree: that craft flies without drag, while the
// mission flies with it.
TEST(TleImportRoads, ANegativeDragTermIsSaidAlikeWhereverTheCraftsDragIsSaid) {
    test::EarthAndCraft f;
    const mission::ScenarioDescription& draft = f.draft;
    test::ImportTleFile(f.state, f.draft, f.craft, kNegativeDrag);
    ASSERT_FALSE(f.state.tleMessageIsError) << f.state.tleMessage;
    const mission::ScenarioBody& body = f.Craft();
    const std::string name = body.name;
    EXPECT_EQ(mission::CraftDragOf(draft, body), mission::CraftDrag_TleTermNegative);

    // The TLE card.
    bool negative = false;
    for (const TleSummaryLine& line : TleSummaryLines(draft, body, mission::CurrentUtcDate())) {
        EXPECT_EQ(line.text.find("carries no drag term"), std::string::npos) << line.text;
        if (line.text.find("drag term is negative (B* -1.1606e-05)") != std::string::npos &&
            line.text.find("this spacecraft flies without drag") != std::string::npos)
            negative = true;
    }
    EXPECT_TRUE(negative) << "the TLE card does not call the drag term negative";

    // The create dialog.
    ReviewRow rows[kCreateDialogRowCount];
    BuildCreateDialogRows(draft, rows);
    const std::string said = name + " flies without drag: its TLE's drag term (B*) is negative";
    EXPECT_EQ(rows[2].note, "Drag on \xC2\xB7 " + said);

    // What the engine is given: the mission flies with drag, this craft with no drag area.
    mission::ScenarioDescription created = draft;
    const ComposerResult setup = CommitComposerDraft(created);
    ASSERT_TRUE(setup.created) << setup.refusal;
    EXPECT_TRUE(setup.setup.atmosphericDrag);
    bool found = false;
    for (const mission::BodySpec& spec : setup.setup.bodies) {
        if (spec.name == nullptr || name != spec.name) continue;
        found = true;
        EXPECT_EQ(spec.body.dragAreaM2, 0.0);
        EXPECT_EQ(spec.body.dragCoefficientTerms[0], 0.0);
    }
    EXPECT_TRUE(found) << name;

    // The report.
    engine::scene::SimulationScene scene =
        mission::BuildMissionFromSetup(setup.setup, mission::kCustomScenarioId, created.scenarioName, true, "");
    files::ReportWorkspaceView view;
    view.composerMade = true;
    view.dragOn = scene.world.settings.atmosphericDrag;
    const files::ReportSnapshot snapshot = files::BuildReportModel(scene, view, 0.0, &created);
    EXPECT_EQ(snapshot.craftWithoutDrag, said);
    const std::string html = files::RenderMissionReport(snapshot);
    EXPECT_NE(html.find("On. " + name + " flies without drag: its TLE"), std::string::npos);
    EXPECT_NE(html.find("drag term (B*) is negative."), std::string::npos);
}

// The report's drag row, through the whole road (the Composer's draft created, the mission built, the
// report written): a mission that flies with drag names only the craft that fly without it, each with
// why, and they are the craft the engine is given no drag area. A craft placed by its elements, by a
// TLE with a positive drag term, or placed by a TLE and then moved to a position and velocity of its own
// (its TLE's fields kept, not flown) flies with drag and is never named; a mission without drag says
// Off and names none.
TEST(TleImportRoads, TheReportsDragRowNamesOnlyTheCraftWithoutDrag) {
    constexpr const char* kLine2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815328 12345\n";
    const std::string kPositive =
        std::string("POSITIVE\n1 25544U 98067A   24001.50000000  .00016717  00000-0  30270-3 0  9001\n") + kLine2;
    const std::string kZero =
        std::string("ZERO\n1 25544U 98067A   24001.50000000  .00016717  00000-0  00000-0 0  9006\n") + kLine2;
    const std::string kNegative =
        std::string("NEGATIVE\n1 25544U 98067A   24001.50000000  .00016717  00000-0 -11606-4 0  9005\n") + kLine2;
    struct Craft {
        std::string tle;   // empty: the catalog's placement
        bool movedOffTle;  // placed by the TLE, then by a state of its own
    };
    const Craft kElements{"", false}, kPositiveSet{kPositive, false}, kZeroSet{kZero, false},
        kNegativeSet{kNegative, false}, kNegativeMovedOff{kNegative, true};
    struct Case {
        const char* name;
        std::vector<Craft> craft;
        bool dragSwitch;
        const char* row;  // the report's "Atmospheric drag" value; "%0" .. "%3" stand for the craft's names
    };
    const Case kCases[] = {
        {"placed by its elements", {kElements}, true, "On"},
        {"a positive drag term", {kPositiveSet}, true, "On"},
        {"no drag term", {kZeroSet}, true, "On. %0 flies without drag: its TLE carries no drag term (B* is 0)."},
        {"a negative drag term", {kNegativeSet}, true, "On. %0 flies without drag: its TLE's drag term (B*) is negative."},
        {"a negative drag term no longer flown", {kNegativeMovedOff}, true, "On"},
        {"all of them, only two named",
         {kElements, kPositiveSet, kZeroSet, kNegativeSet, kNegativeMovedOff},
         true,
         "On. %2 flies without drag: its TLE carries no drag term (B* is 0); %3 flies without drag: its TLE's drag "
         "term (B*) is negative."},
        {"the mission without drag", {kElements, kPositiveSet, kNegativeSet}, false, "Off"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ComposerScreenState state;
        mission::ScenarioDescription draft = test::EmptyDraft();
        test::AddRow(state, draft, "earth");
        std::vector<std::string> names;
        for (const Craft& craft : c.craft) {
            const int32_t index = test::AddRow(state, draft, "small-satellite");
            if (!craft.tle.empty()) {
                ApplyTleTextToBody(state, draft, index, craft.tle);
                ASSERT_FALSE(state.tleMessageIsError) << state.tleMessage;
            }
            mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
            ASSERT_EQ(body.orbitEntry == mission::OrbitEntry_Tle, !craft.tle.empty()) << body.name;
            if (craft.movedOffTle) body.useOrbitPlacement = false;
            names.push_back(std::string(body.name) + (craft.movedOffTle ? " (own state)" : ""));
            engine::core::CopyTextField(body.name, sizeof body.name, names.back().c_str());
        }
        draft.worldEnableAtmosphericDrag = c.dragSwitch;
        std::string row = c.row;
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t at; (at = row.find("%" + std::to_string(i))) != std::string::npos;) row.replace(at, 2, names[i]);

        mission::ScenarioDescription created = draft;
        const ComposerResult setup = CommitComposerDraft(created);
        ASSERT_TRUE(setup.created) << setup.refusal;
        EXPECT_EQ(setup.setup.atmosphericDrag, c.dragSwitch);
        engine::scene::SimulationScene scene =
            mission::BuildMissionFromSetup(setup.setup, mission::kCustomScenarioId, created.scenarioName, true, "");
        files::ReportWorkspaceView view;
        view.composerMade = true;
        view.dragOn = scene.world.settings.atmosphericDrag;
        const std::string html = files::RenderMissionReport(files::BuildReportModel(scene, view, 0.0, &created));
        const std::string kOpen = "<dt>Atmospheric drag</dt><dd>";
        const size_t from = html.find(kOpen);
        ASSERT_NE(from, std::string::npos) << "the report has no drag row";
        const size_t to = html.find("</dd>", from);
        const std::string said = html.substr(from + kOpen.size(), to - from - kOpen.size());
        EXPECT_EQ(said, row);
        // What the engine is given agrees: a craft named has no drag area, every other one has one.
        for (const mission::BodySpec& spec : setup.setup.bodies) {
            if (spec.name == nullptr || std::find(names.begin(), names.end(), spec.name) == names.end()) continue;
            const bool named = said.find(std::string(spec.name) + " flies without drag") != std::string::npos;
            if (c.dragSwitch) {
                EXPECT_EQ(spec.body.dragAreaM2 > 0.0, !named) << spec.name;
            }
        }
    }
}

TEST(TleImportRoads, ASetWithoutItsLine2IsNamedAndTheCompleteOneImported) {
    test::EarthAndCraft f;
    test::ImportTleFile(f.state, f.draft, f.craft, kLastWithoutLine2);
    // The complete set places the craft; the note under it names the incomplete one.
    EXPECT_EQ(f.Craft().orbitEntry, mission::OrbitEntry_Tle);
    EXPECT_STREQ(f.Craft().tleLine2, "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815328 12345");
    EXPECT_STREQ(f.state.tleMessage, kLine2Missing);

    mission::ScenarioDescription imported;
    mission::InitScenarioDescription(imported);
    std::string message;
    ASSERT_TRUE(BuildTleMission(FileText(kLastWithoutLine2), imported, message)) << message;
    EXPECT_EQ(message, kLine2Missing);
    EXPECT_EQ(mission::CountSpacecraft(imported), 1);
}

// The launcher's satellite card takes every satellite it can place and says of each other one why not;
// the first it cannot place stops the import with its sentence, as before.
TEST(TleImportRoads, TheLauncherNamesEverySatelliteItLeavesOut) {
    const std::vector<std::string> sets = ThreeLineSets(FileText(kSatellites));
    ASSERT_EQ(sets.size(), 5u);
    const std::string placeable = sets[0];
    // More satellites 100 days off the first, each its own, all named "OBJECT B" as the file's is.
    const auto far = [](int32_t count) {
        std::string all;
        for (int32_t i = 0; i < count; ++i) all += TleSetText("OBJECT B", 60000 + i, 101.5);
        return all;
    };
    const auto repeated = [](const std::string& text, int32_t times) {
        std::string all;
        for (int32_t i = 0; i < times; ++i) all += text;
        return all;
    };
    struct Case {
        const char* name;
        std::string text;
        bool imported;
        int32_t craft;  // in the draft
        std::string said;
    };
    const std::string kept = std::string(kHundredDaysBefore) + " " + kSixtyFiveDaysAfter + " " + kObjectExtremeDrag;
    // 32 satellites are named; past them they are counted.
    const std::string named = repeated(std::string(kHundredDaysBefore) + " ", 31) + kHundredDaysBefore;
    const Case cases[] = {
        {"the file of five satellites", FileText(kSatellites), true, 2, kept},
        {"the extreme drag term first", sets[3] + placeable, false, 0, kObjectExtremeDrag},
        {"32 far off, all named", placeable + far(32), true, 1, named},
        {"33 far off: one counted", placeable + far(33), true, 1,
         named + " One more element set of the file could not be placed either."},
        {"40 far off: eight counted", placeable + far(40), true, 1,
         named + " 8 more element sets of the file could not be placed either."},
    };
    for (const Case& c : cases) {
        mission::ScenarioDescription imported;
        mission::InitScenarioDescription(imported);
        std::string message;
        EXPECT_EQ(BuildTleMission(c.text, imported, message), c.imported) << c.name << ": " << message;
        EXPECT_EQ(message, c.said) << c.name;
        if (!c.imported) continue;
        EXPECT_EQ(mission::CountSpacecraft(imported), c.craft) << c.name;
        EXPECT_STREQ(imported.epochUtc, "2024-01-01 12:00:00") << c.name;
        EXPECT_STREQ(imported.bodies[1].tleLine1, "1 25544U 98067A   24001.50000000  .00016717  00000-0  30270-3 0  9001")
            << c.name;
    }

    // The file's two satellites, the first and the last, are what flies.
    mission::ScenarioDescription imported;
    mission::InitScenarioDescription(imported);
    std::string message;
    ASSERT_TRUE(BuildTleMission(FileText(kSatellites), imported, message));
    ASSERT_EQ(imported.bodies.size(), 3u);
    EXPECT_STREQ(imported.bodies[2].tleLine1, "1 58005U 24001E   24005.50000000  .00016717  00000-0  30270-3 0  9000");
    ExpectCreatedSavedAndReopened(imported, "launcher");
}

// The launcher's import flies each satellite of the file once, from its newest set, in the order the
// satellites first appear; the spacecraft limit's leftovers are counted and named in the notice.
TEST(TleImportRoads, TheLauncherFliesEachSatelliteFromItsNewestSet) {
    struct Craft {
        int32_t catalogNumber;
        double day;  // the epoch of the set it is placed from, day of 2024
    };
    const auto history = [](const char* name, int32_t number, int32_t count, double first) {
        std::string all;
        for (int32_t i = 0; i < count; ++i) all += TleSetText(name, number, first + 0.5 * i);
        return all;
    };
    std::string tenSatellites;
    std::vector<Craft> firstEight;
    for (int32_t i = 0; i < 10; ++i) {
        // Each with three sets, its newest in the middle of them.
        const int32_t number = 43010 + i;
        const std::string name = i == 9 ? "" : "SAT " + std::to_string(i + 1);
        tenSatellites += TleSetText(name.c_str(), number, 10.0) + TleSetText(name.c_str(), number, 12.0 + 0.1 * i) +
                         TleSetText(name.c_str(), number, 11.0);
        if (i < 8) firstEight.push_back({number, 12.0 + 0.1 * i});
    }
    // 45 unnamed satellites: 37 past the limit, of which 32 are named and the rest counted.
    std::string fortyFive, past;
    for (int32_t i = 0; i < 45; ++i) {
        fortyFive += TleSetText("", 50000 + i, 12.0);
        if (i >= 8 && i < 40) past += (i == 8 ? "" : ", ") + std::string("NORAD ") + std::to_string(50000 + i);
    }
    std::vector<Craft> fortyFiveFlown;
    for (int32_t i = 0; i < 8; ++i) fortyFiveFlown.push_back({50000 + i, 12.0});
    std::string broken = TleSetText("BROKEN", 43099, 12.0);
    broken[broken.find('\n') + 30] = '7';  // a digit of line 1's epoch changed under its check digit
    struct Case {
        const char* name;
        std::string text;
        std::vector<Craft> craft;  // the draft's spacecraft, in order
        std::string said;
    };
    const Case cases[] = {
        {"20 sets of one satellite, oldest first", history("", 43013, 20, 1.0), {{43013, 10.5}}, ""},
        {"20 sets of one satellite, newest first",
         [&] {
             std::string all;
             for (int32_t i = 19; i >= 0; --i) all += TleSetText("", 43013, 1.0 + 0.5 * i);
             return all;
         }(),
         {{43013, 10.5}},
         ""},
        {"the history file: its newest set, 100 days on", FileText(kHistory), {{25544, 101.5}}, ""},
        {"ten satellites: the first eight flown, two named as left out",
         tenSatellites,
         firstEight,
         "A mission holds up to 8 spacecraft, so 2 satellites of the file were left out: \"SAT 9\" (NORAD 43018) "
         "and NORAD 43019."},
        {"nine satellites: one left out", tenSatellites.substr(0, tenSatellites.find("1 43019U")), firstEight,
         "A mission holds up to 8 spacecraft, so one satellite of the file was left out: \"SAT 9\" (NORAD 43018)."},
        {"45 satellites: 32 of those left out named, 5 counted", fortyFive, fortyFiveFlown,
         "A mission holds up to 8 spacecraft, so 37 satellites of the file were left out: " + past + " and 5 more."},
        {"satellites interleaved: in the order each first appears",
         TleSetText("B", 200, 5.0) + TleSetText("A", 100, 6.0) + TleSetText("B", 200, 7.0) +
             TleSetText("C", 300, 4.0) + TleSetText("A", 100, 5.5) + TleSetText("C", 300, 4.5),
         {{200, 7.0}, {100, 6.0}, {300, 4.5}},
         ""},
        {"equal epochs: the first in the file",
         TleSetText("A", 100, 6.0) + TleSetText("A", 100, 3.0) +
             [] {
                 // The same epoch, another inclination: 41.6416.
                 std::string later = TleSetText("A", 100, 6.0);
                 const size_t line2 = later.find("\n2 ") + 1;
                 later[later.find("51.6416")] = '4';
                 return later.substr(0, line2) + engine::tle::testing::WithCheckDigit(later.substr(line2, 69)) + "\n";
             }(),
         {{100, 6.0}},
         ""},
        {"a broken set amid good ones is named, the others flown",
         TleSetText("A", 100, 6.0) + broken + TleSetText("B", 200, 6.5),
         {{100, 6.0}, {200, 6.5}},
         "The element set starting on line 5 was not read: TLE line 1 checksum mismatch: computed 5, line says '8'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mission::ScenarioDescription imported;
        mission::InitScenarioDescription(imported);
        std::string message;
        ASSERT_TRUE(BuildTleMission(c.text, imported, message)) << message;
        EXPECT_EQ(message, c.said);
        ASSERT_EQ(mission::CountSpacecraft(imported), static_cast<int32_t>(c.craft.size()));
        for (size_t i = 0; i < c.craft.size(); ++i) {
            const mission::ScenarioBody& body = imported.bodies[i + 1];  // after Earth
            EXPECT_EQ(CatalogNumberOfLine1(body.tleLine1), c.craft[i].catalogNumber) << i;
            EXPECT_NEAR(EpochDayOfLine1(body.tleLine1), c.craft[i].day, 1e-9) << i << ": " << body.tleLine1;
        }
        // Of two sets of one epoch the first in the file flies (its inclination 51.6416, the other's 41.6416).
        EXPECT_NE(std::string(imported.bodies[1].tleLine2).find(" 51.6416 "), std::string::npos);
    }
}

// The Composer refuses a set whose drag term lies outside the table's range when it is imported, by
// the table's sentence, whether the set is pasted alone or chosen from several satellites.
TEST(TleImportRoads, TheComposerRefusesAnExtremeDragTermAtImport) {
    const std::vector<std::string> sets = ThreeLineSets(FileText(kHistory));
    ASSERT_EQ(sets.size(), 5u);
    ComposerScreenState state;
    mission::ScenarioDescription draft = test::EmptyDraft();
    test::AddRow(state, draft, "earth");
    const int32_t craft = test::AddRow(state, draft, "small-satellite");
    ApplyTleTextToBody(state, draft, craft, sets[3]);
    EXPECT_TRUE(state.tleMessageIsError);
    EXPECT_STREQ(state.tleMessage, kExtremeDrag);
    EXPECT_EQ(draft.bodies[static_cast<size_t>(craft)].tleLine1[0], '\0');
    EXPECT_FALSE(draft.epochEnabled);

    // Beside another satellite: offered for choice, refused when chosen, the body left as it was.
    // A near-Earth object of the SGP4 verification set.
    const std::string other = "DELTA 1 DEB\n"
                              "1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985\n"
                              "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774\n";
    ApplyTleTextToBody(state, draft, craft, sets[3] + other);
    EXPECT_EQ(state.tleChoices.size(), 2u) << state.tleMessage;
    if (state.tleChoices.size() == 2u) {
        const engine::tle::NamedTle chosen = state.tleChoices[0];
        PlaceBodyFromTle(state, draft, craft, chosen, nullptr);
        EXPECT_TRUE(state.tleMessageIsError);
        EXPECT_STREQ(state.tleMessage, kExtremeDrag);
        EXPECT_EQ(draft.bodies[static_cast<size_t>(craft)].tleLine1[0], '\0');
    }
    EXPECT_EQ(CommitComposerDraft(draft).created, true);  // nothing of the refused set stayed behind
}

}  // namespace
}  // namespace tavrin::screens::composer
