/*
 * Draws the full-screen presentation: a large view, title texts, an exit button, a craft panel, a
 * corner inset with the other view, and a control bar. DrawPresentationMode reads the keys,
 * computes the inset's geometry once and hands it to the parts, so that the large view leaves an
 * opening where the inset lies. The large view and titles go to ImGui's background draw list in
 * painting order; the panels are ImGui windows above it. Simulation changes and leaving the mode
 * are queued, while the choice of view and hiding are written straight to the interface state.
 */
#include "workspace/chrome/presentation_mode.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/run_store.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "ui/unit_format.h"
#include "workspace/chrome/model_badge.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/dock_layout.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/overlays/view_overlay_items.h"
#include "workspace/overlays/ground_track.h"
#include "workspace/windows/ground_track_map.h"

namespace tavrin::workspace {

// [SECTION] Colours (the same in both themes: the presentation is always dark)
static constexpr ImVec4 kTitleColor = {0.92f, 0.92f, 0.92f, 1.0f};
static constexpr ImVec4 kSecondaryColor = {0.62f, 0.64f, 0.66f, 1.0f};
// Opaque, since it has to cover the 3D scene when the ground track is the large view; the panel
// colour below lets 14 percent of what lies behind it through.
static constexpr ImVec4 kTrackBackground = {0.031f, 0.031f, 0.031f, 1.0f};
static constexpr ImVec4 kPanelBackground = {0.035f, 0.035f, 0.035f, 0.86f};
static constexpr ImVec4 kPanelBorder = {1.0f, 1.0f, 1.0f, 0.22f};

// [SECTION] Small parts

bool PresentationButton(const char* label, bool highlighted, bool enabled) {
    // The four colours pushed here must equal the count given to PopStyleColor below, or the style
    // would carry over into later widgets.
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(1, 1, 1, 0.08f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(1, 1, 1, 0.14f));
    ImGui::PushStyleColor(ImGuiCol_Text, highlighted ? ui::kGold : kTitleColor);
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ui::KitButton(label);
    ImGui::EndDisabled();
    ImGui::PopStyleColor(4);
    return clicked && enabled;
}

// Prints one row of label and value. The value starts 126 pixels from the window's left edge
// whatever the label's length, so the values line up; a longer label would run into its value.
void PresentationField(const char* label, const char* value) {
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
    ImGui::TextColored(kTitleColor, "%s", label);
    ImGui::SameLine(126.0f);
    ImGui::TextColored(kTitleColor, "%s", value);
    ui::PopUiFont(pushed);
}

// Fits a map twice as wide as it is high into the given box and centres it. A box of 1000 by 400
// gives a height of min(500, 400) = 400, a map of 800 by 400 and a left margin of 100. A null or
// invalid track gives a line of text instead.
void DrawPresentationTrack(ImDrawList* drawList, const GroundTrack* track, ImVec2 position, ImVec2 size) {
    if (!track || !track->valid) {
        drawList->AddText({position.x + 4.0f, position.y + 4.0f}, ui::ToU32Color(kSecondaryColor),
                          "No spacecraft to track.");
        return;
    }
    const float mapHeight = std::min(size.x * 0.5f, size.y);
    const ImVec2 mapSize = {2.0f * mapHeight, mapHeight};
    const ImVec2 corner = {position.x + (size.x - mapSize.x) * 0.5f, position.y + (size.y - mapSize.y) * 0.5f};
    DrawGroundTrackMap(drawList, *track, corner, mapSize, false);
}

// Copies text in capitals, cut to size - 1 characters and terminated; null gives an empty string,
// and size must be at least 1. The cast to unsigned char matters because toupper is undefined for
// most negative values, which the bytes of UTF-8 text can be as plain char.
static void UpperInto(const char* text, char* out, size_t size) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    out[i] = '\0';
}

// [SECTION] The parts of the layout

