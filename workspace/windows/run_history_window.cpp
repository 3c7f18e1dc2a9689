/*
 * Draws the window where a kept run is chosen, compared with the run on screen, and restored or
 * removed. Each frame the choice is first matched to its run again, then the toolbar, the list,
 * the comparison and the next action read it from the interface state. The choice is a place in
 * the store together with the run's identity, because places shift when the store changes. The
 * store is read as const here: re-running, restoring and removing go out as requests on the queue,
 * while choosing a run and opening the sequence window change the interface state directly.
 */
#include "workspace/windows/run_history_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/run_compare.h"
#include "files/run_store.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/panel_colors.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/data_window_formats.h"
#include "workspace/windows/data_window_style.h"
#include "workspace/windows/panel_drawing.h"

namespace tavrin::workspace {

namespace {

// A run card's fixed height and the gap below it: the list draws only the cards in view, placed by
// their index, so a history of 100,000 runs costs a frame what a screenful does.
constexpr float kRunCardHeight = 64.0f;
// Drawn as a separate empty item after the card, so ImGui's item spacing comes on top of it twice;
// the list's step counts both.
constexpr float kRunCardGap = 10.0f;

// Places are held as int32_t with -1 for the run on screen, so the count is capped at INT32_MAX to
// keep the cast from wrapping to a negative number.
int32_t KeptRunCount(const files::RunStore& store) {
    return static_cast<int32_t>(std::min<size_t>(store.runs.size(), INT32_MAX));
}

// The chosen kept run, or null for the run on screen.
const files::RunRecord* ChosenRun(const WorkspaceUiState& ui, const files::RunStore& store) {
    // A place past the end counts as no choice, so a store that has shrunk is never read out of
    // bounds. The pointer leads into the store's own runs and is fetched afresh by each caller
    // instead of being kept between frames.
    if (ui.selectedRun < 0 || ui.selectedRun >= KeptRunCount(store)) return nullptr;
    return &store.runs[static_cast<size_t>(ui.selectedRun)];
}

// ChooseRun cuts an identity to its buffer, and a cut one could no longer be matched to its run in
// FollowChosenRun.
static_assert(kRunIdentityTextBytes == files::kRunIdentityBytes, "the choice holds any run's identity");

// Chooses the kept run at `index` by its identity (-1: the run on screen, no choice).
void ChooseRun(WorkspaceUiState& ui, const files::RunStore& store, int32_t index) {
    // An index outside the kept runs becomes -1 rather than being clamped to a neighbour: with 5
    // runs kept, 4 is chosen as it is and 5 means the run on screen.
    ui.selectedRun = index >= 0 && index < KeptRunCount(store) ? index : -1;
    // The place is noted a second time so that FollowChosenRun can tell a choice made here, whose
    // identity is known, from a selectedRun written directly by other code.
    ui.selectedRunSeenAt = ui.selectedRun;
    // Cleared before the early return, so that no choice goes with an empty identity and an old
    // name can't be followed later.
    ui.selectedRunIdentity[0] = '\0';
    if (ui.selectedRun < 0) return;
    const std::string& identity = store.runs[static_cast<size_t>(index)].identity;
    // The precision leaves one byte for the terminating zero, and the length is held to the buffer
    // before it is narrowed to int.
    std::snprintf(ui.selectedRunIdentity, sizeof ui.selectedRunIdentity, "%.*s",
                  static_cast<int>(std::min(identity.size(), sizeof ui.selectedRunIdentity - 1)), identity.c_str());
}

// The choice follows its run: a write landing may have merged another window's runs in before it, or
// taken out runs another window removed. Where the run still is, one look; gone, no run is chosen.
void FollowChosenRun(WorkspaceUiState& ui, const files::RunStore& store) {
    // The stored identity is trusted only while the place is the one it was noted with. If
    // selectedRun was changed without ChooseRun, the new place wins and its identity is taken from
    // the store now.
    if (ui.selectedRun < 0 || ui.selectedRun != ui.selectedRunSeenAt || ui.selectedRunIdentity[0] == '\0') {
        ChooseRun(ui, store, ui.selectedRun);  // none, or chosen by its place since
        return;
    }
    // The old place goes in with the name as the spot to look at first. If run 3 was chosen and
    // two runs were merged in before it, the same identity is now found at 5 and the choice moves
    // there.
    ui.selectedRun = files::FindRunNamed(store, ui.selectedRunIdentity, ui.selectedRun);
    ui.selectedRunSeenAt = ui.selectedRun;
    if (ui.selectedRun < 0) ui.selectedRunIdentity[0] = '\0';
}

// A request naming the chosen run by its place and by who it is.
void PushChosenRun(ActionQueue& queue, int32_t action, const WorkspaceUiState& ui) {
    // The identity travels with the place because the store may have shifted by the time the
    // request is carried out. Callers push only while a run is chosen, and before any
    // ChooseRun(-1), which would empty the identity copied here.
    ActionRequest request;
    MakeValueRequest(request, action, ui.selectedRun);
    std::memcpy(request.runIdentity, ui.selectedRunIdentity, sizeof request.runIdentity);
    PushActionRequest(queue, request);
}

// PushUiFont reports whether it pushed anything, and that answer must reach PopUiFont so the font
// stack stays balanced.
void DrawDisplayHeading(const char* text, ImFont* font) {
    const bool pushed = ui::PushUiFont(font);
    ImGui::TextColored(StrongTextColor(), "%s", text);
    ui::PopUiFont(pushed);
}

// `paused`: the clock of the run on screen (index -1) stands still.
void DrawRunCard(WorkspaceUiState& ui, const files::RunStore& store, const files::RunRecord& run, int32_t index,
                 bool paused) {
    // The run on screen comes in as -1 and gets ID 0, kept run 0 gets ID 1 and so on, so the
    // "##run" buttons of different cards don't share an ID.
    ImGui::PushID(index + 1);
    const float width = std::max(ImGui::GetContentRegionAvail().x, 40.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + width, min.y + kRunCardHeight};
    // The button takes the click and reserves the card's space; the visible card is then painted
    // over the same rectangle through the draw list. A click on the run on screen passes -1, which
    // clears the choice.
    if (ui::KitInvisibleButton("##run", {width, kRunCardHeight}, nullptr, true, 0, ui::ActionItem_Row))
        ChooseRun(ui, store, index);
    // Refers to the last item submitted, so it has to be asked before the Dummy below becomes that
    // item.
    const bool hovered = ImGui::IsItemHovered();
    // Read after the click is handled, so a card lights up in the frame it is clicked. With
    // nothing chosen, -1 equals -1 and the card of the run on screen is the highlighted one.
    const bool chosen = ui.selectedRun == index;
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(chosen ? PanelBackgroundColor() : QuietCardColor()), 4.0f);
    drawList->AddRect(min, max,
                      ui::ToU32Color(chosen ? ui::GoldColor(1.0f) : CardBorderColor(hovered ? 1.0f : 0.7f)),
                      4.0f, 0, 1.0f);
    char text[96];
    std::snprintf(text, sizeof text, "Run %02d  ·  v%02d", run.number, run.version);
    drawList->AddText({min.x + 10.0f, min.y + 11.0f}, ui::ToU32Color(StrongTextColor()), text);
    char duration[32];
    FormatMissionTimeShort(run.duration, duration, sizeof duration);
    const bool onScreen = index < 0;
    const char* state = !onScreen ? KeptRunVerdict(store, run) : paused ? "PAUSED" : "RUNNING";
    // The buffer can be used again because AddText turns the first line into vertices at once and
    // keeps no pointer to it.
    std::snprintf(text, sizeof text, "%s  ·  %s", duration, state);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    drawList->AddText({min.x + 10.0f, min.y + 36.0f},
                      ui::ToU32Color(chosen || onScreen ? ui::GoldColor(1.0f) : LabelGreyColor()), text);
    ui::PopUiFont(mono);
    // Button, spacing, gap and spacing add up to the step computed in DrawRunHistoryList. Another
    // item here, or a different height, would make the cards drift from the places the clipper
    // expects.
    ImGui::Dummy({width, kRunCardGap});
    ImGui::PopID();
}

// One 36-pixel row: the label, the chosen run's value, the value of the run on screen, and the
// second minus the first, so a positive difference means the run on screen has the larger figure.
void DrawComparisonRow(const files::RunComparisonRow& row, float paneWidth) {
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + paneWidth, min.y + 36.0f};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(PanelBackgroundColor()), 3.0f);
    drawList->AddRect(min, max, ui::ToU32Color(CardBorderColor(0.7f)), 3.0f, 0, 1.0f);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    drawList->AddText({min.x + 10.0f, min.y + 11.0f}, ui::ToU32Color(LabelGreyColor()), row.label.c_str());
    if (row.bothPresent) {
        // The label keeps 160 pixels and three columns share the rest: a 760-pixel pane gives 200
        // each, with values at 160, 360 and 560. Below 520 pixels the columns stay at 120.
        const float column = std::max((paneWidth - 160.0f) / 3.0f, 120.0f);
        // The larger magnitude of the two values goes into all three calls, so the difference is
        // formatted against the same scale as the values it comes from. For -300 and 120 that is
        // 300.
        const double larger = std::max(std::fabs(row.firstValue), std::fabs(row.secondValue));
        char text[48];
        FormatComparisonValue(row.firstValue, row.unit, false, larger, text, sizeof text);
        drawList->AddText({min.x + 160.0f, min.y + 10.0f}, ui::ToU32Color(StrongTextColor()), text);
        FormatComparisonValue(row.secondValue, row.unit, false, larger, text, sizeof text);
        drawList->AddText({min.x + 160.0f + column, min.y + 10.0f}, ui::ToU32Color(StrongTextColor()), text);
        FormatComparisonValue(row.secondValue - row.firstValue, row.unit, true, larger, text, sizeof text);
        drawList->AddText({min.x + 160.0f + 2.0f * column, min.y + 10.0f}, ui::ToU32Color(ui::GoldColor(1.0f)),
                          text);
    } else {
        drawList->AddText({min.x + 160.0f, min.y + 10.0f}, ui::ToU32Color(LabelGreyColor()), "Not in both runs");
    }
    ui::PopUiFont(mono);
    ImGui::Dummy({paneWidth, 36.0f});
}

