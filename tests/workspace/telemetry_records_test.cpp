/*
 * Checks the fixed-capacity store that telemetry samples are recorded into, and the numbered
 * channels read out of a sample. A heap-allocated buffer holds eight rings. A body claims one by
 * id, samples are appended at its head, and readers address them by logical index, with 0 the
 * oldest. Tests append synthetic samples that differ only in time, so the time read back shows
 * which sample a slot or index holds. Appending goes straight to a ring and needs no started
 * recording; the buffer's recording flag and due time are checked separately.
 */
#include "workspace/telemetry/telemetry_records.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavrin::workspace {
namespace {

// Uses a non-fatal expectation because the fatal ASSERT macros compile only in functions returning
// void.
RecordingBufferPtr MakeBuffer() {
    RecordingBufferPtr buffer = AllocateRecordingBuffer();
    EXPECT_NE(buffer, nullptr);
    return buffer;
}

TelemetrySample SampleAt(double time) {
    TelemetrySample sample{};
    sample.time = time;
    return sample;
}

TEST(TelemetryChannels, ValuesAreScaledSampleFields) {
    TelemetrySample sample{};
    sample.altitude = 408000.0;
    sample.speed = 7660.0;
    sample.dragAcceleration = 2e-6;
    sample.dragForce = 0.8;
    sample.thrust = 400.0;
    sample.throttle = 0.5;
    sample.propellantFraction = 0.25;
    sample.mass = 1200.0;
    sample.periapsisAltitude = 400000.0f;
    sample.apoapsisAltitude = 420000.0f;
    // 51.6f and 0.001f have no exact binary form, so the table expects the float widened to
    // double. The double literal 51.6 would differ by far more than EXPECT_DOUBLE_EQ allows. 12.5
    // is exact in both types and needs no cast.
    sample.inclination = 51.6f;
    sample.raan = 12.5f;
    sample.eccentricity = 0.001f;
    struct Case { const char* name; int32_t channel; double expected; };
    const Case kCases[] = {
        {"altitude in km", 0, 408.0},
        {"speed", 1, 7660.0},
        {"drag acceleration", 2, 2e-6},
        {"drag force", 3, 0.8},
        {"thrust", 4, 400.0},
        {"throttle in percent", 5, 50.0},
        {"propellant in percent", 6, 25.0},
        {"mass", 7, 1200.0},
        {"perigee in km", 8, 400.0},
        {"apogee in km", 9, 420.0},
        {"inclination widened from float", 10, static_cast<double>(51.6f)},
        {"raan", 11, 12.5},
        {"eccentricity", 12, static_cast<double>(0.001f)},
        {"channel past the table", 13, 0.0},
        {"negative channel", -1, 0.0},
    };
    for (const Case& c : kCases) EXPECT_DOUBLE_EQ(ChannelValue(sample, c.channel), c.expected) << c.name;
}

TEST(TelemetryChannels, AppliesToFollowsTheObjectFlags) {
    // The four flags stand in the order ChannelApplies takes them. Each refusing row for a known
    // channel turns off just the flag that channel depends on and leaves others on, so a check of
    // the wrong flag shows up.
    struct Case { const char* name; int32_t channel; bool telemetry, parent, drag, engine; bool applies; };
    const Case kCases[] = {
        {"speed for any body with telemetry", 1, true, false, false, false, true},
        {"nothing without telemetry", 1, false, true, true, true, false},
        {"altitude needs a parent", 0, true, false, true, true, false},
        {"altitude with a parent", 0, true, true, false, false, true},
        {"drag force needs drag", 3, true, true, false, true, false},
        {"thrust needs an engine", 4, true, true, true, false, false},
        {"propellant with an engine", 6, true, false, false, true, true},
        {"eccentricity is an orbit channel", 12, true, false, false, true, false},
        {"unknown channel", 13, true, true, true, true, false},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ChannelApplies(c.channel, c.telemetry, c.parent, c.drag, c.engine), c.applies) << c.name;
    // Clamping pulls a channel to the nearest end of 0..12, whereas ChannelValue and
    // ChannelApplies reject an outside number with 0 and false.
    EXPECT_EQ(ClampChannel(-4), 0);
    EXPECT_EQ(ClampChannel(99), 12);
    EXPECT_EQ(ClampChannel(7), 7);
}

TEST(RecordingRingTest, WrapsAfterOneHundredThousandSamples) {
    auto buffer = MakeBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 42, "Craft");
    ASSERT_NE(ring, nullptr);
    for (int32_t i = 0; i < kRecordingRingSamples; ++i) AppendRecordingSample(*ring, SampleAt(i));
    EXPECT_EQ(ring->count, kRecordingRingSamples);
    EXPECT_EQ(ring->head, 0);
    // Full is not yet wrapped: the head is back at slot 0, but nothing has been overwritten, so
    // slot 0 is still the oldest.
    EXPECT_FALSE(ring->wrapped);
    EXPECT_EQ(RecordingOldestSlot(*ring), 0);
    EXPECT_EQ(RecordingSampleAt(*ring, kRecordingRingSamples - 1).time, 99999.0);