static void DrawLargeView(ToolWindowContext& context, const PresentationInset& inset, bool trackLarge, bool hidden) {
    const WorkspaceSnapshot& s = *context.snapshot;
    const float w = context.viewportWidth, h = context.viewportHeight;
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    if (trackLarge) {
        const ImU32 fill = ui::ToU32Color(kTrackBackground);
        if (hidden) {
            background->AddRectFilled({0, 0}, {w, h}, fill);
        } else {
            // Around the inset's opening, where the scene shows through.
            const ImVec2 a = {inset.opening.x, inset.opening.y};
            const ImVec2 b = {inset.opening.x + inset.opening.width, inset.opening.y + inset.opening.height};
            // Four strips that meet at the opening's edges: full width above and below it, then
            // left and right of it between a.y and b.y.
            background->AddRectFilled({0, 0}, {w, a.y}, fill);
            background->AddRectFilled({0, b.y}, {w, h}, fill);
            background->AddRectFilled({0, a.y}, {a.x, b.y}, fill);
            background->AddRectFilled({b.x, a.y}, {w, b.y}, fill);
        }
        // Hidden, the map area keeps 24 pixels on each side. Otherwise it starts at 110, under the
        // title texts, and ends 20 above the inset: with inset.top at 700 it is 570 high and stops
        // at 680. The floor of 80 keeps the height positive in a small viewport.
        if (hidden) DrawPresentationTrack(background, s.groundTrack, {24, 24}, {w - 48, std::max(h - 48, 80.0f)});
        else DrawPresentationTrack(background, s.groundTrack, {24, 110}, {w - 48, std::max(inset.top - 130, 80.0f)});
    } else if (s.overlayItems) {
        // The labels lie under the panels, the bar and the title lines: one that would meet them is left
        // out rather than half hidden or printed over the title's texts.
        ScreenBox keepOut[5];
        // The boxes repeat the positions used by DrawTitleLine, DrawExitButton, DrawCraftPanel,
        // DrawInset and DrawControlBar, so a part that moves there has to move here too. They fill
        // all five places of the array; when the panels are hidden the count stays 0 and no area
        // is kept free.
        int32_t count = 0;
        if (!hidden) {
            keepOut[count++] = {0.0f, 0.0f, std::max(w * 0.5f, 480.0f), 100.0f};     // the title lines
            keepOut[count++] = {w - 230.0f, 0.0f, w, 50.0f};                           // EXIT PRESENTATION
            keepOut[count++] = {24.0f, inset.top, 374.0f, inset.top + inset.height};  // the craft panel
            keepOut[count++] = {inset.left, inset.top, inset.left + inset.width, inset.top + inset.height};
            keepOut[count++] = {(w - 520.0f) * 0.5f, inset.barTop, (w + 520.0f) * 0.5f, inset.barTop + 40.0f};
        }
        DrawViewLabels(background, s.overlayItems, {0, 0}, {w, h}, keepOut, count);
    }
}

// A dark plate under a text drawn straight over the scene, so it stays legible over a lit planet or a
// bright sky; `min` and `max` bound the text.
static void AddTextBacking(ImDrawList* drawList, ImVec2 min, ImVec2 max) {
    // Grows the plate past the text by 8 pixels at the sides and 4 above and below. It has to be
    // added before the text, because a draw list paints in the order of its calls.
    drawList->AddRectFilled({min.x - 8.0f, min.y - 4.0f}, {max.x + 8.0f, max.y + 4.0f}, ui::ToU32Color(kPanelBackground),
                            2.0f);
}

