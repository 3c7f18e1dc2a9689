// The small lookups and formatters over the snapshot that several windows share.
#include <cmath>
#include <cstdio>

#include "ui/icons.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"

namespace tavrin::workspace {

// An id of 0 means "no body", so firstOf skips zero fallbacks and yields 0 only when b, c and d
// are all 0. The requested id decides which fallback is tried first: with b = 5, c = 3, d = 0, the
// gravity model gives 3, while a request of 0 gives 5.
uint64_t ResolveViewBody(uint64_t requested, uint64_t b, uint64_t c, uint64_t d) {
    auto firstOf = [](uint64_t x, uint64_t y, uint64_t z) { return x != 0 ? x : (y != 0 ? y : z); };
    switch (requested) {
    case kMissionObjectId:
    case kPredictedTrajectoryObjectId:
    case kValidationScopeObjectId: return firstOf(b, d, c);
    case kGravityModelObjectId: return firstOf(c, d, b);
    default: break;
    }
    // An id with the workspace bit and no case above is handled like no request. Any other id is
    // returned as it came, with no check that a body carries it.
    if (requested == 0 || (requested & kWorkspaceObjectIdBit) != 0) return firstOf(d, b, c);
    return requested;
}

// A null or zero-sized buffer is left untouched. Negative, zero and non-finite times print as
// T+00:00, and snprintf cuts the text to fit a small buffer.
void FormatMissionClock(double seconds, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    long long whole = 0;
    // Rounded half up; the range check keeps the conversion defined for absurd clocks.
    if (std::isfinite(seconds) && seconds > 0.0) whole = seconds < 9.0e15 ? static_cast<long long>(std::floor(seconds + 0.5)) : 9000000000000000LL;
    // Rounding comes before the split, so it carries through the fields: 3599.5 becomes 3600 and
    // prints T+01:00:00. Hours don't wrap into days, so 90000 seconds prints T+25:00:00.
    const long long hours = whole / 3600;
    const long long minutes = (whole / 60) % 60;
    const long long secs = whole % 60;
    if (hours > 0) {
        std::snprintf(buffer, size, "T+%02lld:%02lld:%02lld", hours, minutes, secs);
    } else {
        std::snprintf(buffer, size, "T+%02lld:%02lld", minutes, secs);
    }
}

const char* ObjectCategoryName(int32_t category) {
    switch (category) {
    case ObjectCategory_Mission: return "Mission";
    case ObjectCategory_CelestialBody: return "Celestial body";
    case ObjectCategory_Spacecraft: return "Spacecraft";
    case ObjectCategory_Vehicle: return "Vehicle";
    case ObjectCategory_Environment: return "Environment";
    case ObjectCategory_Trajectory: return "Trajectory";
    case ObjectCategory_Output: return "Output";
    case ObjectCategory_Validation: return "Validation";
    default: return "Object";
    }
}

// Headings for groups of rows, worded apart from ObjectCategoryName, so a new category needs a
// case in both switches or it falls to each one's default.
const char* ObjectGroupName(int32_t category) {
    switch (category) {
    case ObjectCategory_Mission: return "Mission";
    case ObjectCategory_CelestialBody: return "Solar System";
    case ObjectCategory_Spacecraft: return "Spacecraft";
    case ObjectCategory_Vehicle: return "Vehicles and Stages";
    case ObjectCategory_Environment: return "Forces and Propagators";
    case ObjectCategory_Trajectory: return "Trajectories";
    case ObjectCategory_Output: return "Outputs";
    case ObjectCategory_Validation: return "Validation";
    default: return "Mission Objects";
    }
}

const char* CapabilityLevelName(int32_t level) {
    switch (level) {
    case 0: return "Not Implemented";
    case 1: return "Implemented";
    case 2: return "Validated";
    case 3: return "Production";
    default: return "Unknown";
    }
}

// Frames other than 1 and 2, including 0 and negative values, read as Universal.
const char* ReferenceFrameName(int32_t frame) {
    switch (frame) {
    case 1: return "Parent-relative";
    case 2: return "Ground-relative";
    default: return "Universal";
    }
}

// Mission has no case of its own and shares the list icon with unknown categories.
const char* CategoryIcon(int32_t category) {
    switch (category) {
    case ObjectCategory_CelestialBody: return TAVRIN_ICON_SUN;
    case ObjectCategory_Spacecraft: return TAVRIN_ICON_ROCKET;
    case ObjectCategory_Vehicle: return TAVRIN_ICON_CAR;
    case ObjectCategory_Environment: return TAVRIN_ICON_BOLT;
    case ObjectCategory_Trajectory: return TAVRIN_ICON_ROUTE;
    case ObjectCategory_Output: return TAVRIN_ICON_MAP;
    case ObjectCategory_Validation: return TAVRIN_ICON_SHIELD;
    default: return TAVRIN_ICON_LIST;
    }
}

const char* EventKindIcon(int32_t kind) {
    switch (kind) {
    case TimelineKind_MissionStart: return TAVRIN_ICON_LIST;
    case TimelineKind_Burn: return TAVRIN_ICON_GEAR;
    case TimelineKind_Trajectory: return TAVRIN_ICON_ROUTE;
    case TimelineKind_Clearance: return TAVRIN_ICON_CROSSHAIRS;
    case TimelineKind_Validation: return TAVRIN_ICON_SHIELD;
    case TimelineKind_SequenceStep: return TAVRIN_ICON_CLOCK;
    default: return TAVRIN_ICON_STREAM;
    }
}

const WorkspaceObjectRow* SelectedObjectRow(const WorkspaceSnapshot& snapshot) {
    // The row must lie below both the object count and the array's capacity, because the count
    // alone isn't relied on to stay within the array. The returned pointer refers into the
    // snapshot and lasts no longer than it does.
    if (snapshot.selectedRow < 0 || snapshot.selectedRow >= snapshot.objectCount ||
        snapshot.selectedRow >= kMaxObjectRows)
        return nullptr;
    return &snapshot.objects[snapshot.selectedRow];
}

uint64_t SelectedObjectSource(const WorkspaceSnapshot& snapshot) {
    const WorkspaceObjectRow* row = SelectedObjectRow(snapshot);
    // A row without a source id falls back to the selected id, which also covers a selection that
    // has no row.
    if (row != nullptr && row->sourceId != 0) return row->sourceId;
    return snapshot.selectedObjectId;
}

const WorkspaceObjectRow* FindObjectRow(const WorkspaceSnapshot& snapshot, uint64_t id) {
    if (id == 0) return nullptr;
    // The count is clamped to the array's capacity, and a negative count simply skips the loop. If
    // two rows share an id, the first one wins.
    const int32_t count = snapshot.objectCount < kMaxObjectRows ? snapshot.objectCount : kMaxObjectRows;
    for (int32_t i = 0; i < count; ++i) {
        if (snapshot.objects[i].id == id) return &snapshot.objects[i];
    }
    return nullptr;
}

// The theme is read on each call, so a color kept by the caller won't follow a theme switch.
ImVec4 BackdropColor(float alpha) {
    return ui::IsDarkTheme() ? ImVec4(0.02f, 0.03f, 0.045f, alpha) : ImVec4(0.955f, 0.96f, 0.965f, alpha);
}

ImVec4 OutlineColor(float alpha) {
    return ui::IsDarkTheme() ? ImVec4(0.22f, 0.32f, 0.38f, alpha) : ImVec4(0.753f, 0.78f, 0.8f, alpha);
}

}  // namespace tavrin::workspace
