// Every scenario file read keeps to the ranges of the Composer's fields (mission/body_value_rules.h):
// a file holding a body value the Composer's field refuses is refused on reading, naming the key,
// and nothing the program itself makes is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/text_field.h"
#include "files/scenario_file.h"
#include "mission/body_value_rules.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/templates.h"
#include "tests/files/file_test_helpers.h"

namespace {

using tavrin::files::ReadScenarioFile;
using tavrin::files::ReadScenarioText;
using tavrin::files::SaveScenario;
using tavrin::files::WriteScenarioJson;
using tavrin::files::testing::TempFolder;
using tavrin::mission::ScenarioDescription;

// Written out and read back through the reader every road uses.
void ExpectReadsBack(const ScenarioDescription& description, const std::string& what) {
    // The rule check runs on the description itself, before any text is made, so a failure gives
    // the rule's own sentence for the body at fault. The expectation does not stop the test, and
    // the read below still adds the reader's message.
    for (size_t i = 0; i < description.bodies.size(); ++i) {
        std::string sentence;
        EXPECT_TRUE(tavrin::mission::BodyValuesKeepRules(description, static_cast<int32_t>(i), sentence))
            << what << ": " << sentence;
    }
    ScenarioDescription read;
    tavrin::mission::InitScenarioDescription(read);
    char message[320] = {};
    EXPECT_TRUE(ReadScenarioText(WriteScenarioJson(description), ".", read, message, sizeof message))
        << what << ": " << message;
}

// A scenario with the Earth as body 0 and the crew capsule as body 1 on a circular orbit around
// it. The cases below change bodies by these two indices and expect "Body 1" and "Body 2" in the
// messages, which count from 1. The order of the two AddCraft calls therefore matters. Both
// catalog lookups are dereferenced at once, so both ids must be in the catalog.
ScenarioDescription EarthAndCapsule() {
    ScenarioDescription d;
    tavrin::mission::InitScenarioDescription(d);
    char message[256] = {};
    tavrin::mission::AddCraft(d, *tavrin::mission::FindCatalogEntry("earth"), message, sizeof message);
    const int32_t craft =
        tavrin::mission::AddCraft(d, *tavrin::mission::FindCatalogEntry("vq-crew-capsule"), message, sizeof message);
    // The capsule gets its parent before it is placed, since a circular orbit needs a body to go
    // around.
    d.bodies[static_cast<size_t>(craft)].parentIndex = 0;
    tavrin::files::testing::PlaceOnCircularOrbit(d, craft);
    return d;
}

}  // namespace

// The real-world templates the launcher opens in the Composer, every catalog row as it is added
// below the Earth, and the committed scenario files all read.
TEST(ScenarioRanges, BuiltInsAndCommittedFilesRead) {
    int32_t templatesBuilt = 0;
    for (const tavrin::mission::ScenarioTemplateInfo& info : tavrin::mission::ScenarioTemplates()) {
        ScenarioDescription d;
        tavrin::mission::InitScenarioDescription(d);
        // A template that does not build is passed over without a failure, which is why the number
        // built is counted and compared after the loop. Without that count the test would also
        // pass with nothing built. The date is fixed, so the result does not hang on the day the
        // test runs.
        if (!tavrin::mission::BuildRealWorldScenario(info.id, tavrin::engine::ephemeris::MakeCalendarTime(2026, 3, 20, 12, 0, 0), d)) continue;
        templatesBuilt += 1;
        ExpectReadsBack(d, info.id);
    }
    EXPECT_EQ(templatesBuilt, 3);  // "earth-orbit", "earth-orbit-epoch" and "iss-from-tle"

    ScenarioDescription every;
    tavrin::mission::InitScenarioDescription(every);
    char message[256] = {};
    // Every copy below starts from this Earth, so the test stops here if it cannot be added.
    ASSERT_GE(tavrin::mission::AddCraft(every, *tavrin::mission::FindCatalogEntry("earth"), message, sizeof message), 0);
    for (const tavrin::mission::CatalogEntry& entry : tavrin::mission::BodyCatalog()) {
        ScenarioDescription one;
        // Each row is added to its own copy of the Earth alone. Rows do not pile up in one
        // scenario, and a refusal can only concern the Earth or the row named in the failure.
        tavrin::mission::CopyScenarioDescription(one, every);
        const int32_t index = tavrin::mission::AddCraft(one, entry, message, sizeof message);
        ASSERT_GE(index, 0) << entry.id;
        one.bodies[static_cast<size_t>(index)].parentIndex = 0;
        tavrin::files::testing::PlaceOnCircularOrbit(one, index);
        ExpectReadsBack(one, entry.id);
    }

    // The paths are relative, so the test has to run from the folder that holds tests/.
    for (const char* path : {"tests/files/golden/one_body.scenario.json",
                             "tests/fuzz/corpus/scenario_fuzz/one_body.scenario.json",
                             "tests/fuzz/corpus/json_fuzz/one_body.scenario.json"}) {
        ScenarioDescription read;
        tavrin::mission::InitScenarioDescription(read);
        char why[320] = {};
        EXPECT_TRUE(ReadScenarioFile(path, read, why, sizeof why)) << path << ": " << why;
    }
}

