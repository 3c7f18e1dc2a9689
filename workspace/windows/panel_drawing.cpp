#include "workspace/windows/panel_drawing.h"

#include <algorithm>

#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::workspace {

void DrawPanelHeading(const char* title, const char* subtitle, const ImVec4& subtitleColor) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const ImVec4 strong = ui::GetKitColor(ui::KitColor_StrongText);
    bool pushed = ui::PushUiFont(fonts.boldDisplay);
    ImGui::TextColored(strong, "%s", title ? title : "");
    ui::PopUiFont(pushed);
    pushed = ui::PushUiFont(fonts.mono);
    ImGui::TextColored(subtitleColor, "%s", subtitle ? subtitle : "");
    ui::PopUiFont(pushed);
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
}

int32_t SparklineStride(int32_t count) { return std::max(1, count / kSparklinePointBudget); }

int32_t RingSparklinePoints(const files::RecordingRing* ring, ImVec2 topLeft, ImVec2 bottomRight, ImVec2* points,
                            int32_t capacity) {
    if (!ring || !points || capacity <= 0) return 0;
    // The run on screen alone: an earlier one has its own times (a restart begins again at T+0) and
    // would be laid outside the card.
    const int32_t first = files::RecordingNewestRunStart(*ring);
    const int32_t count = files::RecordingSampleCount(*ring) - first;
    if (count < 2) return 0;
    const files::RecordedFieldRange altitudes = files::FindRecordedFieldRange(*ring, 0, first, first + count);
    const double lowest = altitudes.low, highest = altitudes.high;
    const double firstTime = ring->samples[files::RecordingSampleIndex(*ring, first)].time;
    const double lastTime = ring->samples[files::RecordingSampleIndex(*ring, first + count - 1)].time;
    const double timeSpan = std::max(lastTime - firstTime, 1e-6);
    const double altitudeSpan = std::max(highest - lowest, 1.0);
    const double width = bottomRight.x - topLeft.x, height = bottomRight.y - topLeft.y;
    const int32_t stride = SparklineStride(count);
    int32_t written = 0;
    for (int32_t k = 0; k < count && written < capacity; k += stride) {
        const files::TelemetrySample& sample = ring->samples[files::RecordingSampleIndex(*ring, first + k)];
        const double x = topLeft.x + (sample.time - firstTime) / timeSpan * width;
        const double y = bottomRight.y - (sample.altitude - lowest) / altitudeSpan * height;
        points[written++] = {static_cast<float>(x), static_cast<float>(y)};
    }
    return written;
}

void DrawRingSparkline(const files::RecordingRing* ring, ImVec2 topLeft, ImVec2 bottomRight) {
    // A whole-number stride takes at most 2 x 400 - 1 points (799 samples at stride 1).
    ImVec2 points[2 * kSparklinePointBudget];
    const int32_t count = RingSparklinePoints(ring, topLeft, bottomRight, points, 2 * kSparklinePointBudget);
    if (count < 2) return;
    // Point i is sample first + i x stride of the newest run: the line breaks between two points with
    // a gap in the recording between their samples (files::NextRecordingGap), as every chart does.
    const int32_t first = files::RecordingNewestRunStart(*ring);
    const int32_t stride = SparklineStride(files::RecordingNewestRunCount(*ring));
    const ImU32 colour = ui::ToU32Color(ui::kGold);
    int32_t from = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t sample = first + i * stride;
        const bool gap = i < count && files::NextRecordingGap(*ring, sample - stride + 1, sample + 1) <= sample;
        if (i < count && !gap) continue;
        if (i - from >= 2)
            ImGui::GetWindowDrawList()->AddPolyline(points + from, i - from, colour, ImDrawFlags_None, 1.6f);
        from = i;
    }
}

}  // namespace tavrin::workspace
