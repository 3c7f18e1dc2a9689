#include <gtest/gtest.h>

#include <memory>

#include "app/trails.h"

using namespace tavrin::app;

namespace {

PathSample SampleAt(double t) {
    PathSample s{};
    s.position = {t, 0.0, 0.0};
    s.time = t;
    return s;
}

// The shell's trail step: one due point into the ring.
void TakePoint(tavrin::render::TrailRing& ring, const PathSample& sample) {
    const double point[3] = {sample.position.x, sample.position.y, sample.position.z};
    tavrin::render::PushTrailPoint(ring, sample, point);
}

TEST(Trails, ThinningKeepsTheWholeFlight) {
    auto ring = std::make_unique<tavrin::render::TrailRing>();
    EmptyTrail(*ring);
    struct Case { const char* name; int32_t calls; int32_t count; int32_t stride; double oldest; double newest; };
    // Calls accumulate from row to row.
    const Case kCases[] = {
        {"8192 points fill the ring", 8192, 8192, 1, 0, 8191},
        {"the 8193rd thins to 4096 and adds itself: 4097", 1, 4097, 2, 0, 8192},
        {"every second call is taken after thinning", 1, 4097, 2, 0, 8192},
        {"the next taken call adds one", 1, 4098, 2, 0, 8194},
        {"4094 more taken points fill it again", 2 * 4094, 8192, 2, 0, 16382},
        {"the next taken point thins again: every fourth call from then on", 2, 4097, 4, 0, 16384},
    };
    int32_t call = 0;
    for (const Case& c : kCases) {
        for (int32_t i = 0; i < c.calls; ++i, ++call) TakePoint(*ring, SampleAt(call));
        EXPECT_EQ(ring->count, c.count) << c.name;
        EXPECT_EQ(ring->stride, c.stride) << c.name;
        const int32_t first = ring->count < tavrin::render::kTrailCapacity ? 0 : ring->head;
        const int32_t last = (first + ring->count - 1) % tavrin::render::kTrailCapacity;
        EXPECT_EQ(ring->samples[first].time, c.oldest) << c.name;
        EXPECT_EQ(ring->samples[last].time, c.newest) << c.name;
    }
}

TEST(Trails, EventRingOverwritesTheOldest) {
    auto ring = std::make_unique<EventRing>();
    for (int32_t i = 0; i < 50; ++i) PushEvent(*ring, 100 + i, SampleAt(i));
    EXPECT_EQ(ring->count, 48);
    EXPECT_EQ(ring->head, 2);
    // In age order the oldest is at the head: entries 2..49 survive.
    EXPECT_EQ(ring->entries[ring->head].time, 2.0);
    EXPECT_EQ(ring->bodyIds[(ring->head + 47) % 48], 149u);
}

}  // namespace
