#include "workspace/windows/plots_logic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "workspace/core/layout_settings.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/windows/timeline_window.h"

namespace tavrin::workspace {
namespace {

TEST(PlotsPopouts, ToggleOpensClosesAndRefusesASeventeenth) {
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    const char* m = "Earth Orbit";
    EXPECT_FALSE(TogglePopoutSlot(ui, 0, 0, m)) << "no plot body";
    EXPECT_TRUE(TogglePopoutSlot(ui, 4, 7, m));
    EXPECT_EQ(FindPopoutSlot(ui, 4, 7, m), 0);
    EXPECT_STREQ(ui.popouts[0].missionName, m) << "named after its mission as it opens";
    EXPECT_EQ(FindPopoutSlot(ui, 4, 8, m), -1) << "the same channel of another body is another pop-out";
    EXPECT_TRUE(TogglePopoutSlot(ui, 4, 7, m));
    EXPECT_EQ(FindPopoutSlot(ui, 4, 7, m), -1);
    EXPECT_EQ(ui.popouts[0].channel, -1);
    EXPECT_EQ(ui.popouts[0].bodyId, 0u);

    for (int32_t i = 0; i < kPopoutSlotCount; ++i) ASSERT_TRUE(TogglePopoutSlot(ui, i % 13, 100 + i, m));
    EXPECT_FALSE(TogglePopoutSlot(ui, 2, 555, m)) << "all 16 slots used";
    EXPECT_EQ(FindPopoutSlot(ui, 2, 555, m), -1);
    // Freeing one slot in the middle lets the next pop-out take it.
    ASSERT_TRUE(TogglePopoutSlot(ui, 5, 105, m));
    ASSERT_TRUE(TogglePopoutSlot(ui, 2, 555, m));
    EXPECT_EQ(FindPopoutSlot(ui, 2, 555, m), 5);
}

TEST(PlotsPopouts, AnotherMissionsSlotIsNeitherFoundNorClosedAndGivesWayOnlyWhenNoneIsFree) {
    WorkspaceUiState ui = MakeDefaultWorkspaceUiState();
    const char* moon = "Earth-Moon Mission";
    const char* orbit = "Earth Orbit";
    ASSERT_TRUE(TogglePopoutSlot(ui, 0, 3, moon));
    EXPECT_EQ(FindPopoutSlot(ui, 0, 3, orbit), -1) << "body 3 of another mission is not this one's";
    // Opening the same channel of the same id in the other mission opens a second slot, and closing
    // it there leaves the first mission's.
    ASSERT_TRUE(TogglePopoutSlot(ui, 0, 3, orbit));
    EXPECT_EQ(FindPopoutSlot(ui, 0, 3, orbit), 1);
    ASSERT_TRUE(TogglePopoutSlot(ui, 0, 3, orbit));
    EXPECT_EQ(FindPopoutSlot(ui, 0, 3, moon), 0);
    EXPECT_STREQ(ui.popouts[0].missionName, moon);

    // Fifteen more of the first mission fill the slots; the other mission's next chart takes the
    // first slot kept for another mission, never one of its own.
    for (int32_t i = 1; i < kPopoutSlotCount; ++i) ASSERT_TRUE(TogglePopoutSlot(ui, 1, 100 + i, moon));
    ASSERT_TRUE(TogglePopoutSlot(ui, 2, 9, orbit));
    EXPECT_EQ(FindPopoutSlot(ui, 2, 9, orbit), 0);
    EXPECT_EQ(FindPopoutSlot(ui, 0, 3, moon), -1) << "the chart kept for later gave way to the one asked for";
    for (int32_t i = 1; i < kPopoutSlotCount; ++i) EXPECT_STREQ(ui.popouts[i].missionName, moon);
    // All sixteen are the second mission's now but one: its own are never taken for another.
    ASSERT_TRUE(TogglePopoutSlot(ui, 2, 9, moon));
    EXPECT_EQ(FindPopoutSlot(ui, 2, 9, moon), 0);
    EXPECT_FALSE(TogglePopoutSlot(ui, 3, 9, moon)) << "all 16 slots this mission's";
}

// A kept pop-out at its draw in the mission on screen: it takes the names it lacks and is saved with
// them; one whose body has another name in this mission is freed, not drawn on that body.
TEST(PlotsPopouts, AKeptSlotTakesTheNamesItLacksAndGivesWayToAnotherBodyOfItsId) {
    struct Case {
        const char* name;
        const char* bodyName;     // the slot's, before its draw
        const char* missionName;  // the slot's, before its draw
        const char* rowName;      // the body of its id in the mission on screen; null: no rows yet
        bool drawn;
        const char* line;         // the slot's line in the saved layout; null: none
    };
    const Case kCases[] = {
        {"an older line, no names yet", "", "", "Craft", true, "Popout=Mass:5:Craft:Earth Orbit\n"},
        {"a body's name, no mission's", "Craft", "", "Craft", true, "Popout=Mass:5:Craft:Earth Orbit\n"},
        {"both names, the same body", "Craft", "Earth Orbit", "Craft", true, "Popout=Mass:5:Craft:Earth Orbit\n"},
        {"another body of that id", "Moon", "Earth Orbit", "Craft", false, nullptr},
        {"no rows yet", "Moon", "Earth Orbit", nullptr, true, "Popout=Mass:5:Moon:Earth Orbit\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto ui = std::make_unique<WorkspaceUiState>(MakeDefaultWorkspaceUiState());
        PopoutSlot& slot = ui->popouts[0];
        slot = {7, 5, {}, {}, {}};
        std::snprintf(slot.bodyName, sizeof slot.bodyName, "%s", c.bodyName);
        std::snprintf(slot.missionName, sizeof slot.missionName, "%s", c.missionName);
        WorkspaceSnapshot snapshot{};
        std::snprintf(snapshot.missionName, sizeof snapshot.missionName, "%s", "Earth Orbit");
        WorkspaceObjectRow row{};
        row.id = 5;
        if (c.rowName) std::snprintf(row.name, sizeof row.name, "%s", c.rowName);
        EXPECT_EQ(KeepPopoutForMission(*ui, slot, c.rowName ? &row : nullptr, snapshot), c.drawn);
        EXPECT_EQ(slot.channel, c.drawn ? 7 : -1);
        ImGuiTextBuffer saved;
        AppendLayoutSection(*ui, saved);
        const std::string text(saved.c_str());
        if (c.line) EXPECT_NE(text.find(c.line), std::string::npos) << text;
        else EXPECT_EQ(text.find("Popout="), std::string::npos) << text;
    }
}

// Two Composer missions of one name, each with its file: each keeps its own pop-out through the
// other's visit, a save and a read of the layout; a line of an earlier version (no file) still opens
// in the mission of its name, and is that mission's from its first draw.
TEST(PlotsPopouts, MissionsOfOneNameKeepTheirOwnByTheirFile) {
    const char* name = "Tavrin Mission Workspace";
    struct Visit { const char* file; const char* body; };  // body 3's name in that mission
    const Visit p{"/m/p.json", "Craft"}, q{"/m/q.json", "Probe"};
    // A visit: the frame draws the slots of the mission on screen, as the pop-out windows do.
    const auto draw = [&](WorkspaceUiState& ui, const Visit& visit) {
        WorkspaceSnapshot snapshot{};
        std::snprintf(snapshot.missionName, sizeof snapshot.missionName, "%s", name);
        std::snprintf(snapshot.missionFile, sizeof snapshot.missionFile, "%s", visit.file);
        WorkspaceObjectRow row{};
        row.id = 3;
        std::snprintf(row.name, sizeof row.name, "%s", visit.body);
        int32_t drawn = 0;
        for (PopoutSlot& slot : ui.popouts)
            if (PopoutSlotOfMission(slot, PopoutMissionOf(snapshot)) && KeepPopoutForMission(ui, slot, &row, snapshot))
                drawn += 1;
        return drawn;
    };
    auto ui = std::make_unique<WorkspaceUiState>(MakeDefaultWorkspaceUiState());
    ASSERT_TRUE(TogglePopoutSlot(*ui, 0, 3, PopoutMission(name, p.file)));
    EXPECT_EQ(draw(*ui, p), 1);
    EXPECT_EQ(draw(*ui, q), 0) << "mission P's chart is not drawn in mission Q";
    EXPECT_EQ(FindPopoutSlot(*ui, 0, 3, PopoutMission(name, q.file)), -1);
    ASSERT_TRUE(TogglePopoutSlot(*ui, 0, 3, PopoutMission(name, q.file)));
    EXPECT_EQ(draw(*ui, q), 1);
    EXPECT_EQ(draw(*ui, p), 1) << "mission P's chart kept through mission Q's visit";

    // Saved and read back by the next start, with a line of an earlier version.
    ImGuiTextBuffer saved;
    AppendLayoutSection(*ui, saved);
    std::string text(saved.c_str());
    EXPECT_NE(text.find("Popout=Altitude:3:Craft:Tavrin Mission Workspace:/m/p.json\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Popout=Altitude:3:Probe:Tavrin Mission Workspace:/m/q.json\n"), std::string::npos) << text;
    text += "Popout=Speed:3:Craft:Tavrin Mission Workspace\n";
    auto next = std::make_unique<WorkspaceUiState>(MakeDefaultWorkspaceUiState());
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text[at] != '[') ApplyLayoutLine(*next, text.substr(at, end - at).c_str());
    }
    EXPECT_EQ(draw(*next, p), 2) << "mission P: its own and the earlier version's line";
    EXPECT_STREQ(next->popouts[2].missionFile, p.file) << "the earlier line is mission P's from its first draw";
    EXPECT_EQ(draw(*next, q), 1) << "mission Q: its own only";
    EXPECT_EQ(draw(*next, p), 2);
}

TEST(PlotsChannels, RowFlagsDecideWhatApplies) {
    auto snapshot = std::make_unique<WorkspaceSnapshot>();
    WorkspaceObjectRow& craft = snapshot->objects[0];
    craft.body = true;
    craft.referenceId = 3;
    craft.propulsion = false;
    craft.dragCapable = true;
    WorkspaceObjectRow& mission = snapshot->objects[1];
    mission.id = kMissionObjectId;
    struct Case { const char* name; const WorkspaceObjectRow* row; int32_t channel; bool applies; };
    const Case kCases[] = {
        {"altitude of an orbiting body", &craft, 0, true},
        {"drag of a drag-capable body", &craft, 3, true},
        {"thrust of a body without an engine", &craft, 4, false},
        {"propellant of a body without an engine", &craft, 6, false},
        {"a workspace object has no telemetry", &mission, 1, false},
        {"no row", nullptr, 1, false},
    };
    for (const Case& c : kCases) EXPECT_EQ(RowChannelApplies(c.row, c.channel), c.applies) << c.name;
}

TEST(PlotsChannels, StatsOverTheRangeOnly) {
    // Two hours of altitude at 1 s, falling from 7,200 km by a kilometre a second, with a spike at
    // 100 s: the last ten minutes run from 600 km down to 0.
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 1, "Craft");
    for (int32_t i = 0; i <= 7200; ++i) {
        TelemetrySample sample{};
        sample.time = i;
        sample.altitude = (7200.0 - i) * 1000.0 + (i == 100 ? 5e6 : 0.0);
        AppendRecordingSample(*ring, sample);
    }
    const int32_t first = FirstSampleInRange(*ring, 600.0);
    EXPECT_EQ(first, 6600);
    const ChannelStats range = ComputeChannelStats(*ring, 0, first);
    EXPECT_EQ(range.count, 601);
    EXPECT_DOUBLE_EQ(range.newest, 0.0);
    EXPECT_DOUBLE_EQ(range.newestTime, 7200.0);
    EXPECT_DOUBLE_EQ(range.low, 0.0);
    EXPECT_DOUBLE_EQ(range.high, 600.0) << "km, and the spike at 100 s lies outside the range";
    const ChannelStats whole = ComputeChannelStats(*ring, 0, 0);
    EXPECT_DOUBLE_EQ(whole.high, 12100.0);
    EXPECT_EQ(ComputeChannelStats(*ring, 0, 9000).count, 0) << "first past the end";
}

