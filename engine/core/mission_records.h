// Records a mission carries beside its bodies: the timed commands of the mission sequence and
// their statuses, the camera view targets and the surface attachments.
// SequenceStep is a file format: session files store it as exactly 120 raw bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/core/vec3.h"

namespace tavrin::engine::core {

constexpr size_t kSequenceStepBytes = 120;
constexpr size_t kSequenceLabelBytes = 48;   // at most 47 bytes of UTF-8 and a terminator
constexpr size_t kViewLabelBytes = 64;

// One timed command. Padding bytes are named fields so that a step cleared with {} (and every
// step InitSequenceStep makes) writes the same bytes each time.
struct SequenceStep {
    double start;                   // world seconds at which the step becomes active
    bool hasDuration;               // the step has its own end
    uint8_t padding0[7];
    double duration;                // seconds; only with hasDuration
    bool setAttitude;               // the step commands an attitude
    uint8_t padding1[3];
    int32_t attitude;               // AttitudeMode 0..7
    Vec3 direction;                 // world axes, for the custom mode
    bool setEngine;                 // the step switches the engine
    bool engineOn;                  // to this state
    bool setThrottle;               // the step sets the throttle
    uint8_t padding2[5];
    double throttle;                // 0..1, clamped when applied
    char label[kSequenceLabelBytes];  // UTF-8, zero-terminated (fill with CopyTextField)
};

enum EventState : int32_t {
    EventState_Pending = 0,
    EventState_Active = 1,
    EventState_Done = 2,
    EventState_Missed = 3,
};

// The state of one scheduled step; a new status is {} (pending, not applied).
struct EventStatus {
    int32_t state;                  // EventState
    bool applied;                   // the step commanded the craft at least once
};

// One camera view of a built scene.
struct ViewTarget {
    uint64_t bodyId;
    char label[kViewLabelBytes];    // UTF-8, zero-terminated
    Vec3 position;                  // start position, world units
    Vec3 velocity;                  // start velocity, world units/s
    Vec3 direction;                 // side the camera looks from, as requested (not normalised)
    Vec3 up;                        // camera up, as requested
    float distance;                 // viewing distance, world units
    float extent;                   // largest drawn half-size, world units (0 for a gravitating body)
};

// One body fixed to another.
struct AttachmentLink {
    uint64_t childId;
    uint64_t parentId;
    bool placeOnSurface;            // the shell first moves the child onto the parent's surface
    bool syncToPhysics;
    bool releaseWhenEngineFires;
};

// The default step: prograde at time 0, engine off, throttle 0, empty label; all 120 bytes
// (padding included) start from zero.
SequenceStep InitSequenceStep();

// Whether two steps command the same thing: every field compared exactly (floating-point values
// with ==), the labels as texts; padding bytes are ignored.
bool SequenceStepsEqual(const SequenceStep& a, const SequenceStep& b);

static_assert(std::is_trivially_copyable_v<SequenceStep> && sizeof(SequenceStep) == kSequenceStepBytes);
static_assert(offsetof(SequenceStep, start) == 0 && offsetof(SequenceStep, hasDuration) == 8 &&
              offsetof(SequenceStep, duration) == 16 && offsetof(SequenceStep, setAttitude) == 24 &&
              offsetof(SequenceStep, attitude) == 28 && offsetof(SequenceStep, direction) == 32 &&
              offsetof(SequenceStep, setEngine) == 56 && offsetof(SequenceStep, engineOn) == 57 &&
              offsetof(SequenceStep, setThrottle) == 58 && offsetof(SequenceStep, throttle) == 64 &&
              offsetof(SequenceStep, label) == 72);
static_assert(std::is_trivially_copyable_v<EventStatus> && std::is_trivially_copyable_v<ViewTarget> &&
              std::is_trivially_copyable_v<AttachmentLink>);

}  // namespace tavrin::engine::core
