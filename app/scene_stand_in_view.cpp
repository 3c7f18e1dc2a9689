#include "app/scene_stand_in_view.h"

#include <algorithm>
#include <cmath>

#include "app/ui/fonts.h"
#include "app/ui/palette.h"

namespace tavrin::app {

using engine::core::Vec3;
using engine::scene::SceneBody;

namespace {

struct Projection { Vec3 centre; double pixelsPerUnit; ImVec2 middle; };

ImVec2 Project(const Projection& p, Vec3 position) {
    return {static_cast<float>(p.middle.x + (position.x - p.centre.x) * p.pixelsPerUnit),
            static_cast<float>(p.middle.y + (position.z - p.centre.z) * p.pixelsPerUnit)};
}

// Labels go straight into the draw list: the view draws outside any window.
void Label(ImDrawList* drawList, ImFont* font, ImVec2 at, const char* text, ImVec4 color) {
    const float size = font ? ui::FontScale(font, 12.0f) : ImGui::GetFontSize();
    drawList->AddText(font, size, at, ImGui::GetColorU32(color), text);
}

double PlanarDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

ImU32 Packed(const double (&c)[3], float alpha) {
    return ImGui::GetColorU32(ImVec4(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), alpha));
}

}  // namespace

void DrawSceneStandInView(ImDrawList* drawList, ImVec2 origin, ImVec2 size, const MissionRuntime& mission) {
    const engine::scene::SimulationScene& scene = mission.scene;
    const SceneBody* reference = engine::scene::FindSceneBody(scene, mission.referenceBodyId);
    Projection p{reference ? reference->position : Vec3{0, 0, 0}, 1.0, {origin.x + size.x * 0.5f, origin.y + size.y * 0.5f}};
    // Framed on the reference body, the vehicles and their trails; other bodies
    // outside that frame are marked at its edge.
    double extent = reference ? reference->drawnRadius : 0.0;
    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual || body.gravitating) continue;
        extent = std::max(extent, PlanarDistance(body.position, p.centre) + body.drawnRadius);
    }
    int32_t ringIndex = 0;
    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual || ringIndex == mission.trailCount) continue;
        const TrailRing& ring = mission.trails[ringIndex++];
        if (body.gravitating) continue;
        for (int32_t i = 0; i < ring.count; ++i)
            extent = std::max(extent, PlanarDistance(ring.drawPositions[i], p.centre));
    }
    p.pixelsPerUnit = extent > 0.0 ? 0.46 * std::min(size.x, size.y) / (extent * 1.05) : 1.0;

    drawList->PushClipRect(origin, {origin.x + size.x, origin.y + size.y}, true);
    const ui::UiFontSet& fonts = ui::GetKitFonts();
    int32_t vehicle = 0;
    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual) continue;
        const ImVec2 at = Project(p, body.position);
        if (body.gravitating) {
            const double color[3] = {body.color[0], body.color[1], body.color[2]};
            const float radius = std::max(3.0f, static_cast<float>(body.drawnRadius * p.pixelsPerUnit));
            const bool inside = at.x + radius >= origin.x && at.x - radius <= origin.x + size.x &&
                                at.y + radius >= origin.y && at.y - radius <= origin.y + size.y;
            if (inside) {
                drawList->AddCircleFilled(at, radius, Packed(color, 1.0f), 96);
                const float offset = std::min(radius * 0.7f, 200.0f) + 10;
                Label(drawList, fonts.dense, {at.x + offset, at.y + offset + 4}, body.name, {0.62f, 0.68f, 0.78f, 1.0f});
            } else {
                // Off the frame: a marker on the edge, in the body's direction.
                const float dx = at.x - p.middle.x, dy = at.y - p.middle.y;
                const float k = std::min((size.x * 0.5f - 40) / std::max(std::fabs(dx), 1e-3f),
                                         (size.y * 0.5f - 24) / std::max(std::fabs(dy), 1e-3f));
                const ImVec2 edge = {p.middle.x + dx * k, p.middle.y + dy * k};
                drawList->AddCircleFilled(edge, 6.0f, Packed(color, 1.0f), 24);
                Label(drawList, fonts.dense, {edge.x + 10, edge.y - 7}, body.name, {0.62f, 0.68f, 0.78f, 1.0f});
            }
        }
    }
    // Trails over the discs and under the vehicles, oldest point first.
    std::vector<ImVec2> points;
    for (int32_t t = 0; t < mission.trailCount; ++t) {
        const TrailRing& ring = mission.trails[t];
        if (!ring.visible || ring.count < 2) continue;
        points.clear();
        const int32_t first = ring.count < kTrailCapacity ? 0 : ring.head;
        for (int32_t k = 0; k < ring.count; ++k)
            points.push_back(Project(p, ring.drawPositions[(first + k) % kTrailCapacity]));
        drawList->AddPolyline(points.data(), static_cast<int>(points.size()), Packed(ring.color, 0.9f), 0, 2.0f);
    }
    for (const SceneBody& body : scene.bodies) {
        if (!body.hasVisual || body.gravitating) continue;
        const ImVec2 at = Project(p, body.position);
        if (body.physicsLinked) {
            static const double kVehicleColors[5][3] = {
                {1.0, 0.3, 0.27}, {0.36, 0.8, 0.42}, {0.98, 0.72, 0.22}, {0.72, 0.56, 1.0}, {1.0, 0.5, 0.8}};
            const ImU32 color = Packed(kVehicleColors[vehicle % 5], 1.0f);
            drawList->AddRectFilled({at.x - 4, at.y - 4}, {at.x + 4, at.y + 4}, color);
            Label(drawList, fonts.dense, {at.x + 10, at.y - 20}, body.name, ui::GetKitColor(ui::KitColor_StrongText));
            ++vehicle;
        }
    }
    // Engine events in age order.
    const EventRing& events = mission.events;
    for (int32_t k = 0; k < events.count; ++k) {
        const int32_t index = events.count < kEventRingCapacity ? k : (events.head + k) % kEventRingCapacity;
        const ImVec2 at = Project(p, events.entries[index].worldPosition);
        drawList->AddQuadFilled({at.x, at.y - 5}, {at.x + 5, at.y}, {at.x, at.y + 5}, {at.x - 5, at.y},
                                ImGui::GetColorU32(ui::kGold));
    }
    drawList->PopClipRect();
}

}  // namespace tavrin::app