// One row per kind of value: outside the field's range where the body uses it, the read is refused
// naming the body and the key; the same value where the body does not use it is read.
TEST(ScenarioRanges, AValueTheComposerRefusesIsRefusedOnReading) {
    // The change is a plain function pointer, so the lambdas in the table can capture nothing and
    // work only on the description handed to them. The sentence is compared whole, not searched
    // for.
    struct Case {
        const char* name;
        void (*change)(ScenarioDescription&);
        const char* sentence;  // empty: the file reads
    };
    const Case kCases[] = {
        {"Earth's mass of zero", [](ScenarioDescription& d) { d.bodies[0].massKg = 0.0; },
         "The file holds a value no mission can fly. Body 1 (\"Earth\")'s \"massKg\" is 0: Mass must be a number "
         "above 0 and at most 1e32 kg."},
        {"a mass of zero on a body named with a CSI",
         [](ScenarioDescription& d) {
             tavrin::engine::core::CopyTextField(d.bodies[0].name, "Earth\xC2\x9B" "2J");
             d.bodies[0].massKg = 0.0;
         },
         "The file holds a value no mission can fly. Body 1 (\"Earth\\u009b2J\")'s \"massKg\" is 0: Mass must be a "
         "number above 0 and at most 1e32 kg."},
        {"specific impulse of zero", [](ScenarioDescription& d) { d.bodies[1].specificImpulseSeconds = 0.0; },
         "The file holds a value no mission can fly. Body 2 (\"VQ Crew Capsule\")'s \"specificImpulseSeconds\" is 0: "
         "Specific impulse must be a number above 0 and at most 100000 s."},
        {"circular altitude beyond 1e9 km",
         [](ScenarioDescription& d) {
             // The file holds metres and the field kilometres: 2e12 m is 2e9 km, twice the upper
             // limit of 1e9 km. The sentence quotes the value as the file has it and the limit as
             // the field has it.
             d.bodies[1].orbitEntry = tavrin::mission::OrbitEntry_Circular;
             d.bodies[1].altitudeMeters = 2e12;
         },
         "The file holds a value no mission can fly. Body 2 (\"VQ Crew Capsule\")'s \"altitudeMeters\" is 2e+12: "
         "Altitude must be a number from 0 to 1e9 km."},
        {"inclination of 200 degrees on a circular orbit",
         [](ScenarioDescription& d) {
             // The orbit entry is set to circular so that the inclination is a value the body
             // uses. With one it does not use, 200 would be read.
             d.bodies[1].orbitEntry = tavrin::mission::OrbitEntry_Circular;
             d.bodies[1].inclinationDegrees = 200.0;
         },
         "The file holds a value no mission can fly. Body 2 (\"VQ Crew Capsule\")'s \"inclinationDegrees\" is 200: "
         "Inclination must be a number from 0 to 180 degrees."},
        {"latitude of 95 on the surface",
         [](ScenarioDescription& d) {
             // Taking the capsule off its orbit puts the latitude to use, and 95 is then past the
             // limit of 90.
             d.bodies[1].useOrbitPlacement = false;
             d.bodies[1].latitudeDegrees = 95.0;
         },
         "The file holds a value no mission can fly. Body 2 (\"VQ Crew Capsule\")'s \"latitudeDegrees\" is 95: "
         "Latitude must be a number from -90 to 90 degrees."},
        {"latitude of 95 on an orbit, where it is not used",
         [](ScenarioDescription& d) {
             // The same 95 as in the case above, but here the placement stays on the orbit, so the
             // file reads.
             d.bodies[1].orbitEntry = tavrin::mission::OrbitEntry_Circular;
             d.bodies[1].latitudeDegrees = 95.0;
         },
         ""},
        {"the Earth's phase of 400 without a parent, where it is not used",
         [](ScenarioDescription& d) { d.bodies[0].phaseDegrees = 400.0; }, ""},
    };
    for (const Case& c : kCases) {
        ScenarioDescription d = EarthAndCapsule();
        c.change(d);
        ScenarioDescription read;
        tavrin::mission::InitScenarioDescription(read);
        char message[320] = {};
        // WriteScenarioJson writes the bad value without refusing it, unlike SaveScenario in the
        // next test. That is how the value gets as far as the reader.
        const bool ok = ReadScenarioText(WriteScenarioJson(d), ".", read, message, sizeof message);
        // An empty sentence stands for a file that reads, so this one comparison catches both a
        // wrong refusal and a wrong acceptance. The body count then shows that an accepted file
        // was really taken in.
        EXPECT_EQ(ok, c.sentence[0] == '\0') << c.name << ": " << message;
        if (!ok) EXPECT_STREQ(message, c.sentence) << c.name;
        else EXPECT_EQ(read.bodies.size(), 2u) << c.name;
    }
}

// The Composer cannot write a file it could not open again: the save says why and writes nothing.
TEST(ScenarioRanges, SavingAValueOutsideItsFieldWritesNothing) {
    TempFolder folder("scenario-ranges-save");
    ScenarioDescription d = EarthAndCapsule();
    d.bodies[1].dryMassKg = -1.0;
    const std::string path = (folder.path / "refused.json").string();
    char message[320] = {};
    EXPECT_FALSE(SaveScenario(d, path.c_str(), message, sizeof message));
    // The sentence lacks the opening about the file that the reader puts before it, since no file
    // exists yet.
    EXPECT_STREQ(message, "Body 2 (\"VQ Crew Capsule\")'s \"dryMassKg\" is -1: Dry mass must be a number above 0 and at "
                          "most 1e9 kg.");
    EXPECT_FALSE(std::filesystem::exists(path));
    // The same description goes to the same path with only the mass put right. That it now saves
    // shows the refusal came from the value and not from the folder or the path.
    d.bodies[1].dryMassKg = 1000.0;
    EXPECT_TRUE(SaveScenario(d, path.c_str(), message, sizeof message)) << message;
}
