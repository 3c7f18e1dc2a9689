// The Inspector's values apart from its drawing: the velocity in the chosen frame, the request
// makers for its edits, and the texts of its less obvious rows.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/vec3.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

struct WorkspaceObjectRow;
struct WorkspaceSnapshot;

enum VelocityFrame : int32_t { VelocityFrame_Universal = 0, VelocityFrame_Parent = 1, VelocityFrame_Ground = 2 };

// The row's speed and velocity in a frame: relative for 1, ground-relative for 2, inertial otherwise.
double ObjectRowSpeed(const WorkspaceObjectRow& row, int32_t frame);
engine::core::Vec3 ObjectRowVelocity(const WorkspaceObjectRow& row, int32_t frame);
// The segment of the velocity-frame chooser for a frame (any value but 1 and 2 is universal).
int32_t VelocityFrameSegment(int32_t frame);

// A default request for `action` naming `object` and carrying `value`.
ActionRequest MakeObjectValueRequest(int32_t action, uint64_t object, double value);
// The horizon in seconds for an edited number of hours (negative hours give 0).
double HorizonSecondsFromHours(double hours);

// The "Conj." row: "%s @ T+%.0fs vs %s" of the miss distance, time and other vehicle (warning
// colour) with a result; else the closest-approach status name or "n/a". Returns whether the text is
// the warning one.
bool FormatConjunctionRow(const WorkspaceSnapshot& snapshot, char* buffer, size_t size);

}  // namespace tavrin::workspace