    // One more sample overwrites time 0 in slot 0. The oldest is now time 1 in slot 1, and logical
    // index 99,999 maps round to slot 0. The span is 100,000 - 1 = 99,999 s.
    AppendRecordingSample(*ring, SampleAt(100000.0));
    EXPECT_EQ(ring->count, kRecordingRingSamples);
    EXPECT_EQ(ring->head, 1);
    EXPECT_TRUE(ring->wrapped);
    EXPECT_EQ(RecordingOldestSlot(*ring), 1);
    EXPECT_EQ(RecordingSampleAt(*ring, 0).time, 1.0);
    EXPECT_EQ(RecordingSampleAt(*ring, kRecordingRingSamples - 1).time, 100000.0);
    EXPECT_DOUBLE_EQ(RecordingSpanSeconds(ring), 99999.0);
}

// A re-run starts the clock again: the span is of the newest run only, never across runs.
TEST(RecordingRingTest, SpanIsOfTheNewestRun) {
    auto buffer = MakeBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 42, "Craft");
    ASSERT_NE(ring, nullptr);
    for (int32_t t = 500; t <= 1000; ++t) AppendRecordingSample(*ring, SampleAt(t));  // recorded late in run 1
    EXPECT_DOUBLE_EQ(RecordingSpanSeconds(ring), 500.0);
    // SampleAt leaves every other field at zero, so only the clock falling from 1000 back to 0
    // marks where the new run begins.
    for (int32_t t = 0; t <= 100; ++t) AppendRecordingSample(*ring, SampleAt(t));     // run 2 from T+0
    EXPECT_DOUBLE_EQ(RecordingSpanSeconds(ring), 100.0);                               // not 100 - 500
    AppendRecordingSample(*ring, SampleAt(0.0));                                        // run 3, one sample
    EXPECT_DOUBLE_EQ(RecordingSpanSeconds(ring), 0.0);
}

TEST(RecordingRingTest, ClaimsInOrderAndRefusesANinthBody) {
    auto buffer = MakeBuffer();
    EXPECT_EQ(buffer->sampleInterval, 1.0);
    EXPECT_FALSE(buffer->recording);
    // Ids are 10 to 80 in claim order, so body 30 must sit in rings[2].
    for (uint64_t id = 1; id <= 8; ++id) ASSERT_NE(ClaimRecordingRing(*buffer, id * 10, "body"), nullptr);
    EXPECT_EQ(buffer->ringCount, 8);
    // A full buffer refuses the claim and does not evict a body already being recorded.
    EXPECT_EQ(ClaimRecordingRing(*buffer, 90, "ninth"), nullptr);
    EXPECT_EQ(FindRecordingRing(*buffer, 30), &buffer->rings[2]);
    EXPECT_EQ(FindRecordingRing(*buffer, 90), nullptr);
    EXPECT_EQ(FindRecordingRing(*buffer, 0), nullptr);
    for (int32_t i = 0; i < buffer->ringCount; ++i) EXPECT_EQ(buffer->rings[i].count, 0) << i;
}