// Measures the texts first, each under its own font because CalcTextSize uses the current one,
// then adds the plates and after them the texts. The first row keeps gaps of 18 pixels: a product
// name 120 wide ends at 24 + 120 = 144, the mission starts at 120 + 42 = 162, and if that is 200
// wide it ends at 362 and the scope starts at 120 + 200 + 60 = 380.
static void DrawTitleLine(const WorkspaceSnapshot& s, bool trackLarge) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    const ImU32 title = ui::ToU32Color(kTitleColor);
    bool pushed = ui::PushUiFont(fonts.boldDisplay);
    const ImVec2 product = ImGui::CalcTextSize("Tavrin OVL");
    ui::PopUiFont(pushed);
    char mission[128];
    UpperInto(s.missionName, mission, sizeof mission);
    pushed = ui::PushUiFont(fonts.bold);
    const ImVec2 missionSize = ImGui::CalcTextSize(mission);
    ui::PopUiFont(pushed);
    char badge[40], scope[96];
    UpperInto(s.evidenceBadge, badge, sizeof badge);
    // Without a run store the number is 0, shown as RUN 00; run 7 shows as RUN 07.
    const int32_t run = s.runStore ? s.runStore->currentRun.number : 0;
    std::snprintf(scope, sizeof scope, "%s SCOPE  \xC2\xB7  RUN %02d", badge, run);
    char view[128], name[96];
    if (trackLarge) {
        const bool tracked = s.groundTrack && s.groundTrack->valid;
        UpperInto(tracked ? s.groundTrack->craftName : "-", name, sizeof name);
        std::snprintf(view, sizeof view, "GROUND TRACK  /  %s", name);
    } else {
        const WorkspaceObjectRow* row = SelectedObjectRow(s);
        UpperInto((row && row->frameText[0]) ? row->frameText : "Scenario inertial", name, sizeof name);
        std::snprintf(view, sizeof view, "3D WORLD  /  %s", name);
    }
    pushed = ui::PushUiFont(fonts.mono);
    const ImVec2 scopeSize = ImGui::CalcTextSize(scope), viewSize = ImGui::CalcTextSize(view);
    const float scopeX = product.x + missionSize.x + 60.0f;
    // The fonts can differ in height and the texts start at 16 or 19, so the plate reaches down to
    // the lowest of the three bottoms.
    const float rowBottom = std::max({16.0f + product.y, 19.0f + missionSize.y, 19.0f + scopeSize.y});
    AddTextBacking(background, {24.0f, 16.0f}, {scopeX + scopeSize.x, rowBottom});
    AddTextBacking(background, {24.0f, 76.0f}, {24.0f + viewSize.x, 76.0f + viewSize.y});
    background->AddText({scopeX, 19}, ui::ToU32Color(ui::kGold), scope);
    background->AddText({24, 76}, title, view);
    ui::PopUiFont(pushed);
    pushed = ui::PushUiFont(fonts.boldDisplay);
    background->AddText({24, 16}, title, "Tavrin OVL");
    ui::PopUiFont(pushed);
    pushed = ui::PushUiFont(fonts.bold);
    background->AddText({product.x + 42.0f, 19}, title, mission);
    ui::PopUiFont(pushed);
}

