#include "workspace/windows/inspector_values.h"

#include <cmath>
#include <cstdio>

#include "ui/unit_format.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {

double ObjectRowSpeed(const WorkspaceObjectRow& row, int32_t frame) {
    if (frame == VelocityFrame_Parent) return row.relativeSpeed;
    if (frame == VelocityFrame_Ground) return row.groundSpeed;
    return row.inertialSpeed;
}

engine::core::Vec3 ObjectRowVelocity(const WorkspaceObjectRow& row, int32_t frame) {
    if (frame == VelocityFrame_Parent) return {row.relativeVelocityX, row.relativeVelocityY, row.relativeVelocityZ};
    if (frame == VelocityFrame_Ground) return {row.groundVelocityX, row.groundVelocityY, row.groundVelocityZ};
    return {row.velocityX, row.velocityY, row.velocityZ};
}

int32_t VelocityFrameSegment(int32_t frame) {
    if (frame == VelocityFrame_Ground) return 2;
    if (frame == VelocityFrame_Parent) return 1;
    return 0;
}

ActionRequest MakeObjectValueRequest(int32_t action, uint64_t object, double value) {
    ActionRequest request = MakeActionRequest(action);
    request.object = object;
    request.value = value;
    return request;
}

double HorizonSecondsFromHours(double hours) {
    // A NaN or infinity typed into the field must not reach the predictor.
    if (!std::isfinite(hours) || hours < 0.0) return 0.0;
    return hours * 3600.0;
}

bool FormatConjunctionRow(const WorkspaceSnapshot& snapshot, char* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    if (snapshot.closestApproachHasResult) {
        char distance[48];
        ui::FormatDistance(snapshot.missDistance, distance, sizeof distance);
        const char* other = snapshot.otherVehicleName[0] != '\0' ? snapshot.otherVehicleName : "target";
        std::snprintf(buffer, size, "%s @ T+%.0fs vs %.*s", distance, snapshot.closestApproachTime,
                      static_cast<int>(sizeof snapshot.otherVehicleName), other);
        return true;
    }
    const char* status = snapshot.closestApproachStatusName[0] != '\0' ? snapshot.closestApproachStatusName : "n/a";
    std::snprintf(buffer, size, "%.*s", static_cast<int>(sizeof snapshot.closestApproachStatusName), status);
    return false;
}

}  // namespace tavrin::workspace
