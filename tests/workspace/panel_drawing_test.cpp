// The altitude sparkline of a recording ring: how many points it takes and where they land.
#include <gtest/gtest.h>

#include <memory>

#include "workspace/windows/panel_drawing.h"

using namespace tavrin::workspace;
using tavrin::files::RecordingRing;

namespace {

// A ring of `count` samples, one a second from t = 100, altitude 1000 + 10 t; wrapped rings hold
// the newest samples with the oldest at `head`.
std::unique_ptr<RecordingRing> MakeRing(int32_t count, bool wrapped, int32_t head) {
    auto ring = std::make_unique<RecordingRing>();
    ring->inUse = true;
    ring->count = count;
    ring->wrapped = wrapped;
    ring->head = head;
    for (int32_t k = 0; k < count; ++k) {
        tavrin::files::TelemetrySample& sample = ring->samples[tavrin::files::RecordingSampleIndex(*ring, k)];
        sample.time = 100.0 + k;
        sample.altitude = 1000.0 + 10.0 * k;
    }
    tavrin::files::RecountRecordingRing(*ring);
    return ring;
}

}  // namespace

TEST(RingSparkline, PointCounts) {
    struct Case { const char* name; int32_t count; int32_t stride; int32_t points; };
    const Case cases[] = {
        {"one sample draws nothing", 1, 1, 0},
        {"two samples", 2, 1, 2},
        {"below the budget every sample", 399, 1, 399},
        {"just under twice the budget still stride 1", 799, 1, 799},
        {"twice the budget", 800, 2, 400},
        {"a full ring", tavrin::files::kRecordingRingSamples, 250, 400},
        {"a full ring plus remainder", 100399, 250, 402},
    };
    ImVec2 points[800];
    for (const Case& c : cases) {
        if (c.count > tavrin::files::kRecordingRingSamples) {
            EXPECT_EQ(SparklineStride(c.count), c.stride) << c.name;
            continue;
        }
        const auto ring = MakeRing(c.count, false, c.count % tavrin::files::kRecordingRingSamples);
        EXPECT_EQ(SparklineStride(c.count), c.stride) << c.name;
        EXPECT_EQ(RingSparklinePoints(ring.get(), {0, 0}, {100, 50}, points, 800), c.points) << c.name;
    }
    EXPECT_EQ(RingSparklinePoints(nullptr, {0, 0}, {100, 50}, points, 800), 0);
}

TEST(RingSparkline, MapsTimeAndAltitudeIntoTheRectangle) {
    // A wrapped ring: the oldest sample sits at the head slot, not at slot 0.
    const auto ring = MakeRing(tavrin::files::kRecordingRingSamples, true, 1234);
    ImVec2 points[800];
    const int32_t n = RingSparklinePoints(ring.get(), {10, 20}, {110, 70}, points, 800);
    ASSERT_EQ(n, 400);
    EXPECT_FLOAT_EQ(points[0].x, 10.0f);   // oldest at the left edge
    EXPECT_FLOAT_EQ(points[0].y, 70.0f);   // lowest altitude at the bottom
    // Sample 399 x 250 of 99,999: x = 10 + 99750 / 99999 x 100.
    EXPECT_NEAR(points[n - 1].x, 10.0 + 99750.0 / 99999.0 * 100.0, 1e-3);
    EXPECT_NEAR(points[n - 1].y, 70.0 - 99750.0 / 99999.0 * 50.0, 1e-3);
    // A flat line keeps a 1 m altitude span instead of dividing by zero.
    auto flat = MakeRing(3, false, 3);
    for (int32_t k = 0; k < 3; ++k) flat->samples[k].altitude = 500.0;
    tavrin::files::RecountRecordingRing(*flat);
    ASSERT_EQ(RingSparklinePoints(flat.get(), {0, 0}, {10, 10}, points, 800), 3);
    EXPECT_FLOAT_EQ(points[1].y, 10.0f);
    // A damaged count beyond the ring's size is clamped, never read past.
    flat->count = tavrin::files::kRecordingRingSamples + 5;
    EXPECT_LE(RingSparklinePoints(flat.get(), {0, 0}, {10, 10}, points, 800), 400);
}