static void DrawExitButton(ToolWindowContext& context) {
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
    ImGui::SetNextWindowPos({context.viewportWidth - 220.0f, 10.0f}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({210.0f, 36.0f}, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    if (ImGui::Begin("##presentation_exit", nullptr, flags)) {
        const char* label = "EXIT PRESENTATION  \xC3\x97";
        const ImVec2 text = ImGui::CalcTextSize(label);
        ImGui::SetCursorPosX(ImGui::GetWindowWidth() - text.x - 24.0f);
        // The button's face is see-through: a plate under it keeps the label legible on any sky.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        // Sized like a standard ImGui button, text plus frame padding, and added before the button
        // so that it lies underneath.
        ImGui::GetWindowDrawList()->AddRectFilled(at, {at.x + text.x + 2.0f * padding.x, at.y + ImGui::GetFrameHeight()},
                                                  ui::ToU32Color(kPanelBackground), 2.0f);
        if (PresentationButton(label, false, true)) PushFlagRequest(*context.queue, ActionId_SetPresentationMode, false);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Esc leaves presentation.  B hides everything but the view.");
    }
    // ImGui wants End after every Begin, also when Begin returned false, so this stands outside
    // the condition.
    ImGui::End();
    ImGui::PopStyleVar();
}

// Opens a fixed panel and returns whether its contents need drawing. It leaves three style
// variables and two colours pushed, which EndPanel takes off, so EndPanel must follow whatever
// this returns.
static bool BeginPanel(const char* name, ImVec2 position, ImVec2 size, bool transparent) {
    ImGui::SetNextWindowPos(position, ImGuiCond_Always);
    ImGui::SetNextWindowSize(size, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {16.0f, 14.0f});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, transparent ? ImVec4(0, 0, 0, 0) : kPanelBackground);
    ImGui::PushStyleColor(ImGuiCol_Border, kPanelBorder);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse;
    return ImGui::Begin(name, nullptr, flags);
}

static void EndPanel() {
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
}

static void DrawCraftPanel(const WorkspaceSnapshot& s, const PresentationInset& inset) {
    if (BeginPanel("##presentation_craft", {24.0f, inset.top}, {350.0f, inset.height}, false)) {
        const WorkspaceObjectRow* row = SelectedObjectRow(s);
        char name[96];
        if (row) UpperInto(row->name, name, sizeof name);
        else std::snprintf(name, sizeof name, "No spacecraft");
        const bool pushed = ui::PushUiFont(ui::GetUiFonts().boldDisplay);
        ImGui::TextColored(kTitleColor, "%s", name);
        ui::PopUiFont(pushed);
        ImGui::Spacing();
        char value[64];
        if (row && row->hasAltitude) {
            // Metres become kilometres: 408000 prints as 408.0 km, and a speed of 7660 further
            // down as 7.66 km/s.
            std::snprintf(value, sizeof value, "%.1f km", row->altitude / 1000.0);
            PresentationField("ALTITUDE", value);
        }
        if (row && row->body) {
            std::snprintf(value, sizeof value, "%.2f km/s", row->relativeSpeed / 1000.0);
            PresentationField("VELOCITY", value);
        }
        PresentationField("PROPAGATION", ModelBadgeText(s).c_str());
        std::snprintf(value, sizeof value, "T+ %s", s.clockText);
        PresentationField("MISSION TIME", value);
        if (s.utcText[0] != '\0') PresentationField("DATE", s.utcText);
    }
    EndPanel();
}

// Shows in the corner whichever view is not large. With the track large the panel has no fill, so
// the scene shows through the opening DrawLargeView left; otherwise a small map is drawn with the
// run state below it.
static void DrawInset(const WorkspaceSnapshot& s, const PresentationInset& inset, bool trackLarge) {
    if (BeginPanel("##presentation_corner", {inset.left, inset.top}, {inset.width, inset.height}, trackLarge)) {
        const bool pushed = ui::PushUiFont(ui::GetUiFonts().bold);
        ImGui::TextColored(kTitleColor, "%s", trackLarge ? "3D WORLD" : "GROUND TRACK");
        ui::PopUiFont(pushed);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        if (trackLarge) {
            if (s.overlayItems)
                DrawViewLabels(drawList, s.overlayItems, {inset.left, inset.top},
                               {inset.left + inset.width, inset.top + inset.height});
        } else {
            // Draw lists take screen coordinates, hence the inset's corner is added. The map area
            // begins 38 pixels down, under the heading, and ends 32 above the bottom, which leaves
            // the status text, starting 26 above it, a line of its own.
            DrawPresentationTrack(drawList, s.groundTrack, {inset.left + 14.0f, inset.top + 38.0f},
                                  {inset.width - 28.0f, inset.height - 70.0f});
            const bool monoPushed = ui::PushUiFont(ui::GetUiFonts().mono);
            drawList->AddText({inset.left + 16.0f, inset.top + inset.height - 26.0f}, ui::ToU32Color(kSecondaryColor),
                              s.paused ? "PAUSED" : "LIVE");
            ui::PopUiFont(monoPushed);
        }
    }
    EndPanel();
}

static void DrawControlBar(ToolWindowContext& context, const PresentationInset& inset) {
    const WorkspaceSnapshot& s = *context.snapshot;
    WorkspaceUiState& state = *context.uiState;
    ActionQueue& queue = *context.queue;
    ImGui::SetNextWindowPos({(context.viewportWidth - 520.0f) * 0.5f, inset.barTop}, ImGuiCond_Always);
    ImGui::SetNextWindowSize({520.0f, 40.0f}, ImGuiCond_Always);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {12.0f, 6.0f});
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kPanelBackground);
    ImGui::PushStyleColor(ImGuiCol_Border, kPanelBorder);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse;
    if (ImGui::Begin("##presentation_bar", nullptr, flags)) {
        const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
        const double scale = s.timeWarp;
        ActionRequest request;
        ImGui::SetCursorPosX(48.0f);
        // Halves the warp, and is disabled at 0.125 or less: from 1 the steps are 0.5, 0.25 and
        // 0.125. The doubling below sets no upper limit here.
        if (PresentationButton("<##present_slower", false, scale > 0.125)) {
            MakeValueRequest(request, ActionId_SetTimeScale, scale * 0.5);
            PushActionRequest(queue, request);
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Slower");
        ImGui::SameLine(0.0f, 8.0f);
        if (PresentationButton(s.paused ? "PLAY  >##present_play" : "PAUSE  ||##present_play", true, true))
            PushFlagRequest(queue, ActionId_SetPaused, !s.paused);
        ImGui::SameLine(0.0f, 8.0f);
        if (PresentationButton(">##present_faster", false, true)) {
            MakeValueRequest(request, ActionId_SetTimeScale, scale * 2.0);
            PushActionRequest(queue, request);
        }
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Faster");
        ImGui::SameLine(0.0f, 8.0f);
        ImGui::AlignTextToFramePadding();
        char warp[32], shown[64];
        std::snprintf(warp, sizeof warp, "%gx", scale);
        ui::FormatWarpShown(warp, s.flownWarp, "x", shown, sizeof shown);
        ImGui::TextColored(kSecondaryColor, "%s", shown);
        ImGui::SameLine(0.0f, 22.0f);
        // The view is changed after the other parts have been drawn, so the large view and the
        // inset change places in the next frame.
        if (PresentationButton("3D##present_3d", state.presentationView == PresentationView_World3D, true))
            state.presentationView = PresentationView_World3D;
        ImGui::SameLine(0.0f, 2.0f);
        ImGui::TextColored(kSecondaryColor, "\xC2\xB7");
        ImGui::SameLine(0.0f, 2.0f);
        if (PresentationButton("2D##present_2d", state.presentationView == PresentationView_GroundTrack, true))
            state.presentationView = PresentationView_GroundTrack;
        ImGui::SameLine(0.0f, 22.0f);
        char recordLabel[32];
        // The trailing spaces leave room at the button's right end for the dot drawn below.
        std::snprintf(recordLabel, sizeof recordLabel, "%s     ##present_rec",
                      s.recordingOn ? RecordingOnLabel(s, true) : "REC");
        if (PresentationButton(recordLabel, s.recordingOn, true))
            PushFlagRequest(queue, s.recordingOn ? ActionId_StopRecording : ActionId_StartRecording, false);
        // The rectangle is that of the last item, so this has to come straight after the record
        // button. The dot's centre sits 14 pixels from the right edge, at half height.
        const ImVec2 recMin = ImGui::GetItemRectMin(), recMax = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddCircleFilled({recMax.x - 14.0f, (recMin.y + recMax.y) * 0.5f}, 5.0f,
                                                    ui::ToU32Color(s.recordingOn ? ui::DangerColor(1.0f) : kTitleColor));
        ImGui::SameLine(0.0f, 22.0f);
        if (PresentationButton("HIDE##present_hide", false, true)) state.presentationHide = true;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("Hide everything but the view. B brings it back.");
        ui::PopUiFont(pushed);
    }
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
}

