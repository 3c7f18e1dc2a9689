#include "workspace/windows/data_window_style.h"

#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/workspace_actions.h"

namespace tavrin::workspace {

namespace {

ImVec4 ByTheme(ImVec4 dark, ImVec4 white) { return ui::IsDarkTheme() ? dark : white; }

}  // namespace

ImVec4 CardBorderColor(float alpha) {
    ImVec4 colour = ByTheme({0.25f, 0.34f, 0.4f, 1.0f}, {0.478f, 0.478f, 0.447f, 1.0f});
    colour.w = alpha;
    return colour;
}

ImVec4 QuietCardColor() { return ByTheme({0.02f, 0.03f, 0.04f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}); }

ImVec4 LabelGreyColor() { return ByTheme({0.58f, 0.63f, 0.68f, 1.0f}, {0.478f, 0.478f, 0.447f, 1.0f}); }

ImVec4 StripHintColor() { return ByTheme({0.88f, 0.93f, 0.96f, 0.82f}, {0.957f, 0.949f, 0.933f, 0.82f}); }

ImVec4 StrongTextColor() { return ui::GetKitColor(ui::KitColor_StrongText); }

void DrawMonoLabel(const char* text, const ImVec4& color) {
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
    ImGui::TextColored(color, "%s", text);
    ui::PopUiFont(pushed);
}

void DrawWrappedColored(const char* text, const ImVec4& color) {
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

void DrawWrappedHint(const char* text) { DrawWrappedColored(text, ui::MutedTextColor()); }

void DrawWindowStatusStrip(const char* state, const char* hint, const ImVec4& hintColor) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec4 fill = ui::IsDarkTheme() ? ImVec4(0.012f, 0.018f, 0.024f, 1.0f)
                                               : ImVec4(0.031f, 0.031f, 0.031f, 1.0f);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled({origin.x - 12.0f, origin.y}, {origin.x + width + 12.0f, origin.y + 26.0f},
                            ui::ToU32Color(fill));
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
    drawList->AddText({origin.x, origin.y + 5.0f}, ui::ToU32Color(ui::GoldColor(1.0f)), state);
    // A message longer than the strip is cut at its end and shown whole on hover.
    ui::AddFittedText(drawList, {origin.x + 260.0f, origin.y + 5.0f}, width - 260.0f, hint, ui::ToU32Color(hintColor));
    ui::PopUiFont(pushed);
    ImGui::Dummy({width, 26.0f});
}

void PushActionOnly(ActionQueue& queue, int32_t action) { PushActionRequest(queue, MakeActionRequest(action)); }

void PushPaused(ActionQueue& queue, bool paused) {
    ActionRequest request;
    MakeFlagRequest(request, ActionId_SetPaused, paused);
    PushActionRequest(queue, request);
}

void PushTimeScale(ActionQueue& queue, double timeScale) {
    ActionRequest request;
    MakeValueRequest(request, ActionId_SetTimeScale, timeScale);
    PushActionRequest(queue, request);
}

}  // namespace tavrin::workspace
