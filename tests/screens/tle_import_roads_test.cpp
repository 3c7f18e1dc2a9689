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
//     refused at Create.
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

namespace tavrin::screens::composer {
namespace {

namespace fs = std::filesystem;
using screens::test::kExtremeDrag;
using screens::test::kHundredDaysBefore;
using screens::test::kSixtyFiveDaysAfter;
using screens::test::kTleHistoryFarAndExtremeDrag;

constexpr const char* kNegativeDrag = "tests/tle/iss_negative_drag.tle";
constexpr const char* kLastWithoutLine2 = "tests/tle/last_set_without_line2.tle";
constexpr const char* kLine2Missing = "The element set starting on line 4 was not read: its line 2 is missing.";
constexpr const char* kHistory = kTleHistoryFarAndExtremeDrag;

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

// The launcher's satellite card takes every set it can place and says of each other one why not; the
// first set it cannot place stops the import with its sentence, as before.
TEST(TleImportRoads, TheLauncherNamesEverySetItLeavesOut) {
    const std::vector<std::string> sets = ThreeLineSets(FileText(kHistory));
    ASSERT_EQ(sets.size(), 5u);
    const std::string placeable = sets[0];
    const std::string far = sets[1];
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
    const std::string kept = std::string(kHundredDaysBefore) + " " + kSixtyFiveDaysAfter + " " + kExtremeDrag;
    // 32 sets are named; past them they are counted.
    const std::string named = repeated(std::string(kHundredDaysBefore) + " ", 31) + kHundredDaysBefore;
    const Case cases[] = {
        {"the history file", FileText(kHistory), true, 2, kept},
        {"the extreme drag term first", sets[3] + placeable, false, 0, kExtremeDrag},
        {"32 sets far off, all named", placeable + repeated(far, 32), true, 1, named},
        {"33 far off: one counted", placeable + repeated(far, 33), true, 1,
         named + " One more element set of the file could not be placed either."},
        {"40 far off: eight counted", placeable + repeated(far, 40), true, 1,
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

    // The history file's two sets, the first and the last, are what flies.
    mission::ScenarioDescription imported;
    mission::InitScenarioDescription(imported);
    std::string message;
    ASSERT_TRUE(BuildTleMission(FileText(kHistory), imported, message));
    ASSERT_EQ(imported.bodies.size(), 3u);
    EXPECT_STREQ(imported.bodies[2].tleLine1, "1 25544U 98067A   24005.50000000  .00016717  00000-0  30270-3 0  9005");
    ExpectCreatedSavedAndReopened(imported, "launcher");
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