// An altitude of about 400 km with a spike to 900 km, and a value that is no number at the first
// place of the kept blocks around it (of 50 and of 2,500 samples): the figures still show the spike
// and the lowest value, as a walk over the samples finds them.
TEST(PlotsChannels, AValueThatIsNoNumberHidesNoLowOrHigh) {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 1, "Craft");
    for (int32_t i = 0; i < 6000; ++i) {
        TelemetrySample sample{};
        sample.time = i;
        sample.altitude = 4.0e5 + (i % 7) * 10.0;
        if (i == 2510) sample.altitude = 9.0e5;
        if (i == 3333) sample.altitude = 3.5e5;
        if (i % 50 == 0) sample.altitude = std::nan("");
        AppendRecordingSample(*ring, sample);
    }
    const ChannelStats stats = ComputeChannelStats(*ring, 0, 0);
    ASSERT_TRUE(stats.hasRange);
    EXPECT_DOUBLE_EQ(stats.high, 900.0) << "km";
    EXPECT_DOUBLE_EQ(stats.low, 350.0) << "km";
    EXPECT_DOUBLE_EQ(ComputeChannelStats(*ring, 0, FirstSampleInRange(*ring, 3600.0)).high, 900.0);
}

TEST(PlotsChannels, EachRunIsItsOwnLineAndTheFiguresAreOfTheRunOnScreen) {
    // Run 1 climbs from 600 km to 990 km over 7,511 s; the re-run is 60 s in, from 600 km to 620 km.
    // A ring that wrapped is read the same way, oldest first.
    for (const bool wrapped : {false, true}) {
        RecordingBufferPtr buffer = AllocateRecordingBuffer();
        RecordingRing* ring = ClaimRecordingRing(*buffer, 1, "Craft");
        auto append = [&](double time, double altitudeKm) {
            TelemetrySample sample{};
            sample.time = time;
            sample.altitude = altitudeKm * 1000.0;
            AppendRecordingSample(*ring, sample);
        };
        if (wrapped) {
            for (int32_t i = 0; i < kRecordingRingSamples - 7000; ++i) append(-1e6 + i, 5000.0);   // pushed out
        }
        for (int32_t i = 0; i <= 7511; ++i) append(i, 600.0 + 390.0 * i / 7511.0);
        for (int32_t i = 0; i <= 60; ++i) append(i, 600.0 + i / 3.0);
        ASSERT_EQ(ring->wrapped, wrapped);
        const int32_t count = files::RecordingSampleCount(*ring);
        const int32_t newest = files::RecordingNewestRunStart(*ring);
        EXPECT_EQ(newest, count - 61) << wrapped;
        // Walking the runs from the oldest sample: each ends where the clock goes back.
        std::vector<int32_t> ends;
        for (int32_t begin = 0; begin < count; begin = files::RecordingRunEnd(*ring, begin)) {
            ends.push_back(files::RecordingRunEnd(*ring, begin));
        }
        ASSERT_EQ(ends.size(), 2u) << wrapped;
        EXPECT_EQ(ends[0], newest) << wrapped;
        EXPECT_EQ(ends[1], count) << wrapped;
        // The figures and the time range are of the re-run alone: LOW 600 km, HIGH 620 km, not 990 km.
        struct Case { double range; int32_t first; double low, high; int32_t samples; };
        const Case kCases[] = {{0.0, 0, 600.0, 620.0, 61}, {30.0, count - 31, 610.0, 620.0, 31},
                               {600.0, newest, 600.0, 620.0, 61}};
        for (const Case& c : kCases) {
            const int32_t first = FirstSampleInRange(*ring, c.range);
            if (c.range > 0.0) {
                EXPECT_EQ(first, c.first) << c.range;
            }
            const ChannelStats stats = ComputeChannelStats(*ring, 0, first);
            EXPECT_EQ(stats.count, c.samples) << c.range;
            EXPECT_NEAR(stats.low, c.low, 1e-9) << c.range;
            EXPECT_NEAR(stats.high, c.high, 1e-9) << c.range;
            EXPECT_DOUBLE_EQ(stats.newestTime, 60.0) << c.range;
        }
    }
}

