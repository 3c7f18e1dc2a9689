#include "app/centre_track.h"

#include <gtest/gtest.h>

using namespace tavrin::app;
using tavrin::engine::core::Vec3;

namespace {

// A centre moving 1 km/s along X: the track must answer each sample time with the centre's own state
// then, also after a re-run sampled the same seconds again and out of order.
TEST(CentreTrack, AnswersEachSampleTimeWithTheCentreThen) {
    CentreTrack track;
    Vec3 position{}, velocity{};
    EXPECT_FALSE(CentreStateAt(track, 0.0, position, velocity));
    for (const double t : {2.0, 0.0, 1.0, 3.0}) NoteCentreState(track, t, {1000.0 * t, 0, 0}, {1000.0, 0, 0});
    NoteCentreState(track, 1.0 + 1e-9, {1000.0, 5.0, 0}, {1000.0, 0, 0});   // the same second, re-run
    ASSERT_EQ(track.points.size(), 4u);
    struct Case { double time; bool known; double x, y; };
    const Case kCases[] = {
        {0.0, true, 0.0, 0.0}, {1.0, true, 1000.0, 5.0}, {2.5, true, 2500.0, 0.0}, {3.0, true, 3000.0, 0.0},
        {-0.5, false, 0, 0}, {3.5, false, 0, 0},
    };
    for (const Case& c : kCases) {
        position = {-1, -1, -1};
        EXPECT_EQ(CentreStateAt(track, c.time, position, velocity), c.known) << c.time;
        if (!c.known) continue;
        EXPECT_DOUBLE_EQ(position.x, c.x) << c.time;
        EXPECT_DOUBLE_EQ(position.y, c.y) << c.time;
        EXPECT_DOUBLE_EQ(velocity.x, 1000.0) << c.time;
    }
}

// A flight recorded past the cap keeps its latest seconds: the earliest eighth goes at once, and the
// next point is added without another drop until the cap is passed again.
TEST(CentreTrack, PastTheCapTheEarliestEighthGoes) {
    CentreTrack track;
    const double last = static_cast<double>(kMaxCentreTrackPoints);  // one point past the cap
    for (double t = 0.0; t <= last; t += 1.0) NoteCentreState(track, t, {t, 0, 0}, {1.0, 0, 0});
    ASSERT_EQ(track.points.size(), kMaxCentreTrackPoints - kCentreTrackDropPoints);
    EXPECT_DOUBLE_EQ(track.points.front().time, last - static_cast<double>(track.points.size() - 1));
    EXPECT_DOUBLE_EQ(track.points.back().time, last);
    NoteCentreState(track, last + 1.0, {last + 1.0, 0, 0}, {1.0, 0, 0});
    EXPECT_EQ(track.points.size(), kMaxCentreTrackPoints - kCentreTrackDropPoints + 1) << "no drop below the cap";
    Vec3 position{}, velocity{};
    EXPECT_FALSE(CentreStateAt(track, 1000.0, position, velocity)) << "an early second is gone";
    ASSERT_TRUE(CentreStateAt(track, last - 10.0, position, velocity));
    EXPECT_DOUBLE_EQ(position.x, last - 10.0);
}

}  // namespace
