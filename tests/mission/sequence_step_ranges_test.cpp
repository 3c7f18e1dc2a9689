// What the Mission Sequence window does to an edited step on Apply: every finite number the step uses
// is put back into its range, and only those; one that is no number or infinite is left for the
// window to refuse with the table's sentence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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
    step.duration = -7.0;
    step.setAttitude = true;
    step.attitude = AttitudeMode_Custom;
    step.direction = {1e16, 0.5, -2.0};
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

    // No number is made of what is not one: each stays for the window to refuse, by the table's sentence.
    const double inf = std::numeric_limits<double>::infinity();
    struct Entry { const char* name; int32_t field; void (*put)(SequenceStep&, double); double value; };
    const Entry kEntries[] = {
        {"start not a number", StepField_Start, [](SequenceStep& s, double v) { s.start = v; }, std::nan("")},
        {"duration infinite", StepField_Duration, [](SequenceStep& s, double v) { s.duration = v; }, inf},
        {"direction not a number", StepField_Direction, [](SequenceStep& s, double v) { s.direction.y = v; },
         std::nan("")},
        {"direction minus infinite", StepField_Direction, [](SequenceStep& s, double v) { s.direction.z = v; }, -inf},
        {"throttle infinite", StepField_Throttle, [](SequenceStep& s, double v) { s.throttle = v; }, inf},
    };
    for (const Entry& e : kEntries) {
        SequenceStep entered = step;
        e.put(entered, e.value);
        SequenceStep clamped = entered;
        ClampSequenceStep(clamped);
        // Every other field is in range now; this one is still what was entered.
        EXPECT_EQ(FindStepFieldOutOfRange(clamped, true), e.field) << e.name;
        SequenceStep back = clamped;
        e.put(back, e.value);
        EXPECT_EQ(std::memcmp(&back, &clamped, sizeof back), 0) << e.name;
        ASSERT_NE(StepEntryProblem(e.field, e.value), nullptr) << e.name;
        EXPECT_STREQ(StepEntryProblem(e.field, e.value), GetSequenceStepRange(e.field).sentence) << e.name;
    }
    EXPECT_EQ(StepEntryProblem(StepField_Start, -5.0), nullptr);  // finite: Apply brings it into range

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
        {"largest", kMostSeconds * 10.0, false, kMostSeconds},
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
    SequenceStep infinite = InitSequenceStep();
    infinite.hasDuration = true;
    infinite.duration = std::numeric_limits<double>::infinity();
    ClampSequenceStep(infinite);
    EXPECT_TRUE(std::isinf(infinite.duration)) << "no longest duration stands in for an infinite one";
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
            // Only a number is brought into range; what is no number stays refused, never made one.
            ClampSequenceStep(step);
            EXPECT_EQ(FindStepFieldOutOfRange(step, true), std::isfinite(value) ? -1 : StepField_Direction)
                << kKeys[axis] << " " << value;

            SequenceStep prograde = step;
            prograde.attitude = AttitudeMode_Prograde;
            (axis == 0 ? prograde.direction.x : axis == 1 ? prograde.direction.y : prograde.direction.z) = value;
            EXPECT_EQ(FindStepFieldOutOfRange(prograde, true), -1) << kKeys[axis] << ": not used, not looked at";
        }
    }
}

}  // namespace
}  // namespace tavrin::mission