// A craft climbs on a suborbital arc (no orbit: the sampler leaves the orbit fields empty), reaches
// orbit, loses it for a sample and regains it. The orbit channels are drawn only where there is an
// orbit, as the CSV fills those cells only there; their figures never count a missing value as 0.
TEST(PlotsChannels, OrbitChannelsLeaveGapsWhereThereIsNoOrbit) {
    struct Case {
        const char* name;
        std::vector<int> orbit;                          // 1: the sample has an orbit
        int32_t channel;
        std::vector<std::pair<int32_t, int32_t>> lines;  // the stretches drawn
        bool hasNewest, hasRange;
        double low, high;                                // km
    };
    const Case kCases[] = {
        {"perigee: a line in orbit only, broken where the orbit is lost", {0, 0, 0, 0, 1, 1, 1, 0, 1, 1}, 8,
         {{4, 7}, {8, 10}}, true, true, 140.0, 190.0},
        {"altitude has a value throughout", {0, 0, 0, 0, 1, 1, 1, 0, 1, 1}, 0, {{0, 10}}, true, true, 0.0, 90.0},
        {"eccentricity of a flight that ends without orbit", {0, 1, 1, 0}, 12, {{1, 3}}, false, true, 0.01, 0.02},
        {"inclination never known", {0, 0, 0}, 10, {}, false, false, 0.0, 0.0},
    };
    for (const Case& c : kCases) {
        RecordingBufferPtr buffer = AllocateRecordingBuffer();
        RecordingRing* ring = ClaimRecordingRing(*buffer, 1, "Craft");
        for (size_t i = 0; i < c.orbit.size(); ++i) {
            TelemetrySample sample{};
            sample.time = static_cast<double>(i);
            sample.altitude = 10000.0 * static_cast<double>(i);
            sample.hasOrbit = static_cast<uint8_t>(c.orbit[i]);
            if (c.orbit[i]) {  // the sampler fills these only with an orbit
                sample.periapsisAltitude = static_cast<float>(100000.0 + 10000.0 * static_cast<double>(i));
                sample.inclination = 51.6f;
                sample.eccentricity = static_cast<float>(0.01 * static_cast<double>(i));
            }
            AppendRecordingSample(*ring, sample);
        }
        const int32_t count = files::RecordingSampleCount(*ring);
        std::vector<std::pair<int32_t, int32_t>> lines;
        for (ValueStretch s = NextValueStretch(*ring, c.channel, 0, count); s.first < count;
             s = NextValueStretch(*ring, c.channel, s.last, count))
            lines.emplace_back(s.first, s.last);
        EXPECT_EQ(lines, c.lines) << c.name;
        const ChannelStats stats = ComputeChannelStats(*ring, c.channel, 0);
        EXPECT_EQ(stats.count, count) << c.name;
        EXPECT_EQ(stats.hasNewest, c.hasNewest) << c.name;
        EXPECT_EQ(stats.hasRange, c.hasRange) << c.name;
        if (c.hasRange) {
            EXPECT_NEAR(stats.low, c.low, 1e-6) << c.name;
            EXPECT_NEAR(stats.high, c.high, 1e-6) << c.name;
        }
        char newest[32];
        FormatChannelFigure(stats.hasNewest, stats.newest, newest);
        if (!c.hasNewest) {
            EXPECT_STREQ(newest, "\xE2\x80\x94") << c.name;
        }
    }
}

