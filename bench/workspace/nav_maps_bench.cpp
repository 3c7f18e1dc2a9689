// Per-frame cost of the flat maps and the 3D view's overlay: drawing a full ground track (two tracks
// of 8,193 points with the night shade) into a draw list, placing the trajectory map over sixteen
// bodies with full paths, and painting a full set of view items. No GL: the draw lists are built
// and thrown away, which is the part of the frame these windows own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include <imgui.h>

#include "tests/workspace/headless_ui.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/overlays/view_overlay_items.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/overlays/orbit_overlays.h"
#include "workspace/windows/ground_track_map.h"
#include "workspace/windows/map_geometry.h"

using namespace tavrin::workspace;

namespace {

using bench::HeadlessUi;

// Three and a half low orbits: the track crosses the map's edge several times.
void FillTrack(GroundTrackPoint* points, int32_t count, float phase) {
    for (int32_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count) * 3.5f * 6.2831853f + phase;
        points[i].latitude = 51.6f * std::sin(t);
        points[i].longitude = std::fmod(static_cast<float>(i) * 0.2f + 540.0f, 360.0f) - 180.0f;
    }
}

void BM_GroundTrackMapFullTracks(benchmark::State& state) {
    HeadlessUi ui;
    auto track = std::make_unique<GroundTrack>();
    std::memset(static_cast<void*>(track.get()), 0, sizeof(GroundTrack));
    track->valid = track->positionValid = track->subSolarValid = true;
    track->subSolarLatitude = -23.0f;
    track->subSolarLongitude = 40.0f;
    track->flownCount = track->predictedCount = kGroundTrackPoints;
    FillTrack(track->flown, kGroundTrackPoints, 0.0f);
    FillTrack(track->predicted, kGroundTrackPoints, 1.0f);
    for (auto _ : state) {
        ui.Begin();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        DrawGroundTrackMap(drawList, *track, {20, 20}, {1200, 600}, false);
        benchmark::DoNotOptimize(drawList->VtxBuffer.Size);
        ui.End();
    }
}
BENCHMARK(BM_GroundTrackMapFullTracks)->Unit(benchmark::kMicrosecond);

void BM_TrajectoryMapFrameFullSet(benchmark::State& state) {
    auto set = std::make_unique<OrbitOverlaySet>();
    ResetOrbitOverlaySet(*set);
    set->count = kMaxOrbitOverlays;
    for (int32_t e = 0; e < kMaxOrbitOverlays; ++e) {
        OrbitOverlay& entry = set->entries[e];
        entry.object = static_cast<uint64_t>(e + 1);
        entry.position = {e * 1.0e3, 0.0, e * -2.0e3};
        entry.pathValid = true;
        entry.pathCount = kOrbitOverlayPathPoints;
        for (int32_t j = 0; j < kOrbitOverlayPathPoints; ++j) {
            const double a = j * 6.283185307179586 / kOrbitOverlayPathPoints;
            entry.path[j] = {7.0e3 * std::cos(a) + e, 100.0 * std::sin(a), 7.0e3 * std::sin(a)};
        }
    }
    for (auto _ : state) {
        const TrajectoryMapFrame frame = MakeTrajectoryMapFrame(*set, 3, MapPlane_XZ, 1.0, 0, 0, {0, 0}, {800, 600});
        benchmark::DoNotOptimize(frame.scale);
    }
}
BENCHMARK(BM_TrajectoryMapFrameFullSet)->Unit(benchmark::kMicrosecond);

void BM_ViewLabelsFullSet(benchmark::State& state) {
    HeadlessUi ui;
    auto items = std::make_unique<ViewOverlayItems>();
    ClearViewOverlayItems(*items);
    items->valid = true;
    items->viewWidth = 1600, items->viewHeight = 900;
    const double white[3] = {1, 1, 1};
    for (int32_t i = 0; i < kMaxViewLabels; ++i) AddViewLabel(*items, "Label", 100.0f + i * 40.0f, 300.0f, white, i % 2 == 0);
    for (int32_t i = 0; i < kMaxViewMarkers; ++i) AddViewMarker(*items, 50.0f + i * 20.0f, 400.0f, white);
    for (int32_t r = 0; r < kMaxViewRings; ++r) {
        ViewRing* ring = AddViewRing(*items, white);
        for (int32_t j = 0; j < kViewRingPoints; ++j)
            AddViewRingPoint(*ring, 800.0f + 300.0f * std::cos(j * 0.0392699f), 450.0f + 100.0f * std::sin(j * 0.0392699f),
                             j % 40 != 0);
    }
    for (auto _ : state) {
        ui.Begin();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        DrawViewLabels(drawList, items.get(), {0, 0}, {1600, 900});
        benchmark::DoNotOptimize(drawList->VtxBuffer.Size);
        ui.End();
    }
}
BENCHMARK(BM_ViewLabelsFullSet)->Unit(benchmark::kMicrosecond);

}  // namespace
