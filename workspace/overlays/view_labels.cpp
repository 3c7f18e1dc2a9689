/*
 * Paints rings, cross markers and labels into one clip rectangle, and settles the label layout
 * before any text is drawn. Label boxes are measured, stacked downwards and tested against the
 * keep-out boxes; the boxes that pass then decide which crosses are left out. Text is painted
 * last, at the stacked positions, so it lies over rings and crosses. The box helpers share one
 * rule: boxes that only touch do not meet.
 */
#include "workspace/overlays/view_labels.h"

#include <algorithm>
#include <cfloat>

#include "ui/fonts.h"
#include "workspace/overlays/view_overlay_items.h"

namespace tavrin::workspace {

static constexpr float kViewMarkerHalf = 4.0f;  // an event's cross spans 8 pixels each way

static ImU32 ItemColor(const double color[3], float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(static_cast<float>(color[0]), static_cast<float>(color[1]),
                                                 static_cast<float>(color[2]), alpha));
}

bool ViewRingSegmentDrawn(const ViewRing& ring, int32_t j) {
    const int32_t count = std::clamp(ring.pointCount, 0, kViewRingPoints);
    // This also returns for an empty ring, before the modulo below could divide by zero. With 160
    // points, j = 159 joins the last point to point 0 and closes the ring.
    if (j < 0 || j >= count) return false;
    return ring.visible[j] && ring.visible[(j + 1) % count];
}

