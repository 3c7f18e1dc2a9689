#include "workspace/windows/map_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "workspace/overlays/orbit_overlays.h"
#include "workspace/overlays/view_labels.h"

namespace tavrin::workspace {

// [SECTION] Ground-track map

ImVec2 EquirectangularPoint(float latitudeDegrees, float longitudeDegrees, ImVec2 corner, ImVec2 size) {
    return {corner.x + (longitudeDegrees + 180.0f) / 360.0f * size.x, corner.y + (90.0f - latitudeDegrees) / 180.0f * size.y};
}

bool TrackSegmentDrawn(int32_t index, float previousLongitude, float longitude, bool dashed) {
    if (index < 1) return false;
    if (std::fabs(longitude - previousLongitude) > 180.0f) return false;
    if (dashed && (index & 2) != 0) return false;
    return true;
}

float TerminatorLatitude(float deltaLongitude, float subSolarLatitude) {
    // Points on the terminator satisfy sin(lat) sin(latS) + cos(lat) cos(latS) cos(dLon) = 0, so
    // tan(lat) = -cos(dLon) cos(latS) / sin(latS). With the Sun south of the equator atan2 lands in
    // the left half-plane; bringing it back by a half turn keeps the tangent. (Mirroring it to
    // 180 - lat instead would flip the boundary and shade the sunlit side.)
    float latitude = std::atan2(-std::cos(deltaLongitude) * std::cos(subSolarLatitude), std::sin(subSolarLatitude)) *
                     57.29577951308232f;
    if (latitude > 90.0f) latitude -= 180.0f;
    if (latitude < -90.0f) latitude += 180.0f;
    return latitude;
}

NightShadeStrip MakeNightShadeStrip(int32_t strip, ImVec2 corner, ImVec2 size, float subSolarLatitudeDegrees,
                                    float subSolarLongitudeDegrees) {
    constexpr float kRadians = 0.017453292519943295f;
    const float subLatitude = subSolarLatitudeDegrees * kRadians;
    const float subLongitude = subSolarLongitudeDegrees * kRadians;
    const float stripWidth = size.x / static_cast<float>(kNightShadeStrips);
    const float longitude = ((static_cast<float>(strip) + 0.5f) * 3.0f - 180.0f) * kRadians - subLongitude;
    const float boundary = TerminatorLatitude(longitude, subLatitude);
    NightShadeStrip out{};
    out.x0 = std::floor(corner.x + static_cast<float>(strip) * stripWidth);
    out.x1 = std::floor(corner.x + static_cast<float>(strip + 1) * stripWidth);
    const float boundaryY = corner.y + (90.0f - boundary) / 180.0f * size.y;
    // At the strip's sides the terminator is sampled again; with the Sun over the equator it is a
    // vertical step there and the middle's value stands for the whole strip.
    const auto edgeY = [&](int32_t side) {
        if (subLatitude == 0.0f) return boundaryY;
        const float edge = (static_cast<float>(side) * 3.0f - 180.0f) * kRadians - subLongitude;
        const float y = corner.y + (90.0f - TerminatorLatitude(edge, subLatitude)) / 180.0f * size.y;
        return std::clamp(y, corner.y, corner.y + size.y);
    };
    out.edgeLeft = edgeY(strip);
    out.edgeRight = edgeY(strip + 1);
    out.shadeBelowEdge = subLatitude >= 0.0f;
    if (subLatitude >= 0.0f) {
        // Sun over the north: the night lies south of the boundary.
        out.yTop = std::max(boundaryY, corner.y);
        out.yBottom = corner.y + size.y;
    } else {
        out.yTop = corner.y;
        out.yBottom = std::min(boundaryY, corner.y + size.y);
    }
    return out;
}

GroundTrackMapBox FitGroundTrackMap(float availableWidth, float availableHeight) {
    const float height = std::max(std::min(availableHeight - 26.0f, availableWidth / 2.0f), 60.0f);
    GroundTrackMapBox box{};
    box.height = height;
    box.width = 2.0f * height;
    box.leftOffset = std::max((availableWidth - box.width) / 2.0f, 0.0f);
    return box;
}

MapLabelPlace PlaceMapLabel(ImVec2 marker, float markerRadius, float textWidth, float textHeight, ImVec2 corner,
                            ImVec2 size, const ScreenBox* keepOut, int32_t keepOutCount) {
    constexpr float kGap = 3.0f;     // between the marker's ring and the text
    constexpr float kMargin = 2.0f;  // inside the map's edge
    constexpr float kAir = 2.0f;     // around a keep-out box
    const float offset = markerRadius + kGap;
    const float left = corner.x + kMargin, right = corner.x + size.x - kMargin;
    const float top = corner.y + kMargin, bottom = corner.y + size.y - kMargin;
    const float w = std::max(textWidth, 0.0f), h = std::max(textHeight, 0.0f);
    // Beside the marker, the text's middle on the marker's where the map allows.
    const float besideY = std::clamp(marker.y - h * 0.5f, top, std::max(bottom - h, top));
    const float centredX = std::clamp(marker.x - w * 0.5f, left, std::max(right - w, left));
    const ImVec2 places[4] = {{marker.x + offset, besideY},
                              {marker.x - offset - w, besideY},
                              {centredX, marker.y - offset - h},
                              {centredX, marker.y + offset}};
    for (const ImVec2& at : places) {
        const ScreenBox box{at.x, at.y, at.x + w, at.y + h};
        if (box.x0 < left || box.x1 > right || box.y0 < top || box.y1 > bottom) continue;
        if (!ScreenBoxClearOf(box, keepOut, keepOutCount, kAir)) continue;
        return {box.x0, box.x1, box.y0, false, true};
    }
    // No whole place: the side with more room, up to the map's edge or the first box in the way.
    float rightFrom = marker.x + offset, rightTo = right;
    float leftFrom = left, leftTo = marker.x - offset;
    for (int32_t i = 0; keepOut && i < keepOutCount; ++i) {
        const ScreenBox& box = keepOut[i];
        if (!(box.y0 - kAir < besideY + h && besideY < box.y1 + kAir)) continue;  // not in the text's band
        if (box.x1 + kAir > rightFrom) {
            if (box.x0 - kAir <= rightFrom) rightTo = rightFrom;
            else rightTo = std::min(rightTo, box.x0 - kAir);
        }
        if (box.x0 - kAir < leftTo) {
            if (box.x1 + kAir >= leftTo) leftFrom = leftTo;
            else leftFrom = std::max(leftFrom, box.x1 + kAir);
        }
    }
    const float rightRoom = std::max(rightTo - rightFrom, 0.0f), leftRoom = std::max(leftTo - leftFrom, 0.0f);
    if (rightRoom >= leftRoom) return {rightFrom, rightFrom + rightRoom, besideY, false, false};
    return {leftTo - leftRoom, leftTo, besideY, true, false};
}

void FormatGroundTrackPosition(float latitude, float longitude, float altitudeKilometres, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "LAT %.2f\xC2\xB0 %c    LON %.2f\xC2\xB0 %c    ALT %.0f km", std::fabs(latitude),
                  latitude >= 0.0f ? 'N' : 'S', std::fabs(longitude), longitude >= 0.0f ? 'E' : 'W', altitudeKilometres);
}