// Lists what changed going from the chosen run's sequence version to the store's current one; the
// order of the two lookups sets that direction and matches the arrow in the title.
void DrawSequenceDiff(const files::RunStore& store, int32_t chosenVersion) {
    const std::vector<std::string> lines = files::DescribeVersionChanges(
        files::FindSequenceVersion(store, chosenVersion), files::FindSequenceVersion(store, store.currentVersion));
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    // Measured after the mono font is pushed, since both the box height and the line positions
    // depend on that font.
    const float lineHeight = ImGui::GetTextLineHeight();
    const float width = ImGui::GetContentRegionAvail().x;
    // 34 pixels above the first line and 10 below the last: three lines of 16 pixels make 92. An
    // empty diff still counts one line, for the sentence that says so.
    const float height = static_cast<float>(std::max<size_t>(lines.size(), 1)) * lineHeight + 44.0f;
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max = {min.x + width, min.y + height};
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::ToU32Color(kChartBackground), 3.0f);
    // Long lines are cut 8 pixels short of the right edge instead of wrapping, which would break
    // the height computed above. Passing true intersects this with the pane's own clip, so a
    // scrolled box doesn't paint outside the pane.
    drawList->PushClipRect(min, {max.x - 8.0f, max.y}, true);
    char title[64];
    std::snprintf(title, sizeof title, "SEQUENCE DIFF  ·  v%02d → v%02d", chosenVersion, store.currentVersion);
    drawList->AddText({min.x + 12.0f, min.y + 12.0f}, ui::ToU32Color(ui::GoldColor(1.0f)), title);
    if (lines.empty()) {
        drawList->AddText({min.x + 12.0f, min.y + 34.0f}, ui::ToU32Color({0.6f, 0.62f, 0.65f, 1.0f}),
                          "No change: both were flown with the same sequence.");
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        drawList->AddText({min.x + 12.0f, min.y + 34.0f + lineHeight * static_cast<float>(i)},
                          ui::ToU32Color({0.92f, 0.92f, 0.92f, 1.0f}), lines[i].c_str());
    }
    drawList->PopClipRect();
    ui::PopUiFont(mono);
    ImGui::Dummy({width, height});
}