TEST(TimelineMarkers, DurationsAndBurnsComeFromTheSequence) {
    std::vector<engine::core::SequenceStep> sequence(3);
    sequence[0].hasDuration = true;
    sequence[0].duration = 60.0;
    sequence[0].setEngine = true;
    sequence[0].engineOn = true;
    sequence[1].hasDuration = true;
    sequence[1].duration = -5.0;
    sequence[2].setEngine = true;
    sequence[2].engineOn = true;
    TimelineEntry steps[4]{};
    const double starts[4] = {300.0, 400.0, 500.0, 600.0};
    const int32_t indexes[4] = {0, 1, 2, 7};
    for (int32_t i = 0; i < 4; ++i) {
        steps[i].time = starts[i];
        steps[i].sequenceIndex = indexes[i];
        std::snprintf(steps[i].title, sizeof steps[i].title, "Step %d", i + 1);
    }
    std::vector<TimelineMarker> markers;
    BuildTimelineMarkers(steps, 4, &sequence, markers);
    ASSERT_EQ(markers.size(), 4u);
    struct Row { double end; bool burn; bool hasDuration; };
    const Row kRows[] = {
        {360.0, true, true},     // a 60 s burn from 300 s
        {400.0, false, true},    // a negative duration counts as 0
        {500.0, false, false},   // engine on without a duration is no burn
        {600.0, false, false},   // an index past the sequence names no step
    };
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(markers[i].end, kRows[i].end) << i;
        EXPECT_EQ(markers[i].burn, kRows[i].burn) << i;
        EXPECT_EQ(markers[i].hasDuration, kRows[i].hasDuration) << i;
    }
    EXPECT_STREQ(markers[0].title, "Step 1");
    BuildTimelineMarkers(steps, 4, nullptr, markers);
    EXPECT_FALSE(markers[0].burn) << "without the sequence every marker is a point";
}

}  // namespace
}  // namespace tavrin::workspace
