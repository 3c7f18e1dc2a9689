// TLE files as they came in from outside, through the whole road: imported (the Composer's import of a
// craft's orbit, and the launcher's satellite card), created, saved and opened again.
//   tle/iss_negative_drag.tle: a published ISS set whose drag term is negative; the saved file was
//     refused on opening ("tleDragAreaOverMassM2PerKg ... outside 0 to 1e+06").
//   tle/last_set_without_line2.tle: a complete set, then a line 1 with no line 2; the import took the
//     first and said nothing of the second.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "files/scenario_file.h"
#include "mission/composition.h"
#include "screens/composer/composer_result.h"
#include "screens/composer/composer_tle.h"
#include "screens/launcher/launcher.h"
#include "tests/screens/composer_test_support.h"

namespace tavrin::screens::composer {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNegativeDrag = "tests/tle/iss_negative_drag.tle";
constexpr const char* kLastWithoutLine2 = "tests/tle/last_set_without_line2.tle";
constexpr const char* kLine2Missing = "The element set starting on line 4 was not read: its line 2 is missing.";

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
    ComposerScreenState state;
    mission::ScenarioDescription draft = test::EmptyDraft();
    test::AddRow(state, draft, "earth");
    const int32_t craft = test::AddRow(state, draft, "small-satellite");
    ApplyTleFileToBody(state, draft, craft, kNegativeDrag);
    EXPECT_FALSE(state.tleMessageIsError) << state.tleMessage;
    const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(craft)];
    ASSERT_EQ(body.orbitEntry, mission::OrbitEntry_Tle);
    EXPECT_LT(body.tleDragAreaOverMassM2PerKg, 0.0);  // signed as the set's -11606-4
    ExpectCreatedSavedAndReopened(draft, "Composer");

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

TEST(TleImportRoads, ASetWithoutItsLine2IsNamedAndTheCompleteOneImported) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = test::EmptyDraft();
    test::AddRow(state, draft, "earth");
    const int32_t craft = test::AddRow(state, draft, "small-satellite");
    ApplyTleFileToBody(state, draft, craft, kLastWithoutLine2);
    // The complete set places the craft; the note under it names the incomplete one.
    EXPECT_EQ(draft.bodies[static_cast<size_t>(craft)].orbitEntry, mission::OrbitEntry_Tle);
    EXPECT_STREQ(draft.bodies[static_cast<size_t>(craft)].tleLine2,
                 "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815328 12345");
    EXPECT_STREQ(state.tleMessage, kLine2Missing);

    mission::ScenarioDescription imported;
    mission::InitScenarioDescription(imported);
    std::string message;
    ASSERT_TRUE(BuildTleMission(FileText(kLastWithoutLine2), imported, message)) << message;
    EXPECT_EQ(message, kLine2Missing);
    EXPECT_EQ(mission::CountSpacecraft(imported), 1);
}

}  // namespace
}  // namespace tavrin::screens::composer