void DrawRunHistoryToolbar(ToolWindowContext& context, const files::RunStore& store, bool stale) {
    WorkspaceUiState& ui = *context.uiState;
    ActionQueue& queue = *context.queue;
    // Both flags are taken before the buttons are drawn, and the same flag that enables a button
    // also guards its action.
    const bool chosen = ChosenRun(ui, store) != nullptr;
    const bool kept = KeptRunCount(store) > 0;
    // With nothing chosen, Compare picks the newest kept run, which is the last one as they are
    // stored oldest first: index 3 of 4. With a run already chosen it leaves the choice alone.
    if (ui::DrawChipButton("##runs_compare", "Compare", chosen, kept, 24.0f) && kept && !chosen) {
        ChooseRun(ui, store, KeptRunCount(store) - 1);
        // Picked up by DrawRunHistoryList, which brings the card into view and clears the flag. A
        // click on a card doesn't set it, as that card is already in view.
        ui.selectedRunScroll = true;
    }
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawChipButton("##runs_rerun_bar", "Re-run current", false, true, 24.0f)) {
        PushActionOnly(queue, ActionId_RerunSequence);
        // The choice goes back to the run on screen, which is the one a re-run concerns.
        ChooseRun(ui, store, -1);
    }
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawChipButton("##runs_restore_bar", "Restore run", false, chosen, 24.0f) && chosen) {
        PushChosenRun(queue, ActionId_RestoreRunSequence, ui);
    }
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawChipButton("##runs_open_sequence_bar", "Open sequence", false, true, 24.0f)) {
        SetToolWindowOpen(ui, ToolWindow_MissionSequence, true);
    }
    ImGui::SameLine(0.0f, 4.0f);
    if (ui::DrawChipButton("##runs_delete", "Remove run", false, chosen, 24.0f) && chosen) {
        // Must come before the choice is dropped: ChooseRun(-1) empties the identity that the
        // request copies.
        PushChosenRun(queue, ActionId_DeleteRun, ui);
        ChooseRun(ui, store, -1);
    }
    ImGui::SameLine(0.0f, 12.0f);
    const bool mono = ui::PushUiFont(ui::GetUiFonts().mono);
    ImGui::AlignTextToFramePadding();
    ImGui::TextColored(ui::GoldColor(1.0f), "%s", stale ? "RESULTS STALE  ·  SEQUENCE EDITED" : "RESULTS CURRENT");
    ui::PopUiFont(mono);
    ImGui::Spacing();
    ui::DrawRule();
}

}  // namespace