// [SECTION] The frame

void DrawPresentationMode(ToolWindowContext& context) {
    WorkspaceUiState& state = *context.uiState;
    // Both keys are ignored while a text field takes the input, and the false argument turns key
    // repeat off, so holding B does not flicker between the two states. They are read before the
    // early return below, which is what lets B bring the panels back.
    if (!ImGui::GetIO().WantTextInput) {
        if (ImGui::IsKeyPressed(ImGuiKey_Escape, false)) PushFlagRequest(*context.queue, ActionId_SetPresentationMode, false);
        if (ImGui::IsKeyPressed(ImGuiKey_B, false)) state.presentationHide = !state.presentationHide;
    }
    const PresentationInset inset = ComputePresentationInset(context.viewportWidth, context.viewportHeight);
    const bool trackLarge = state.presentationView == PresentationView_GroundTrack;
    // Comes before the title line, which goes to the same background list and has to be painted
    // over the map and its fill.
    DrawLargeView(context, inset, trackLarge, state.presentationHide);
    if (state.presentationHide) return;
    DrawTitleLine(*context.snapshot, trackLarge);
    DrawExitButton(context);
    DrawCraftPanel(*context.snapshot, inset);
    DrawInset(*context.snapshot, inset, trackLarge);
    DrawControlBar(context, inset);
}

}  // namespace tavrin::workspace
