// The keyboard pilot's controls of the controlled craft. Kept with the mission by the shell and
// stored in session files, so the files layer below the shell needs the record too.
#pragma once
#include <cstddef>
#include <type_traits>

namespace tavrin::engine::core {

// Stored raw in session files: throttle 0..1 at byte 0, latch at byte 8, direction x, y, z at 16, 24, 32.
struct PilotControls {
    double throttle;
    bool engineLatch;
    double thrustDirection[3];  // unit length, world frame; (1, 0, 0) when reset
};
static_assert(sizeof(PilotControls) == 40, "PilotControls is stored raw in session files");
static_assert(offsetof(PilotControls, engineLatch) == 8 && offsetof(PilotControls, thrustDirection) == 16);
static_assert(std::is_trivially_copyable_v<PilotControls>);

}  // namespace tavrin::engine::core