void DrawRunHistoryList(WorkspaceUiState& ui, const files::RunStore& store, bool paused) {
    DrawDisplayHeading("RUN HISTORY", ui::GetUiFonts().boldDisplay);
    char text[64];
    std::snprintf(text, sizeof text, "SEQUENCE VERSIONS  ·  NOW v%02d", store.currentVersion);
    DrawMonoLabel(text, LabelGreyColor());
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
    // The kept runs, oldest first, then the run on screen; each card one step of the list.
    const int32_t kept = KeptRunCount(store);
    // One more card for the run on screen, unless the sum would overflow int32_t.
    const int32_t cards = kept < INT32_MAX ? kept + 1 : kept;
    // The exact distance from one card's top to the next, with ImGui's spacing after the button
    // and after the gap: 64 + 10 + 2 × 4 = 82 pixels at a spacing of 4.
    const float step = kRunCardHeight + kRunCardGap + 2.0f * ImGui::GetStyle().ItemSpacing.y;
    // Counted from the top of the content, not of the visible part, so it can be used directly in
    // the scroll position below.
    const float listTop = ImGui::GetCursorPosY();
    if (ui.selectedRunScroll) {
        // Takes effect as the list's window begins its next frame, the chosen card in the middle.
        const int32_t card = ui.selectedRun >= 0 && ui.selectedRun < kept ? ui.selectedRun : cards - 1;
        // Worked example: list top 70, step 82, card 10 and a window 500 high give 70 + 820 - 209
        // = 681. ImGui holds the result to the range that can be scrolled.
        ImGui::SetScrollY(listTop + step * static_cast<float>(card) - 0.5f * (ImGui::GetWindowHeight() - step));
        // Cleared after one use; otherwise the list would jump back to the card each frame and
        // could not be scrolled by hand.
        ui.selectedRunScroll = false;
    }
    // Given a known step, the clipper works out the cards in view from the scroll position and
    // reserves the height of the others without drawing them.
    ImGuiListClipper clipper;
    clipper.Begin(cards, step);
    while (clipper.Step()) {
        for (int32_t i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
            // The card after the last kept run stands for the run on screen, and is passed as -1
            // because it has no place in the store's runs.
            if (i < kept) DrawRunCard(ui, store, store.runs[static_cast<size_t>(i)], i, paused);
            else DrawRunCard(ui, store, store.currentRun, -1, paused);
        }
    }
    clipper.End();
    DrawWrappedHint("A result is linked to the exact sequence version that produced it.");
}