TEST(RecordingRingTest, NameIsCutOnAWholeCharacter) {
    auto buffer = MakeBuffer();
    // 62 ASCII bytes then a two-byte character: 64 bytes, one too many for the 63 kept.
    std::string name(62, 'a');
    // Keeping 63 bytes would leave the lead byte 0xC3 without its continuation, which is invalid
    // UTF-8, so the cut falls back to 62.
    name += "\xC3\xA9";
    RecordingRing* ring = ClaimRecordingRing(*buffer, 5, name.c_str());
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(std::string(ring->bodyName), std::string(62, 'a'));
}

TEST(RecordingActions, ClearEmptiesOneRingAndKeepsItClaimed) {
    auto buffer = MakeBuffer();
    RecordingRing* a = ClaimRecordingRing(*buffer, 1, "A");
    RecordingRing* b = ClaimRecordingRing(*buffer, 2, "B");
    for (int32_t i = 0; i < 5; ++i) {
        AppendRecordingSample(*a, SampleAt(i));
        AppendRecordingSample(*b, SampleAt(i));
    }
    EXPECT_TRUE(ClearRecordingOfBody(*buffer, 1));
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(a->head, 0);
    EXPECT_TRUE(a->inUse);
    EXPECT_EQ(a->bodyId, 1u);
    EXPECT_EQ(b->count, 5);
    EXPECT_FALSE(ClearRecordingOfBody(*buffer, 3));
    // The head went back to 0, so the next append lands in slot 0, and the pointer from the
    // earlier claim still serves.
    AppendRecordingSample(*a, SampleAt(9.0));
    EXPECT_EQ(a->samples[0].time, 9.0);

    // The first sample is due at the very time passed in. Neither starting nor stopping discards
    // samples, as b's count of 5 shows afterwards.
    StartRecording(*buffer, 125.5);
    EXPECT_TRUE(buffer->recording);
    EXPECT_EQ(buffer->nextSampleTime, 125.5);
    StopRecording(*buffer);
    EXPECT_FALSE(buffer->recording);
    EXPECT_EQ(b->count, 5);
}

TEST(FirstSampleInRangeTest, Cases) {
    auto buffer = MakeBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 7, "R");
    // An empty ring also gives 0, which is then no readable sample, so a caller has to look at the
    // count first.
    EXPECT_EQ(FirstSampleInRange(*ring, 600.0), 0) << "empty ring";
    // Times 0 to 1000 make each index equal its time. A 600 s range starts at 1000 - 600 = 400,
    // inclusive; 0.25 s starts at 999.75, so the first sample at or after it is 1000.
    for (int32_t i = 0; i <= 1000; ++i) AppendRecordingSample(*ring, SampleAt(i));
    struct Case { const char* name; double range; int32_t expected; };
    const Case kCases[] = {
        {"last 600 s start at 400 s", 600.0, 400},
        {"whole recording for 0", 0.0, 0},
        {"whole recording for a negative range", -5.0, 0},
        {"range longer than the recording", 5000.0, 0},
        {"tiny range keeps the newest sample", 0.25, 1000},
    };
    for (const Case& c : kCases) EXPECT_EQ(FirstSampleInRange(*ring, c.range), c.expected) << c.name;
}

TEST(FirstSampleInRangeTest, FollowsTheOldestSlotOfAWrappedRing) {
    auto buffer = MakeBuffer();
    RecordingRing* ring = ClaimRecordingRing(*buffer, 7, "R");
    for (int32_t i = 0; i < kRecordingRingSamples + 250; ++i) AppendRecordingSample(*ring, SampleAt(i));
    // Times run 250 .. 100,249 in order; the last 600 s begin at 99,649, logical index 99,399.
    const int32_t first = FirstSampleInRange(*ring, 600.0);
    // The result counts from the oldest slot, 250, so it must be read through RecordingSampleAt.
    // Used directly as a slot, 99,399 would give the sample of time 99,399, 250 s too early.
    EXPECT_EQ(first, 99399);
    EXPECT_EQ(RecordingSampleAt(*ring, first).time, 99649.0);
}

}  // namespace
}  // namespace tavrin::workspace
