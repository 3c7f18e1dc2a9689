// A craft's orbit from TLE text: one set, several sets of one satellite, several satellites, broken
// text; and the summary's cautions about age, start date, altitude and drag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ephemeris/calendar_time.h"
#include "mission/calendar_text.h"
#include "mission/real_world_missions.h"
#include "screens/composer/composer_tle.h"
#include "tests/platform/scoped_environment.h"
#include "tests/screens/composer_test_support.h"

namespace tavrin::screens::composer {
namespace {

using test::AddRow;
using test::EmptyDraft;

// Three sets of the station from its history (data/tle/zarya), the newest second.
const char* const kThreeStationSets =
    "1 25544U 98067A   98324.28472222 -.00003657  11563-4  00000+0 0    10\n"
    "2 25544  51.5908 168.3788 0125362  86.4185 359.7454 16.05064833    05\n"
    "1 25544U 98067A   98324.45674522 -.00043259  11566-4 -18040-4 0    32\n"
    "2 25544  51.5914 167.4317 0125858  91.3429 269.4598 16.05134416    30\n"
    "1 25544U 98067A   98324.33235038  .11839616  11568-4  57349-2 0    28\n"
    "2 25544  51.6173 168.1099 0123410  88.0187 273.4932 16.04971811    11\n";

// A near-Earth object with a drag term and a GPS satellite, from the SGP4 verification set.
const char* const kDeltaLine1 = "1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985";
const char* const kDeltaLine2 = "2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774";
const char* const kGpsLine1 = "1 28129U 03058A   06175.57071136 -.00000104  00000-0  10000-3 0   459";
const char* const kGpsLine2 = "2 28129  54.7298 324.8098 0048506 266.2640  93.1663  2.00562768 18443";

using Fixture = test::EarthAndCraft;

std::string Lines(const char* name, const char* line1, const char* line2) {
    return std::string(name) + "\n" + line1 + "\n" + line2 + "\n";
}

TEST(ComposerTle, TextWithoutASetIsAnError) {
    Fixture f;
    ApplyTleTextToBody(f.state, f.draft, f.craft, "");
    EXPECT_TRUE(f.state.tleMessageIsError);
    EXPECT_STREQ(f.state.tleMessage,
                 "No TLE was found. A TLE is two lines, the first starting with \"1 \" and the second with \"2 \".");
    EXPECT_EQ(f.Craft().tleLine1[0], '\0');
}

TEST(ComposerTle, SeveralSetsOfOneSatellitePlaceTheNewest) {
    Fixture f;
    ApplyTleTextToBody(f.state, f.draft, f.craft, kThreeStationSets);
    EXPECT_FALSE(f.state.tleMessageIsError);
    EXPECT_STREQ(f.state.tleMessage, "The text holds 3 element sets for this satellite. The newest was used.");
    EXPECT_NE(std::strstr(f.Craft().tleLine1, "98324.45674522"), nullptr);
    EXPECT_EQ(f.Craft().orbitEntry, mission::OrbitEntry_Tle);
    // The mission is dated at the epoch, raised to the next whole second.
    EXPECT_TRUE(f.draft.epochEnabled);
    EXPECT_STREQ(f.draft.epochUtc, "1998-11-20 10:57:43");
    const double r = std::hypot(f.Craft().positionXMeters, f.Craft().positionYMeters, f.Craft().positionZMeters);
    // Between perigee and apogee of the newest set (n = 16.05134416 rev/day, e = 0.0125858), with
    // 20 km for SGP4's short-period terms.
    const double n = 16.05134416 * 2.0 * 3.141592653589793 / 86400.0;
    const double a = std::cbrt(3.986008e14 / (n * n));
    EXPECT_GT(r, a * (1.0 - 0.0125858) - 20000.0);
    EXPECT_LT(r, a * (1.0 + 0.0125858) + 20000.0);
}

TEST(ComposerTle, SeveralSatellitesAreOfferedForChoice) {
    Fixture f;
    const std::string text = Lines("DELTA 1 DEB", kDeltaLine1, kDeltaLine2) + Lines("GPS", kGpsLine1, kGpsLine2);
    ApplyTleTextToBody(f.state, f.draft, f.craft, text);
    EXPECT_EQ(f.state.tleChoices.size(), 2u);
    EXPECT_EQ(f.state.tleChoiceBody, f.craft);
    EXPECT_STREQ(f.state.tleMessage, "");
    EXPECT_FALSE(f.state.tleMessageIsError);
    EXPECT_EQ(f.Craft().tleLine1[0], '\0');  // nothing placed until the engineer chooses
    PlaceBodyFromTle(f.state, f.draft, f.craft, f.state.tleChoices[1], nullptr);
    EXPECT_TRUE(f.state.tleChoices.empty());
    EXPECT_EQ(f.state.tleChoiceBody, -1);
    EXPECT_STREQ(f.Craft().name, "GPS");
}

TEST(ComposerTle, ABrokenSetBesideAGoodOneIsANote) {
    Fixture f;
    std::string broken = kGpsLine2;
    broken[10] = 'X';
    const std::string text = Lines("DELTA 1 DEB", kDeltaLine1, kDeltaLine2) + Lines("GPS", kGpsLine1, broken.c_str());
    ApplyTleTextToBody(f.state, f.draft, f.craft, text);
    EXPECT_FALSE(f.state.tleMessageIsError);
    EXPECT_NE(f.state.tleMessage[0], '\0');
    EXPECT_STREQ(f.Craft().name, "DELTA 1 DEB");
}

TEST(ComposerTle, RefusalsLeaveTheBodyAsItWas) {
    ComposerScreenState state;
    mission::ScenarioDescription draft = EmptyDraft();
    const int32_t craft = AddRow(state, draft, "small-satellite");
    ApplyTleTextToBody(state, draft, craft, Lines("DELTA 1 DEB", kDeltaLine1, kDeltaLine2));
    EXPECT_TRUE(state.tleMessageIsError);
    EXPECT_STREQ(state.tleMessage, "A TLE describes an orbit around Earth. Add Earth to the mission first.");
    EXPECT_EQ(draft.bodies[0].tleLine1[0], '\0');
}

TEST(ComposerTle, FilesThatCannotBeRead) {
    Fixture f;
    test::ImportTleFile(f.state, f.draft, f.craft, "/nonexistent/folder/set.tle");
    EXPECT_STREQ(f.state.tleMessage, "That file could not be opened.");
    EXPECT_TRUE(f.state.tleMessageIsError);
    const platform::testing::ScratchFolder folder("tavrin_composer_tle");
    const std::string path = (folder.Path() / "composer_tle_station.tle").string();
    std::ofstream(path) << kThreeStationSets;
    test::ImportTleFile(f.state, f.draft, f.craft, path);
    EXPECT_FALSE(f.state.tleMessageIsError);
    EXPECT_NE(f.Craft().tleLine1[0], '\0');
}

// A TLE file lands on the craft it was chosen for, whichever bodies were removed while it was read:
// one before it moves it up a place, and the craft itself removed leaves nothing placed anywhere (the
// craft after it, now in its place, keeps its own orbit).
TEST(ComposerTle, AFileReadWhileBodiesAreRemovedLandsOnItsOwnCraftOrNone) {
    const platform::testing::ScratchFolder folder("tavrin_composer_tle");
    const std::string path = (folder.Path() / "composer_tle_removed.tle").string();
    std::ofstream(path) << kThreeStationSets;
    // The draft: Earth, then satellites A, B and C at 1, 2 and 3; the file is chosen for B.
    struct Case {
        const char* name;
        int32_t removed;
        int32_t placed;  // where the body placed from the file is afterwards; -1 none
    };
    const Case kCases[] = {
        {"a craft before it removed", 1, 1},
        {"the chosen craft removed", 2, -1},
        {"a craft after it removed", 3, 2},
    };
    for (const Case& c : kCases) {
        Fixture f;
        AddRow(f.state, f.draft, "small-satellite");
        AddRow(f.state, f.draft, "small-satellite");
        ASSERT_EQ(f.draft.bodies.size(), 4u);
        StartTleFileImport(f.state, 2, path);
        RemoveComposerBody(f.state, f.draft, c.removed);
        FinishTleFileImport(f.state, f.draft);
        int32_t placed = -1, count = 0;
        for (size_t i = 0; i < f.draft.bodies.size(); ++i) {
            if (f.draft.bodies[i].tleLine1[0] == '\0') continue;
            placed = static_cast<int32_t>(i);
            count += 1;
        }
        EXPECT_EQ(placed, c.placed) << c.name;
        EXPECT_LE(count, 1) << c.name;
        EXPECT_FALSE(f.state.tleMessageIsError) << c.name << ": " << f.state.tleMessage;
        if (c.placed < 0) {
            EXPECT_STREQ(f.state.tleMessage, "The TLE file \"composer_tle_removed.tle\" was read after its spacecraft "
                                             "was removed, so nothing was placed from it.")
                << c.name;
        }
    }
}

std::vector<TleSummaryLine> SummaryAt(Fixture& f, double daysAfterEpoch, const char* start) {
    engine::tle::TleRecord record{};
    char message[256];
    EXPECT_TRUE(engine::tle::ParseTle(f.Craft().tleLine1, f.Craft().tleLine2, record, message, sizeof message));
    f.draft.epochEnabled = start != nullptr;
    if (start) std::snprintf(f.draft.epochUtc, sizeof f.draft.epochUtc, "%s", start);
    const engine::ephemeris::CalendarTime now = engine::ephemeris::JulianDateToCalendar(record.epochJd + daysAfterEpoch);
    return TleSummaryLines(f.draft, f.Craft(), now);
}

bool HasLine(const std::vector<TleSummaryLine>& lines, const char* part, TleLineTone tone) {
    for (const TleSummaryLine& line : lines)
        if (line.text.find(part) != std::string::npos) return line.tone == tone;
    return false;
}

bool HasText(const std::vector<TleSummaryLine>& lines, const char* part) {
    for (const TleSummaryLine& line : lines)
        if (line.text.find(part) != std::string::npos) return true;
    return false;
}

TEST(ComposerTle, SummaryCautions) {
    Fixture f;
    ApplyTleTextToBody(f.state, f.draft, f.craft, Lines("DELTA 1 DEB", kDeltaLine1, kDeltaLine2));
    ASSERT_NE(f.Craft().tleLine1[0], '\0');
    // Epoch 2006 day 176.82412014 = 25 June 2006 19:46:43.98 UTC.
    std::vector<TleSummaryLine> lines = SummaryAt(f, 10.0, nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "DELTA 1 DEB  ·  NORAD 6251");
    EXPECT_TRUE(HasLine(lines, "TLE epoch 2006-06-25 19:46:43 UTC", TleLineTone_Muted));
    EXPECT_TRUE(HasLine(lines, "This TLE is 10 days old.", TleLineTone_Warning));
    EXPECT_TRUE(HasLine(lines, "Drag is taken from the TLE's own drag term", TleLineTone_Quiet));
    EXPECT_FALSE(HasText(lines, "above low Earth orbit"));
    EXPECT_FALSE(HasText(lines, "The mission starts"));

    lines = SummaryAt(f, 1.0, "2006-06-25 20:16:44");  // 30 minutes after the epoch
    EXPECT_FALSE(HasText(lines, "The mission starts"));
    EXPECT_TRUE(HasLine(lines, "A TLE is an estimate", TleLineTone_Quiet));
    lines = SummaryAt(f, 1.0, "2006-06-23 19:46:44");
    EXPECT_TRUE(HasLine(lines, "The mission starts 2.0 days before this TLE's epoch.", TleLineTone_Muted));
    lines = SummaryAt(f, 1.0, "2006-07-03 19:46:44");
    EXPECT_TRUE(HasLine(lines, "The mission starts 8.0 days after this TLE's epoch.", TleLineTone_Warning));

    // The perigee and apogee of the object: a = (mu / n^2)^(1/3) with n = 15.56387291 rev/day.
    const double n = 15.56387291 * 2.0 * 3.141592653589793 / 86400.0;
    const double a = std::cbrt(3.986008e14 / (n * n));
    char expected[128];
    std::snprintf(expected, sizeof expected, "Perigee %.0f km", ((1.0 - 0.0030035) * a - 6378135.0) / 1000.0);
    EXPECT_TRUE(HasText(lines, expected)) << expected;
}

TEST(ComposerTle, SummaryOfADeepSpaceOrbit) {
    Fixture f;
    ApplyTleTextToBody(f.state, f.draft, f.craft, Lines("GPS", kGpsLine1, kGpsLine2));
    ASSERT_NE(f.Craft().tleLine1[0], '\0') << f.state.tleMessage;
    const std::vector<TleSummaryLine> lines = SummaryAt(f, 0.5, nullptr);
    EXPECT_TRUE(HasLine(lines, "This orbit is above low Earth orbit.", TleLineTone_Warning));
    EXPECT_TRUE(HasText(lines, "Period 718.0 min"));  // 1440 / 2.00562768
    // A stored TLE that no longer reads shows no summary.
    mission::ScenarioBody broken = f.Craft();
    broken.tleLine2[5] = 'Q';
    EXPECT_TRUE(TleSummaryLines(f.draft, broken, mission::CurrentUtcDate()).empty());
}

}  // namespace
}  // namespace tavrin::screens::composer