// [SECTION] Trajectory map

const char* PlaneName(int32_t plane) {
    if (plane == MapPlane_XY) return "XY";
    if (plane == MapPlane_YZ) return "YZ";
    return "XZ";
}

void PlaneCoordinates(int32_t plane, const engine::core::Vec3& point, float& u, float& v) {
    const float x = static_cast<float>(point.x);
    const float y = static_cast<float>(point.y);
    const float z = static_cast<float>(point.z);
    if (plane == MapPlane_XY) {
        u = x;
        v = y;
    } else if (plane == MapPlane_YZ) {
        u = z;
        v = y;
    } else {
        u = x;
        v = z;
    }
}

double ClampMapZoom(double zoom) {
    if (!std::isfinite(zoom)) return 1.0;
    return std::clamp(zoom, kMinMapZoom, kMaxMapZoom);
}

double ZoomByWheel(double zoom, float notches) {
    return ClampMapZoom(zoom * std::pow(kMapWheelFactor, static_cast<double>(notches)));
}

ImU32 OverlayColourToU32(const double color[3], float alpha) {
    auto unit = [](double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; };
    const ImVec4 packed(static_cast<float>(unit(color[0])), static_cast<float>(unit(color[1])),
                        static_cast<float>(unit(color[2])), static_cast<float>(unit(alpha)));
    return ImGui::ColorConvertFloat4ToU32(packed);
}