void DrawRunComparison(WorkspaceUiState& ui, const files::RunStore& store) {
    const files::RunRecord* chosenRun = ChosenRun(ui, store);
    // With no choice the run on screen stands on both sides, so the layout stays the same and the
    // hint below explains how to pick another.
    const files::RunRecord& chosen = chosenRun ? *chosenRun : store.currentRun;
    DrawDisplayHeading("RUN COMPARISON", ui::GetUiFonts().boldDisplay);
    char text[192];
    std::snprintf(text, sizeof text, "RUN %02d  v%02d   VS   CURRENT SEQUENCE  v%02d", chosen.number, chosen.version,
                  store.currentVersion);
    DrawMonoLabel(text, ui::GoldColor(1.0f));
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
    if (!chosenRun) {
        DrawWrappedHint("Choose a run on the left to compare it with the flight under the current sequence. Runs are "
                        "kept each time the mission is reset, re-run or closed.");
    }
    if (store.currentRunOrigin > 0.0) {
        // Taken up from a session saved before sessions kept a run's figures: what came before is not known.
        char from[32], said[320];
        FormatMissionTimeShort(store.currentRunOrigin, from, sizeof from);
        std::snprintf(said, sizeof said,
                      "The run on screen counts from %s, where the mission was taken up: its saved session did not "
                      "keep the flight's figures before it. Its time, propellant and speeds are those since.",
                      from);
        DrawWrappedHint(said);
    }
    const float width = ImGui::GetContentRegionAvail().x;
    // The chosen run goes first and the run on screen second, which fixes the columns and the sign
    // of the difference in DrawComparisonRow.
    for (const files::RunComparisonRow& row : files::BuildRunComparisonRows(chosen, store.currentRun)) {
        DrawComparisonRow(row, width);
        ImGui::Dummy({0.0f, 2.0f});
    }
    // The run on screen is tested first because its being stale puts the whole comparison in
    // doubt. If the chosen run is also from another version, only this message shows.
    if (files::RunVersionDiffers(store, store.currentRun)) {
        DrawWrappedHint("The flight on screen is stale: the sequence changed after it started. Re-run before trusting "
                        "plots or exports.");
    } else if (chosenRun && files::RunVersionDiffers(store, *chosenRun)) {
        std::snprintf(text, sizeof text,
                      "Run %02d was flown with an earlier sequence (v%02d). The differences above are what the sequence "
                      "edits changed.",
                      chosenRun->number, chosenRun->version);
        DrawWrappedHint(text);
    } else {
        DrawWrappedHint("Both results come from the current sequence.");
    }
    ImGui::Spacing();
    DrawSequenceDiff(store, chosen.version);
}

// Picks its advice in the same order as the hints of DrawRunComparison: a stale run on screen
// first, then a chosen run from another version, then nothing to do. The buttons below are the
// same in the three cases.
void DrawNextActionPanel(ToolWindowContext& context, const files::RunStore& store) {
    WorkspaceUiState& ui = *context.uiState;
    const files::RunRecord* chosen = ChosenRun(ui, store);
    const bool stale = files::RunVersionDiffers(store, store.currentRun);
    const bool chosenStale = chosen && files::RunVersionDiffers(store, *chosen);
    char text[256];
    if (stale) {
        DrawPanelHeading("NEXT ACTION", "RERUN REQUIRED", ui::GoldColor(1.0f));
        DrawWrappedColored("The sequence was edited after this flight started. Re-run it, restore an earlier version, "
                           "or keep reviewing the diff.",
                           StrongTextColor());
    } else if (chosenStale) {
        DrawPanelHeading("NEXT ACTION", "REVIEW THE DIFFERENCE", LabelGreyColor());
        std::snprintf(text, sizeof text,
                      "Run %02d came from an earlier sequence. Keep the current one and re-run to confirm it, or "
                      "restore Run %02d's sequence.",
                      chosen->number, chosen->number);
        DrawWrappedColored(text, StrongTextColor());
    } else {
        DrawPanelHeading("NEXT ACTION", "RESULTS CURRENT", LabelGreyColor());
        DrawWrappedColored("The flight on screen comes from the current sequence. Edit the sequence and re-run to try "
                           "a change.",
                           StrongTextColor());
    }
    ImGui::Spacing();
    const float width = ImGui::GetContentRegionAvail().x;
    // The part of a label after "##" is not shown; it sets this button's ID apart from the
    // toolbar's button for the same action.
    if (ui::DrawToggleButton("Re-run current sequence##runs_rerun", true, {width, 34.0f})) {
        PushActionOnly(*context.queue, ActionId_RerunSequence);
        ChooseRun(ui, store, -1);
    }
    if (chosen) {
        std::snprintf(text, sizeof text, "Restore Run %02d##runs_restore", chosen->number);
    } else {
        std::snprintf(text, sizeof text, "Restore a run##runs_restore");
    }
    // With no run chosen the button stays in place but greyed out, so the one below doesn't move
    // when a choice is made.
    ImGui::BeginDisabled(!chosen);
    if (ui::DrawToggleButton(text, false, {width, 34.0f}) && chosen) {
        PushChosenRun(*context.queue, ActionId_RestoreRunSequence, ui);
    }
    ImGui::EndDisabled();
    if (ui::DrawToggleButton("Open Mission Sequence##runs_open_sequence", false, {width, 34.0f})) {
        SetToolWindowOpen(ui, ToolWindow_MissionSequence, true);
    }
    DrawWrappedHint("Plots, recordings and exports describe the flight on screen; re-run before trusting them after "
                    "an edit.");
}

