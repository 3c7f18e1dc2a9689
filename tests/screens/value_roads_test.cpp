// One table of values (tests/mission/value_cases.h) sent through the scenario roads: the reader of a
// file holding the value as text (1e999 for the infinities), the writer, and the Composer's CREATE
// MISSION. Each value outside its range is refused on every road with a sentence naming the key and
// the value; each inside is written and read back identical, and the mission is created.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "files/json.h"
#include "files/scenario_file.h"
#include "screens/composer/composer_result.h"
#include "tests/mission/value_cases.h"
#include "tests/screens/composer_test_support.h"

namespace tavrin::screens::composer {
namespace {

namespace fs = std::filesystem;
using tavrin::testing::ValueCase;
using tavrin::testing::ValueCases;

// A published ISS set whose drag term is negative, as many are.
constexpr const char* kIssLine1 = "1 25544U 98067A   24001.50000000  .00016717  00000-0 -11606-4 0  9005";
constexpr const char* kIssLine2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.49815328 12345";
// Its drag term as a ballistic value, m²/kg: B* / (rho0 R / 2) with rho0 R = 0.15696615 kg/m² (the
// SGP4 reference density 2.461e-5 kg/m³ times the Earth's radius 6378.135 km), so -1.1606e-5 / 0.078483.
constexpr double kIssDragAreaOverMass = -1.1606e-5 / 0.078483075;

// The Earth, a craft on a circular orbit below it (placed by a TLE where the case is its drag term,
// which only such a craft holds), and a step using every step field.
mission::ScenarioDescription BaseDraft(const ValueCase& c) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = test::EmptyDraft();
    test::AddRow(state, draft, "earth");
    test::AddRow(state, draft, "generic-craft");
    draft.missionSequence.push_back(tavrin::testing::CaseStep());
    if (std::string(c.field->key) == "tleDragAreaOverMassM2PerKg") {
        mission::ScenarioBody& craft = draft.bodies[1];
        craft.orbitEntry = mission::OrbitEntry_Tle;
        std::snprintf(craft.tleLine1, sizeof craft.tleLine1, "%s", kIssLine1);
        std::snprintf(craft.tleLine2, sizeof craft.tleLine2, "%s", kIssLine2);
    }
    return draft;
}

// The file's text with the case's value written as a file from elsewhere would hold it.
std::string TextHolding(const ValueCase& c) {
    mission::ScenarioDescription draft = BaseDraft(c);
    const double marker = 987654.32123456789;  // a number no other member holds
    tavrin::testing::ValueIn(draft, *c.field) = marker;
    std::string text = files::WriteScenarioJson(draft);
    const std::string markerText = files::FormatJsonNumber(marker);
    const size_t at = text.find(markerText);
    EXPECT_NE(at, std::string::npos) << c.name;
    EXPECT_EQ(text.find(markerText, at + 1), std::string::npos) << c.name;
    const std::string value = std::isinf(c.value) ? (c.value > 0 ? "1e999" : "-1e999") : files::FormatJsonNumber(c.value);
    return text.replace(at, markerText.size(), value);
}

// The value a file keeps once its craft is placed. A TLE places its craft with the set's own drag term
// (B* -0.11606e-4 of the set above, as the TLE form and CREATE take it), whatever the file held; any
// other value stays as held.
void ExpectKept(double kept, const ValueCase& c, const char* road) {
    if (std::string(c.field->key) == "tleDragAreaOverMassM2PerKg")
        EXPECT_DOUBLE_EQ(kept, kIssDragAreaOverMass) << road << ", " << c.name;
    else
        EXPECT_EQ(kept, c.value) << road << ", " << c.name;   // the identical double
}

void ExpectNamed(const std::string& sentence, const ValueCase& c, const char* road) {
    const std::string named = tavrin::testing::NamedValue(*c.field, c.value);
    const std::string key = std::string("\"") + c.field->key + "\" is ";
    EXPECT_NE(sentence.find(key), std::string::npos) << road << ", " << c.name << ": " << sentence;
    EXPECT_NE(sentence.find(named), std::string::npos) << road << ", " << c.name << ": " << sentence;
}

TEST(ValueRoads, EveryValueIsRefusedByNameOnEveryScenarioRoadOrWrittenAndReadBackIdentical) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-value-roads-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "case.json";
    for (const ValueCase& c : ValueCases()) {
        // The reader, of a file holding the value (JSON has no not-a-number: the writer's row holds it).
        if (!std::isnan(c.value)) {
            mission::ScenarioDescription read;
            mission::InitScenarioDescription(read);
            char message[512] = {};
            const bool ok = files::ReadScenarioText(TextHolding(c), ".", read, message, sizeof message);
            EXPECT_EQ(ok, c.accepted) << "reader, " << c.name << ": " << message;
            if (ok) ExpectKept(tavrin::testing::ValueIn(read, *c.field), c, "reader");
            else ExpectNamed(message, c, "reader");
        }
        // The writer: the value is written and read back identical, or nothing is written.
        mission::ScenarioDescription draft = BaseDraft(c);
        tavrin::testing::ValueIn(draft, *c.field) = c.value;
        fs::remove(path);
        char message[512] = {};
        const bool saved = files::SaveScenario(draft, path.c_str(), message, sizeof message);
        EXPECT_EQ(saved, c.accepted) << "writer, " << c.name << ": " << message;
        if (saved) {
            mission::ScenarioDescription back;
            mission::InitScenarioDescription(back);
            ASSERT_TRUE(files::ReadScenarioFile(path.c_str(), back, message, sizeof message)) << c.name << ": " << message;
            ExpectKept(tavrin::testing::ValueIn(back, *c.field), c, "writer");
            // What was written reads back as written: each body stored where its fields put it.
            std::ifstream written(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
            EXPECT_EQ(files::WriteScenarioJson(back), text) << "writer, " << c.name;
        } else {
            ExpectNamed(message, c, "writer");
            EXPECT_FALSE(fs::exists(path)) << "writer, " << c.name;
        }
        // The Composer's CREATE MISSION.
        const ComposerResult result = CommitComposerDraft(draft);
        EXPECT_EQ(result.created, c.accepted) << "create, " << c.name << ": " << result.refusal;
        if (!result.created) ExpectNamed(result.refusal, c, "create");
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrin::screens::composer