int32_t TrajectoryMapCentreEntry(const OrbitOverlaySet& set, uint64_t selectionSource) {
    const int32_t count = std::clamp(set.count, 0, kMaxOrbitOverlays);
    if (count == 0) return -1;
    for (int32_t i = 0; i < count; ++i)
        if (set.entries[i].object == selectionSource) return i;
    return 0;
}

TrajectoryMapFrame MakeTrajectoryMapFrame(const OrbitOverlaySet& set, int32_t centreEntry, int32_t plane, double zoom,
                                          double panX, double panY, ImVec2 canvasCorner, ImVec2 canvasSize) {
    TrajectoryMapFrame frame{};
    frame.canvasX = canvasCorner.x;
    frame.canvasY = canvasCorner.y;
    frame.canvasWidth = canvasSize.x;
    frame.canvasHeight = canvasSize.y;
    frame.panX = std::isfinite(panX) ? panX : 0.0;
    frame.panY = std::isfinite(panY) ? panY : 0.0;
    const int32_t count = std::clamp(set.count, 0, kMaxOrbitOverlays);
    if (centreEntry >= 0 && centreEntry < count)
        PlaneCoordinates(plane, set.entries[centreEntry].position, frame.centreU, frame.centreV);
    // The view spans the centre entry's own path and the entries near it, never less than 1 unit: a
    // Sun or Moon far beyond (the Sun is 20,000 times farther than a low orbit is wide) would shrink
    // the craft, its orbit and its planet into one point. Near means within three times the larger of
    // the own path's reach and the nearest other entry's distance.
    auto squaredDistance = [&](const engine::core::Vec3& point) {
        float u = 0.0f, v = 0.0f;
        PlaneCoordinates(plane, point, u, v);
        const double du = static_cast<double>(u) - frame.centreU;
        const double dv = static_cast<double>(v) - frame.centreV;
        const double squared = du * du + dv * dv;
        return std::isfinite(squared) ? squared : 0.0;
    };
    auto pathPoints = [&](const OrbitOverlay& entry) {
        return entry.pathValid ? std::clamp(entry.pathCount, 0, kOrbitOverlayPathPoints) : 0;
    };
    double own = 0.0, nearest = 0.0;
    if (centreEntry >= 0 && centreEntry < count) {
        const OrbitOverlay& centre = set.entries[centreEntry];
        for (int32_t j = 0; j < pathPoints(centre); ++j) own = std::max(own, squaredDistance(centre.path[j]));
    }
    for (int32_t i = 0; i < count; ++i) {
        if (i == centreEntry) continue;
        const double squared = squaredDistance(set.entries[i].position);
        if (squared > 0.0 && (nearest == 0.0 || squared < nearest)) nearest = squared;
    }
    const double reach = 9.0 * std::max(own, nearest);   // squared: three times the distance
    double largest = std::max(1.0, own);
    for (int32_t i = 0; i < count; ++i) {
        const OrbitOverlay& entry = set.entries[i];
        const double squared = squaredDistance(entry.position);
        if (i != centreEntry && squared > reach) continue;
        largest = std::max(largest, squared);
        for (int32_t j = 0; j < pathPoints(entry); ++j) {
            const double point = squaredDistance(entry.path[j]);
            if (point <= reach) largest = std::max(largest, point);
        }
    }
    frame.radius = std::sqrt(largest);
    frame.scale = ClampMapZoom(zoom) * std::min(canvasSize.x, canvasSize.y) * 0.45 / std::max(frame.radius, 1e-6);
    return frame;
}

ImVec2 TrajectoryMapPoint(const TrajectoryMapFrame& frame, float u, float v) {
    const double x = frame.canvasX + frame.canvasWidth / 2.0 + (static_cast<double>(u) - frame.centreU) * frame.scale + frame.panX;
    const double y = frame.canvasY + frame.canvasHeight / 2.0 - (static_cast<double>(v) - frame.centreV) * frame.scale + frame.panY;
    return {static_cast<float>(x), static_cast<float>(y)};
}

}  // namespace tavrin::workspace