void DrawRunHistoryWindow(ToolWindowContext& context) {
    // EndWorkspaceWindow is called whatever this returns, so nothing inside may return early past
    // it.
    if (BeginWorkspaceWindow(context, ToolWindow_IterationWorkflow)) {
        const files::RunStore* store = context.snapshot->runStore;
        WorkspaceUiState& ui = *context.uiState;
        if (!store) {
            ImGui::TextColored(ui::MutedTextColor(), "Runs are kept once a mission is open.");
        } else {
            // Has to run before anything reads the choice; otherwise, after the store has shifted,
            // the panes and the Restore and Remove requests could take the neighbour at the old
            // place for the chosen run.
            FollowChosenRun(ui, *store);
            const bool stale = files::RunVersionDiffers(*store, store->currentRun);
            DrawRunHistoryToolbar(context, *store, stale);
            // Measured after the toolbar, so the panes share the space that is left.
            const ImVec2 avail = ImGui::GetContentRegionAvail();
            const RunHistoryLayout layout = ComputeRunHistoryLayout(avail.x, avail.y);
            ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
            // Each pane is a child window with its own scrolling, so the SetScrollY in
            // DrawRunHistoryList moves the list and leaves the comparison where it is.
            ImGui::BeginChild("##runs_history", {layout.historyWidth, layout.paneHeight});
            DrawRunHistoryList(ui, *store, context.snapshot->paused);
            ImGui::EndChild();
            ImGui::SameLine(0.0f, 16.0f);
            ImGui::BeginChild("##runs_comparison", {layout.comparisonWidth, layout.paneHeight});
            DrawRunComparison(ui, *store);
            // A next-action width of zero means the layout has no third pane; the panel then goes
            // under the comparison and scrolls with it. The two tests are opposites, so the panel
            // is drawn once in either layout.
            if (layout.nextWidth <= 0.0f) {
                ImGui::Spacing();
                ImGui::Spacing();
                DrawNextActionPanel(context, *store);
            }
            ImGui::EndChild();
            if (layout.nextWidth > 0.0f) {
                ImGui::SameLine(0.0f, 16.0f);
                ImGui::BeginChild("##runs_next", {layout.nextWidth, layout.paneHeight});
                DrawNextActionPanel(context, *store);
                ImGui::EndChild();
            }
            ImGui::PopStyleColor();
            const bool failed = ui.runHistoryFailed;
            const char* hint = ui.runHistoryMessage[0] ? ui.runHistoryMessage
                                                       : "Edit sequence  →  rerun  →  compare  →  accept result";
            // The left text follows the staleness worked out for the toolbar, so the two agree
            // within a frame. The hint turns to the danger colour only when there is a message and
            // it reports a failure; the standing hint never does.
            DrawWindowStatusStrip(stale ? "STALE RESULT  ·  REVIEW REQUIRED" : "RESULTS CURRENT", hint,
                                  ui.runHistoryMessage[0] && failed ? ui::DangerColor(1.0f) : StripHintColor());
        }
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