bool ScreenBoxesMeet(const ScreenBox& a, const ScreenBox& b) {
    // Strict comparisons: boxes spanning 0 to 10 and 10 to 20 do not meet. Stacking with a gap of
    // 0 relies on this, as a box just moved would otherwise still count as meeting.
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Example with gap 1 and three boxes in one column at y 0-14, 5-19 and 10-24. The second moves
// down 10 to 15-29. The third first clears box 0 by moving to 15-29, then meets box 1 and moves to
// 30-44; its next pass moves nothing and ends the loop. The x range never changes.
void StackScreenBoxes(ScreenBox* boxes, int32_t count, float gap) {
    if (!boxes) return;
    for (int32_t i = 1; i < count; ++i) {
        ScreenBox& box = boxes[i];
        // Each move clears one earlier box and only goes down, so i passes settle it.
        for (int32_t pass = 0; pass < i; ++pass) {
            bool moved = false;
            for (int32_t j = 0; j < i; ++j) {
                if (!ScreenBoxesMeet(box, boxes[j])) continue;
                const float shift = boxes[j].y1 + gap - box.y0;
                box.y0 += shift;
                box.y1 += shift;
                moved = true;
            }
            if (!moved) break;
        }
    }
}

// A box exactly `gap` pixels away counts as clear. With a null `keepOut` the result is true
// whatever `count` says.
bool ScreenBoxClearOf(const ScreenBox& box, const ScreenBox* keepOut, int32_t count, float gap) {
    const ScreenBox padded{box.x0 - gap, box.y0 - gap, box.x1 + gap, box.y1 + gap};
    for (int32_t i = 0; keepOut && i < count; ++i)
        if (ScreenBoxesMeet(padded, keepOut[i])) return false;
    return true;
}

// The outputs are written even when the result is false, and may then be inverted. A view from x
// 100 to 900 with a clip from 0 to 500 gives 100 to 500.
bool ViewLabelClip(const ViewOverlayItems& items, ImVec2 clipMin, ImVec2 clipMax, ImVec2& outMin, ImVec2& outMax) {
    outMin = {std::max(items.viewX, clipMin.x), std::max(items.viewY, clipMin.y)};
    outMax = {std::min(items.viewX + items.viewWidth, clipMax.x), std::min(items.viewY + items.viewHeight, clipMax.y)};
    return outMax.x > outMin.x && outMax.y > outMin.y;
}

void DrawViewLabels(ImDrawList* drawList, const ViewOverlayItems* items, ImVec2 clipMin, ImVec2 clipMax,
                    const ScreenBox* keepOut, int32_t keepOutCount) {
    if (!drawList || !items || !items->valid) return;
    ImVec2 low{}, high{};
    if (!ViewLabelClip(*items, clipMin, clipMax, low, high)) return;
    // Also intersected with the clip already in force. Any return added below has to pop it first.
    drawList->PushClipRect(low, high, true);

    const int32_t ringCount = std::clamp(items->ringCount, 0, kMaxViewRings);
    for (int32_t r = 0; r < ringCount; ++r) {
        const ViewRing& ring = items->rings[r];
        const ImU32 color = ItemColor(ring.color, 0.75f);
        const int32_t count = std::clamp(ring.pointCount, 0, kViewRingPoints);
        for (int32_t j = 0; j < count; ++j) {
            if (!ViewRingSegmentDrawn(ring, j)) continue;
            const int32_t k = (j + 1) % count;
            drawList->AddLine({ring.x[j], ring.y[j]}, {ring.x[k], ring.y[k]}, color, 1.2f);
        }
    }

    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const int32_t labelCount = std::clamp(items->labelCount, 0, kMaxViewLabels);
    ImFont* labelFonts[kMaxViewLabels];
    const char* labelEnds[kMaxViewLabels];
    ScreenBox boxes[kMaxViewLabels];
    for (int32_t i = 0; i < labelCount; ++i) {
        const ViewLabel& label = items->labels[i];
        // The same two sizes are chosen again when the text is drawn; if they differ, the boxes no
        // longer fit the text.
        const float size = label.emphasised ? 15.0f : 14.0f;
        ImFont* font = label.emphasised ? fonts.bold : fonts.regular;
        if (!font) font = ImGui::GetIO().FontDefault ? ImGui::GetIO().FontDefault : ImGui::GetFont();
        const char* end = label.text;
        while (end < label.text + kViewLabelTextBytes && *end) ++end;  // never past the field
        const float scaled = ui::FontScale(font, size);
        const ImVec2 extent = font->CalcTextSizeA(scaled, FLT_MAX, 0.0f, label.text, end);
        labelFonts[i] = font;
        labelEnds[i] = end;
        // label.y is the vertical middle: at y 100 and size 14 the box starts at 93. Its bottom
        // comes from the measured height.
        boxes[i] = {label.x, label.y - size / 2.0f, label.x + extent.x, label.y - size / 2.0f + extent.y};
    }
    // All labels are stacked before the keep-out test, so a label left out later still holds its
    // place and those below it do not move up.
    StackScreenBoxes(boxes, labelCount, 1.0f);
    // Holds the drawn labels only, so a label that was left out cannot hide a cross.
    ScreenBox shown[kMaxViewLabels];
    int32_t shownCount = 0;
    bool drawn[kMaxViewLabels] = {};
    for (int32_t i = 0; i < labelCount; ++i) {
        drawn[i] = ScreenBoxClearOf(boxes[i], keepOut, keepOutCount, 4.0f);  // clear of the texts' backings too
        if (drawn[i]) shown[shownCount++] = boxes[i];
    }

    // An event's cross that a shown label covers is left out: it would strike the name through.
    const int32_t markerCount = std::clamp(items->markerCount, 0, kMaxViewMarkers);
    for (int32_t m = 0; m < markerCount; ++m) {
        const ViewMarker& marker = items->markers[m];
        const ScreenBox cross{marker.x - kViewMarkerHalf, marker.y - kViewMarkerHalf, marker.x + kViewMarkerHalf,
                              marker.y + kViewMarkerHalf};
        if (!ScreenBoxClearOf(cross, shown, shownCount, 1.0f)) continue;
        const ImU32 color = ItemColor(marker.color, 1.0f);
        drawList->AddLine({cross.x0, cross.y0}, {cross.x1, cross.y1}, color, 1.6f);
        drawList->AddLine({cross.x0, cross.y1}, {cross.x1, cross.y0}, color, 1.6f);
    }

    for (int32_t i = 0; i < labelCount; ++i) {
        if (!drawn[i]) continue;
        const ViewLabel& label = items->labels[i];
        const float size = label.emphasised ? 15.0f : 14.0f;
        drawList->AddText(labelFonts[i], ui::FontScale(labelFonts[i], size), {boxes[i].x0, boxes[i].y0},
                          ItemColor(label.color, label.emphasised ? 1.0f : 0.85f), label.text, labelEnds[i]);
    }
    drawList->PopClipRect();
}

}  // namespace tavrin::workspace
