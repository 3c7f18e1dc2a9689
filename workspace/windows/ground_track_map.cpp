#include "workspace/windows/ground_track_map.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/text_field.h"
#include "render/image/texture_beside_frame.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/windows/map_geometry.h"
#include "workspace/windows/window_text_colors.h"

namespace tavrin::workspace {

namespace {

// The central body's picture behind the map: the last path asked for and its texture, read beside the
// frame (0 until it lands, and for good when that path failed, so a broken path is not read again
// every frame). Main thread only.
struct MapTextureCache {
    char path[260];
    render::TextureBesideFrame texture;
};
MapTextureCache mapTextureCache{};

uint32_t MapTextureFor(const char* path) {
    if (std::strncmp(mapTextureCache.path, path, sizeof mapTextureCache.path) != 0) {
        render::UnloadTextureBesideFrame(mapTextureCache.texture);
        engine::core::CopyTextField(mapTextureCache.path, sizeof mapTextureCache.path, path);
    }
    return render::TakeTextureBesideFrame(mapTextureCache.texture, mapTextureCache.path, true, 2048);
}

constexpr float kSunRingRadius = 9.0f;
constexpr float kCraftRingRadius = 8.0f;

// The craft's name beside its marker, where PlaceMapLabel puts it: whole, or cut with "…" to the room
// the map leaves it (whole on hover) rather than sliced at the map's edge or printed over a mark.
void DrawCraftName(ImDrawList* drawList, const GroundTrack& track, ImVec2 craft, ImVec2 corner, ImVec2 size,
                   const ScreenBox* keepOut, int32_t keepOutCount) {
    const std::string name(track.craftName, engine::core::TextFieldLength(track.craftName, sizeof track.craftName));
    if (name.empty()) return;
    const ImVec2 extent = ImGui::CalcTextSize(name.c_str());
    const MapLabelPlace place = PlaceMapLabel(craft, kCraftRingRadius + 1.0f, extent.x, extent.y, corner, size,
                                              keepOut, keepOutCount);
    // A whole place is exactly as wide as the name; the room worked out from its edges can come out a
    // hair narrower than the measure (float rounding), which must not cut a name that fits.
    const float room = place.whole ? extent.x + 1.0f : place.right - place.left;
    if (room < ImGui::CalcTextSize("\xE2\x80\xA6").x) return;  // not even the ellipsis has room
    const ImU32 colour = IM_COL32(255, 255, 255, 235);
    if (place.alignRight) ui::AddFittedTextEndingAt(drawList, {place.right, place.y}, room, name.c_str(), colour);
    else ui::AddFittedText(drawList, {place.left, place.y}, room, name.c_str(), colour);
}

}  // namespace

void UnloadGroundTrackTexture() {
    render::UnloadTextureBesideFrame(mapTextureCache.texture);
    mapTextureCache = {};
}

void WaitForGroundTrackTexture() { render::WaitForTextureBesideFrame(mapTextureCache.texture); }

void DrawNightShade(ImDrawList* drawList, ImVec2 corner, ImVec2 size, float subSolarLatitude, float subSolarLongitude) {
    if (!drawList) return;
    // Anti-aliased fill would leave faint seams between the strips.
    const ImDrawListFlags saved = drawList->Flags;
    drawList->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (int32_t i = 0; i < kNightShadeStrips; ++i) {
        const NightShadeStrip strip = MakeNightShadeStrip(i, corner, size, subSolarLatitude, subSolarLongitude);
        if (strip.x1 <= strip.x0) continue;
        // The strip's night side as a quad whose edge follows the terminator from side to side.
        const float far = strip.shadeBelowEdge ? size.y + corner.y : corner.y;
        if (strip.edgeLeft == far && strip.edgeRight == far) continue;
        drawList->AddQuadFilled({strip.x0, strip.edgeLeft}, {strip.x1, strip.edgeRight}, {strip.x1, far},
                                {strip.x0, far}, IM_COL32(2, 6, 18, 150));
    }
    drawList->Flags = saved;
}

void DrawTrackPolyline(ImDrawList* drawList, ImVec2 corner, ImVec2 size, const GroundTrackPoint* points, int32_t count,
                       ImU32 color, float thickness, bool dashed) {
    if (!drawList || !points) return;
    for (int32_t i = 1; i < count; ++i) {
        const GroundTrackPoint& a = points[i - 1];
        const GroundTrackPoint& b = points[i];
        if (!TrackSegmentDrawn(i, a.longitude, b.longitude, dashed)) continue;
        drawList->AddLine(EquirectangularPoint(a.latitude, a.longitude, corner, size),
                          EquirectangularPoint(b.latitude, b.longitude, corner, size), color, thickness);
    }
}

void DrawGroundTrackMap(ImDrawList* drawList, const GroundTrack& track, ImVec2 corner, ImVec2 size, bool withWordmark) {
    if (!drawList) return;
    const ImVec2 far{corner.x + size.x, corner.y + size.y};
    drawList->PushClipRect(corner, far, true);

    uint32_t texture = 0;
    if (track.mapTexturePath[0] != '\0') texture = MapTextureFor(track.mapTexturePath);
    if (texture != 0)
        drawList->AddImage(static_cast<ImTextureID>(texture), corner, far, {0, 0}, {1, 1}, IM_COL32_WHITE);
    else
        drawList->AddRectFilled(corner, far, IM_COL32(18, 34, 58, 255));

    if (track.subSolarValid) DrawNightShade(drawList, corner, size, track.subSolarLatitude, track.subSolarLongitude);

    for (int32_t longitude = -150; longitude <= 150; longitude += 30) {
        const float x = EquirectangularPoint(0, static_cast<float>(longitude), corner, size).x;
        drawList->AddLine({x, corner.y}, {x, far.y}, IM_COL32(255, 255, 255, longitude == 0 ? 70 : 30), 1.0f);
    }
    for (int32_t latitude = -60; latitude <= 60; latitude += 30) {
        const float y = EquirectangularPoint(static_cast<float>(latitude), 0, corner, size).y;
        drawList->AddLine({corner.x, y}, {far.x, y}, IM_COL32(255, 255, 255, latitude == 0 ? 70 : 30), 1.0f);
    }

    const int32_t flown = std::clamp(track.flownCount, 0, kGroundTrackPoints);
    const int32_t predicted = std::clamp(track.predictedCount, 0, kGroundTrackPoints);
    DrawTrackPolyline(drawList, corner, size, track.flown, flown, ImGui::ColorConvertFloat4ToU32(ui::kGold), 2.0f,
                      false);
    DrawTrackPolyline(drawList, corner, size, track.predicted, predicted, IM_COL32(38, 217, 255, 230), 1.5f, true);

    // The craft's name keeps clear of the point under the Sun and of the wordmark's plate.
    ScreenBox keepOut[2];
    int32_t keepOutCount = 0;
    if (track.subSolarValid) {
        const ImVec2 sun = EquirectangularPoint(track.subSolarLatitude, track.subSolarLongitude, corner, size);
        drawList->AddCircleFilled(sun, 6.0f, IM_COL32(255, 214, 102, 255));
        drawList->AddCircle(sun, kSunRingRadius, IM_COL32(255, 214, 102, 140), 0, 1.5f);
        const float reach = kSunRingRadius + 1.0f;
        keepOut[keepOutCount++] = {sun.x - reach, sun.y - reach, sun.x + reach, sun.y + reach};
    }
    // The mark sits in the map's bottom-right corner, on Antarctica's ice: on its plate it stays legible.
    const ImVec2 wordmark{far.x - 8.0f, far.y - 8.0f};
    if (withWordmark) {
        DrawWordmarkOnPlate(drawList, wordmark);
        keepOut[keepOutCount++] = WordmarkPlateBox(wordmark);
    }
    if (track.positionValid) {
        const ImVec2 craft = EquirectangularPoint(track.latitude, track.longitude, corner, size);
        drawList->AddCircleFilled(craft, 5.5f, IM_COL32_WHITE);
        drawList->AddCircle(craft, kCraftRingRadius, ImGui::ColorConvertFloat4ToU32(ui::kGold), 0, 2.0f);
        DrawCraftName(drawList, track, craft, corner, size, keepOut, keepOutCount);
    }
    drawList->PopClipRect();

    const ImVec4 border = ui::IsDarkTheme() ? ImVec4(0.25f, 0.34f, 0.40f, 0.6f) : ImVec4(0.478f, 0.478f, 0.447f, 0.6f);
    drawList->AddRect(corner, far, ImGui::ColorConvertFloat4ToU32(border), 0.0f, 0, 1.0f);
}

void DrawGroundTrackWindow(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_TrajectoryMap)) {
        const GroundTrack* track = context.snapshot->groundTrack;
        const ImVec4 titleColor = WindowSecondaryTextColor();
        const ui::UiFontSet& fonts = ui::GetUiFonts();
        if (!track || !track->valid) {
            ui::DrawMonoText("GROUND TRACK", titleColor);
            ImGui::TextColored(ui::MutedTextColor(), "Select a spacecraft to see its track over the body it orbits.");
        } else {
            char title[192];
            std::snprintf(title, sizeof title, "GROUND TRACK  /  %.64s  \xC2\xB7  %.64s", track->bodyName, track->craftName);
            ui::DrawMonoText(title, titleColor);

            const ImVec2 available = ImGui::GetContentRegionAvail();
            const GroundTrackMapBox box = FitGroundTrackMap(available.x, available.y);
            const ImVec2 at = ImGui::GetCursorScreenPos();
            DrawGroundTrackMap(ImGui::GetWindowDrawList(), *track, {at.x + box.leftOffset, at.y}, {box.width, box.height},
                               true);
            ImGui::Dummy({available.x, box.height + 4.0f});

            if (track->positionValid) {
                char line[128];
                FormatGroundTrackPosition(track->latitude, track->longitude, track->altitude, line, sizeof line);
                const bool pushed = ui::PushUiFont(fonts.mono);
                ImGui::TextColored(ui::GetKitColor(ui::KitColor_StrongText), "%s", line);
                ui::PopUiFont(pushed);
                ui::ShowTooltip(
                    "Solid: where the craft has been.  Dashed: where it is predicted to go.  Yellow: the point under the "
                    "Sun.");
            }
        }
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
