// What the Mission Sequence window does to an edited step on Apply: every number the step uses is
// put back into its range, and only those.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/physics_world.h"
#include "mission/sequence_step_ranges.h"

namespace tavrin::mission {
namespace {

using namespace engine::core;

TEST(SequenceStepRanges, ClampPutsUsedFieldsInsideTheirRanges) {
    SequenceStep step = InitSequenceStep();
    step.start = -5.0;
    step.hasDuration = true;
    step.duration = std::nan("");
    step.setAttitude = true;
    step.attitude = AttitudeMode_Custom;
    step.direction = {std::numeric_limits<double>::infinity(), 0.5, -2.0};
    step.setThrottle = true;
    step.throttle = 1.5;
    EXPECT_EQ(FindStepFieldOutOfRange(step, true), StepField_Start);
    ClampSequenceStep(step);
    EXPECT_EQ(FindStepFieldOutOfRange(step, true), -1);
    EXPECT_EQ(step.start, 0.0);
    EXPECT_EQ(step.duration, 1.0);  // a duration lies above 0: a step of none never fires
    EXPECT_EQ(step.attitude, AttitudeMode_Custom);
    EXPECT_EQ(step.direction.x, kMostLengthMeters);
    EXPECT_EQ(step.direction.y, 0.5);
    EXPECT_EQ(step.throttle, 1.0);

    // Unused fields keep what they hold; an unknown attitude becomes the first one offered.
    SequenceStep unused = InitSequenceStep();
    unused.hasDuration = false;
    unused.duration = -3.0;
    unused.setThrottle = false;
    unused.throttle = 9.0;
    unused.attitude = 12;
    ClampSequenceStep(unused);
    EXPECT_EQ(unused.duration, -3.0);
    EXPECT_EQ(unused.throttle, 9.0);
    EXPECT_EQ(unused.attitude, AttitudeMode_Prograde);
}

// A duration lies above 0: the edges of its range, and where Apply puts a value outside it.
TEST(SequenceStepRanges, DurationLiesAboveZero) {
    struct Case { const char* name; double duration; bool inRange; double clamped; };
    const Case kCases[] = {
        {"zero", 0.0, false, 1.0},
        {"minus one", -1.0, false, 1.0},
        {"smallest above zero", 1e-300, true, 1e-300},
        {"half a second", 0.5, true, 0.5},
        {"infinite", std::numeric_limits<double>::infinity(), false, kMostSeconds},
    };
    for (const Case& c : kCases) {
        SequenceStep step = InitSequenceStep();
        step.hasDuration = true;
        step.duration = c.duration;
        EXPECT_EQ(FindStepFieldOutOfRange(step, true), c.inRange ? -1 : StepField_Duration) << c.name;
        ClampSequenceStep(step);
        EXPECT_EQ(step.duration, c.clamped) << c.name;
        EXPECT_EQ(FindStepFieldOutOfRange(step, true), -1) << c.name;
    }
}

// A custom direction is held whole: each of its three numbers, the last as much as the first; and
// only while the step turns the craft to it.
TEST(SequenceStepRanges, EachOfTheCustomDirectionsNumbersIsHeld) {
    const double kOutside[] = {std::numeric_limits<double>::infinity(), -2e15, std::nan("")};
    const char* const kKeys[] = {"customDirX", "customDirY", "customDirZ"};
    for (int axis = 0; axis < 3; ++axis) {
        for (const double value : kOutside) {
            SequenceStep step = InitSequenceStep();
            step.setAttitude = true;
            step.attitude = AttitudeMode_Custom;
            step.direction = {0.0, 0.0, 1.0};
            (axis == 0 ? step.direction.x : axis == 1 ? step.direction.y : step.direction.z) = value;
            EXPECT_EQ(FindStepFieldOutOfRange(step, true), StepField_Direction) << kKeys[axis] << " " << value;
            std::string sentence;
            EXPECT_FALSE(StepInRange(step, true, "Step 3", sentence)) << kKeys[axis];
            EXPECT_EQ(sentence.rfind(std::string("Step 3's \"") + kKeys[axis] + "\" is ", 0), 0u) << sentence;
            ClampSequenceStep(step);
            EXPECT_EQ(FindStepFieldOutOfRange(step, true), -1) << kKeys[axis] << " " << value;

            SequenceStep prograde = step;
            prograde.attitude = AttitudeMode_Prograde;
            (axis == 0 ? prograde.direction.x : axis == 1 ? prograde.direction.y : prograde.direction.z) = value;
            EXPECT_EQ(FindStepFieldOutOfRange(prograde, true), -1) << kKeys[axis] << ": not used, not looked at";
        }
    }
}

}  // namespace
}  // namespace tavrin::mission
