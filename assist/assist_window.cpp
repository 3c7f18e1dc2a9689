// Drawing of the Mission Assist window: toolbar, awareness panel, conversation, proposal cards and
// the status strip.
#include "assist/assist_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "assist/transcript_markdown.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"

namespace tavrin::assist {

namespace {

// Draws the assistant's window from AssistState and turns its buttons into calls that submit
// prompts or apply and reject plans. DrawAssistWindow sets the order: toolbar, then a body of one
// or three columns, then the status strip in the height the body left free. The drawing is
// immediate, so each frame reads the state afresh. Cards are the delicate part: a button only
// hands back the index of its card, and the column removes that card after all of them are drawn.
constexpr float kColumnPadding = 12.0f;
constexpr float kStatusStripHeight = 26.0f;

ImVec4 PlainTextColor() { return ui::GetKitColor(ui::KitColor_StrongText); }

// Text wrapped at the region's right edge in a font and colour.
void WrappedText(const char* text, const ImVec4& color, ImFont* font = nullptr) {
    // The result is handed to PopUiFont at the end, so the pop matches what was really pushed; a
    // caller may leave the font null.
    const bool pushed = ui::PushUiFont(font);
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::PushTextWrapPos(0.0f);
    // Drawn unformatted, so a percent sign in a message or plan is shown as it is and not read as
    // a format.
    ImGui::TextUnformatted(text ? text : "");
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ui::PopUiFont(pushed);
}

const char* OrDashes(const char* text) { return text && text[0] != '\0' ? text : "--"; }

void DrawProposalsColumn(AssistState& state, workspace::ActionQueue& queue) {
    if (state.cardCount == 0)
        ui::DrawTitleWithSubtitle("PROPOSED ACTION", "NOTHING PROPOSED", ui::MutedTextColor());
    else
        ui::DrawTitleWithSubtitle("PROPOSED ACTION", "REVIEW REQUIRED  \xC2\xB7  NOT APPLIED", ui::GoldColor(1.0f));
    // Leaves 64 pixels under the list for the closing note, but keeps at least 60 for the cards in
    // a low window.
    const float height = std::max(ImGui::GetContentRegionAvail().y - 64.0f, 60.0f);
    // -1 means no card is to go; a card's buttons can set it to that card's index while the loop
    // runs.
    int32_t indexToRemove = -1;
    if (ImGui::BeginChild("##assist_proposals", {0.0f, height})) {
        if (state.cardCount == 0)
            WrappedText("Nothing proposed yet. Suggestions appear here for review before anything changes.",
                        ui::MutedTextColor());
        for (int32_t i = 0; i < state.cardCount; ++i) DrawProposalCard(state, i, queue, indexToRemove);
    }
    // ImGui needs EndChild after every BeginChild, even one that returned false, so it stands
    // outside the condition.
    ImGui::EndChild();
    // Removed only now, so the other cards kept their places while they were drawn.
    if (indexToRemove >= 0) RemoveProposalCard(state, indexToRemove);
    WrappedText("Companion actions never change the mission automatically. Suggestions, flags, and reports remain "
                "reviewable until you apply them.",
                ui::MutedTextColor(), ui::GetUiFonts().dense);
}

void DrawBody(AssistState& state, workspace::ActionQueue& queue) {
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // The 40 pixels kept back hold the status strip, which is 26 high, and the spacing around it.
    const float bodyHeight = std::max(available.y - 40.0f, 120.0f);
    const float gap = ImGui::GetStyle().ItemSpacing.x + kColumnPadding;
    const float usable = available.x - 2.0f * gap;
    // Too narrow for three columns: the conversation takes the full width, and neither the context
    // nor the proposals are drawn.
    if (usable < kAssistThreeColumnMinWidth) {
        if (ImGui::BeginChild("##assist_conversation", {available.x, bodyHeight})) DrawAssistConversation(state);
        ImGui::EndChild();
        return;
    }
    // The columns share the width 5 : 10 : 7, the conversation taking what the outer two leave. A
    // usable width of 1100 gives 250, 500 and 350. No column goes below 180, so if the minimum
    // applies the sum can exceed the usable width.
    const float contextWidth = std::max(usable * 5.0f / 22.0f, 180.0f);
    const float proposalWidth = std::max(usable * 7.0f / 22.0f, 180.0f);
    const float conversationWidth = std::max(usable - contextWidth - proposalWidth, 180.0f);
    // Taken before the first child moves the cursor, because the dividers are placed from this
    // corner.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    if (ImGui::BeginChild("##assist_context", {contextWidth, bodyHeight})) DrawAssistAwareness(state);
    ImGui::EndChild();
    ImGui::SameLine(0.0f, gap);
    if (ImGui::BeginChild("##assist_conversation", {conversationWidth, bodyHeight})) DrawAssistConversation(state);
    ImGui::EndChild();
    ImGui::SameLine(0.0f, gap);
    if (ImGui::BeginChild("##assist_proposal", {proposalWidth, bodyHeight})) DrawProposalsColumn(state, queue);
    ImGui::EndChild();
    // Each divider stands in the middle of its gap. With columns of 250 and 500 and a gap of 20,
    // they lie 260 and 780 pixels from the left edge.
    const float firstGap = top.x + contextWidth + gap * 0.5f;
    const float secondGap = top.x + contextWidth + gap + conversationWidth + gap * 0.5f;
    DrawColumnDivider(firstGap, top.y, top.y + bodyHeight);
    DrawColumnDivider(secondGap, top.y, top.y + bodyHeight);
}

}  // namespace

void DrawColumnDivider(float x, float top, float bottom) {
    const ImVec4 color =
        ui::IsDarkTheme() ? ImVec4{0.25f, 0.34f, 0.40f, 0.80f} : ImVec4{0.478f, 0.478f, 0.447f, 0.80f};
    // Gives the line the same fraction of a pixel wherever a column ends, so it keeps one look as
    // the window is resized; 260.7 becomes 260.5.
    const float pixel = std::floor(x) + 0.5f;
    ImGui::GetWindowDrawList()->AddLine({pixel, top}, {pixel, bottom}, ImGui::GetColorU32(color), 1.0f);
}

void DrawAssistToolbar(AssistState& state, workspace::ActionQueue& queue) {
    // Every chip starts on the row's top line, 4 pixels after the previous one.
    const float rowY = ImGui::GetCursorPosY();
    auto nextChip = [rowY](bool first) {
        if (!first) ImGui::SameLine(0.0f, 4.0f);
        ImGui::SetCursorPosY(rowY);
    };
    nextChip(true);
    if (ui::DrawChipButton("##assist_new", "+  New request", false, true, 24.0f)) StartNewAssistRequest(state);
    nextChip(false);
    // There is something to clear when either the conversation or the card list has an entry;
    // cards can outlast an empty transcript.
    const bool canClear = state.transcript.count > 0 || state.cardCount > 0;
    if (ui::DrawChipButton("##assist_clear", "Clear", false, canClear, 24.0f)) ClearAssistConversation(state);
    nextChip(false);
    // One valid plan is enough to offer the chip.
    const bool canApply = AnyValidProposal(state);
    if (ui::DrawChipButton("##assist_apply_all", "Apply all", canApply, canApply, 24.0f)) ApplyAllProposals(state, queue);
    nextChip(false);

    const char* banner = "MISSION CONTEXT  \xC2\xB7  FULL AWARENESS";
    // Pushed before measuring, so the width is that of the font the banner is drawn in.
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
    const float width = ImGui::CalcTextSize(banner).x;
    const float remaining = ImGui::GetContentRegionAvail().x;
    // The banner appears only with more than 16 pixels to spare, which keeps it clear of the last
    // chip. If it is 300 wide and 400 remain, it starts 100 further right and ends at the region's
    // edge.
    if (remaining > width + 16.0f) {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + remaining - width);
        // Centres the text line in the 24 pixel height of the chips.
        ImGui::SetCursorPosY(rowY + (24.0f - ImGui::GetTextLineHeight()) * 0.5f);
        ImGui::TextColored(ui::GoldColor(1.0f), "%s", banner);
    } else {
        // The last nextChip call left the cursor on the chip row. Without the banner the row must
        // be ended here, or the rule would be drawn beside the chips.
        ImGui::NewLine();
    }
    ui::PopUiFont(pushed);
    ui::DrawRule();
}

// Shows the same context that goes to the back end, so the engineer can see what the assistant is
// told. Empty fields appear as dashes, which keeps the rows in place while values come and go.
void DrawAssistAwareness(const AssistState& state) {
    const AssistContext& context = state.context;
    const ImVec4 value = PlainTextColor();
    ui::DrawTitleWithSubtitle("MISSION COMPANION", "FULL MISSION AWARENESS", ui::GoldColor(1.0f));
    ui::DrawKeyValueRow("MISSION", OrDashes(context.headerMission), value);
    ui::DrawKeyValueRow("SELECTED", OrDashes(context.selectedName), value);
    ui::DrawKeyValueRow("CRAFT", OrDashes(context.craftName), value);
    ui::DrawKeyValueRow("BODIES", OrDashes(context.bodyList), value);
    ui::DrawKeyValueRow("MODELS", OrDashes(context.forceModels), value);
    ui::DrawSectionTitle("Evidence");
    ui::DrawKeyValueRow("FIDELITY", OrDashes(context.modelFidelity), value);
    ui::DrawKeyValueRow("EVIDENCE", OrDashes(context.evidenceBadge), value);
    if (context.realismNote[0] != '\0') WrappedText(context.realismNote, ui::MutedTextColor(), ui::GetUiFonts().dense);
    if (context.omittedObjects > 0) {
        char text[96];
        std::snprintf(text, sizeof text, "This scenario has %d more objects than the assistant is shown.",
                      context.omittedObjects);
        WrappedText(text, ui::WarningColor(1.0f), ui::GetUiFonts().dense);
    }
}

void DrawAssistConversation(AssistState& state) {
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    ui::DrawTitleWithSubtitle("MISSION ASSIST",
                              "READY  \xC2\xB7  REVIEW  \xC2\xB7  SUGGEST  \xC2\xB7  REPORT  \xC2\xB7  FLAG",
                              ui::GoldColor(1.0f));
    // Keeps two framed rows and 8 pixels for the prompt box and the buttons under the transcript,
    // with at least 60 pixels for the transcript itself.
    const float height =
        std::max(ImGui::GetContentRegionAvail().y - (2.0f * ImGui::GetFrameHeightWithSpacing() + 8.0f), 60.0f);
    if (ImGui::BeginChild("##assist_transcript", {0.0f, height})) {
        // The scroll values are last frame's: at the end then means new lines should stay in view.
        const bool atEnd = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f;
        if (state.transcript.count == 0) WrappedText("Ask about the mission, or use an action below.", ui::MutedTextColor());
        // The second bound keeps the loop inside the entries array whatever the count says.
        for (int32_t i = 0; i < state.transcript.count && i < kTranscriptCapacity; ++i) {
            const TranscriptEntry& entry = state.transcript.entries[i];
            // Entries may hold the same text, so the index keeps the ImGui IDs inside them apart.
            ImGui::PushID(i);
            const bool assistant = entry.role == TranscriptRole_Assistant;
            const char* label = entry.role == TranscriptRole_User ? "YOU" : (assistant ? "MISSION COMPANION" : "WORKSPACE");
            WrappedText(label, assistant ? ui::GoldColor(1.0f) : ui::MutedTextColor(), fonts.dense);
            // Only the assistant's entries are rendered as Markdown; the engineer's prompts and
            // the notices appear exactly as stored.
            if (assistant)
                RenderMarkdown(entry.text);
            else
                WrappedText(entry.text, PlainTextColor());
            ImGui::Dummy({0.0f, 6.0f});
            ImGui::PopID();
        }
        // Comes after the last entry, so it scrolls to the new bottom. A reader who has scrolled
        // up is left where they are.
        if (atEnd) ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();

    ImGui::SetNextItemWidth(-FLT_MIN);
    // True only when Enter is pressed, so typing alone submits nothing, and an empty box is
    // ignored.
    if (ui::KitInputText("##assist_prompt", state.promptInput, sizeof state.promptInput,
                         ImGuiInputTextFlags_EnterReturnsTrue, "Describe the mission change...") &&
        state.promptInput[0] != '\0')
        SubmitAssistPrompt(state, state.promptInput);

    // Paired with prompts by index: button 1, "SUGGEST", sends "Suggest the current mission." Both
    // arrays, the width and the loop have to agree on four.
    const char* const words[] = {"REVIEW", "SUGGEST", "REPORT", "FLAG"};
    const char* const prompts[] = {"Review the current mission.", "Suggest the current mission.",
                                   "Report the current mission.", "Flag the current mission."};
    const float width = ui::EqualItemWidth(4);
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) ImGui::SameLine();
        if (ui::DrawToggleButton(words[i], false, {width, 24.0f})) SubmitAssistPrompt(state, prompts[i]);
    }
}

void DrawProposalCard(AssistState& state, int32_t index, workspace::ActionQueue& queue, int32_t& indexToRemove) {
    // A reference into state.cards that is still read after the REJECT button, so the cards must
    // not be shifted in here. The index goes back through indexToRemove instead.
    const ActionPlan& plan = state.cards[index];
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    // The buttons have the same labels on every card, so the plan's id keeps them apart. ImGui
    // takes an int, hence two pushes: the low 31 bits, then the bits above them. Plan 5 pushes 5
    // and 0. The id also stays with the plan when cards move down, which an index would not.
    ImGui::PushID(static_cast<int>(plan.id & 0x7fffffff));
    ImGui::PushID(static_cast<int>(plan.id >> 31));
    ui::DrawRule();
    if (plan.summary[0] != '\0') {
        WrappedText(plan.summary, PlainTextColor());
        ImGui::Dummy({0.0f, 4.0f});
    }
    for (int32_t i = 0; i < plan.stepCount && i < kMaxPlanSteps; ++i) {
        const PlanStep& step = plan.steps[i];
        // Any nonzero check code marks the step: its title turns to the warning colour and the
        // reason follows the detail.
        const bool failed = step.check != 0;
        WrappedText(step.title, failed ? ui::WarningColor(1.0f) : PlainTextColor());
        if (step.detail[0] != '\0') WrappedText(step.detail, ui::MutedTextColor(), fonts.mono);
        if (failed) WrappedText(step.checkMessage, ui::WarningColor(1.0f));
        ImGui::Dummy({0.0f, 4.0f});
    }
    if (plan.omittedSteps > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%d further steps are not shown.", plan.omittedSteps);
        WrappedText(text, ui::WarningColor(1.0f));
    }
    const bool destructive = plan.highestRisk == workspace::ActionRisk_Destructive;
    WrappedText(workspace::ActionRiskName(plan.highestRisk), destructive ? ui::DangerColor(1.0f) : ui::MutedTextColor(),
                fonts.dense);
    if (!plan.valid) WrappedText(plan.message, ui::WarningColor(1.0f));

    const float width = ui::EqualItemWidth(2);
    if (ui::DrawToggleButton("REJECT", false, {width, 28.0f})) RejectProposalCard(state, index, indexToRemove);
    ImGui::SameLine();
    // An invalid plan still shows its APPLY button, greyed and without effect, below the message
    // that says why.
    ImGui::BeginDisabled(!plan.valid);
    if (ui::DrawToggleButton("APPLY", true, {width, 28.0f})) ApplyProposalCard(state, index, queue, indexToRemove);
    ImGui::EndDisabled();
    ImGui::PopID();
    ImGui::PopID();
}

void DrawAssistStatusStrip(const AssistState& state) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // The strip reaches past the content region by the column padding on both sides, while its
    // text starts at the cursor.
    const float left = ImGui::GetWindowContentRegionMin().x + ImGui::GetWindowPos().x - kColumnPadding;
    const float right = ImGui::GetWindowContentRegionMax().x + ImGui::GetWindowPos().x + kColumnPadding;
    const ImVec4 fill = ui::IsDarkTheme() ? ImVec4{0.012f, 0.018f, 0.024f, 1.0f} : ImVec4{0.031f, 0.031f, 0.031f, 1.0f};
    drawList->AddRectFilled({left, cursor.y}, {right, cursor.y + kStatusStripHeight}, ImGui::GetColorU32(fill));

    // The added part takes 30 bytes, so the longest status needs 159 + 30 + 1 = 190 of the 208
    // bytes.
    char status[kAssistStatusBytes + 48];
    std::snprintf(status, sizeof status, "%s  \xC2\xB7  MISSION COMPANION ACTIVE", OrDashes(state.status));
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    const ImVec2 textAt = {cursor.x, cursor.y + 5.0f};
    // A font that was not loaded is replaced by the current one together with its size, so the
    // measuring below has a font to work with.
    ImFont* mono = fonts.mono ? fonts.mono : ImGui::GetFont();
    const float monoSize = fonts.mono ? fonts.mono->LegacySize : ImGui::GetFontSize();
    ImFont* regular = fonts.regular ? fonts.regular : ImGui::GetFont();
    const float regularSize = fonts.regular ? fonts.regular->LegacySize : ImGui::GetFontSize();
    const ImVec4 note =
        ui::IsDarkTheme() ? ImVec4{0.88f, 0.93f, 0.96f, 0.82f} : ImVec4{0.957f, 0.949f, 0.933f, 0.82f};
    // Where the key and the endpoint came from, so a ".env" the engineer did not mean is seen: it keeps
    // its place at the right and stays readable in a narrow window (the status gives way first, then
    // both are cut with an ellipsis and show whole on hover); the description fills what is left.
    float noteRight = right - kColumnPadding;
    ImVec2 measured{};
    // Measured as the kit measures when it cuts, so a text given its whole width is never cut.
    const float statusWhole = ui::MeasureText(measured, status, mono, ui::KitSizeFor(mono, monoSize)).x;
    const float sourceWhole =
        state.settingsSource[0] != '\0'
            ? ui::MeasureText(measured, state.settingsSource, regular, ui::KitSizeFor(regular, regularSize)).x
            : 0.0f;
    const AssistStripRooms rooms = ShareAssistStrip(noteRight - textAt.x, statusWhole, sourceWhole, 16.0f);
    std::string statusShown;
    ui::EllipsizeText(statusShown, status, rooms.status, mono, ui::KitSizeFor(mono, monoSize));
    drawList->AddText(mono, monoSize, textAt, ImGui::GetColorU32(ui::GoldColor(1.0f)), statusShown.c_str());
    // Measures the text after cutting, so what follows starts 16 pixels behind what is really on
    // screen.
    const ImVec2 statusSize = mono->CalcTextSizeA(monoSize, FLT_MAX, 0.0f, statusShown.c_str());
    ui::ShowWholeOnHover(textAt, {textAt.x + statusSize.x, textAt.y + statusSize.y}, statusShown, status);
    const float noteX = textAt.x + statusSize.x + 16.0f;
    if (state.settingsSource[0] != '\0') {
        std::string source;
        ui::EllipsizeText(source, state.settingsSource, rooms.source, regular, ui::KitSizeFor(regular, regularSize));
        const ImVec2 sourceSize = regular->CalcTextSizeA(regularSize, FLT_MAX, 0.0f, source.c_str());
        // Aligned to the right, but not further left than the end of the status plus its gap.
        const float x = std::max(noteX, noteRight - sourceSize.x);
        drawList->AddText(regular, regularSize, {x, textAt.y}, ImGui::GetColorU32(note), source.c_str());
        ui::ShowWholeOnHover({x, textAt.y}, {x + sourceSize.x, textAt.y + sourceSize.y}, source, state.settingsSource);
        // The description has to end 16 pixels before the source; without a source it may run to
        // the right edge.
        noteRight = x - 16.0f;
    }
    std::string shown;
    ui::FitLeadingParts(shown, "Review, suggest, flag and report across the open mission workspace.", nullptr,
                        noteRight - noteX, regular, regularSize);
    drawList->AddText(regular, regularSize, {noteX, textAt.y}, ImGui::GetColorU32(note), shown.c_str());
    // Text and fill went straight to the draw list, which does not move the cursor, so this claims
    // their space in the layout.
    ImGui::Dummy({std::max(1.0f, right - left - 2.0f * kColumnPadding), kStatusStripHeight});
}

AssistStripRooms ShareAssistStrip(float width, float statusWidth, float sourceWidth, float gap) {
    // Without a source the status gets the whole width, and no gap is taken off.
    if (sourceWidth <= 0.0f) return {std::max(width, 0.0f), 0.0f};
    const float available = std::max(width - gap, 0.0f);
    // The source gets what the status leaves or 65 percent of the room, whichever is more, but not
    // more than it needs. For width 416, gap 16, status 300 and source 350, 400 are available: the
    // source gets 260 and the status 140. With a status of 100, the source gets 300 and the status
    // stays whole.
    const float source = std::min(sourceWidth, std::max(available - statusWidth, 0.65f * available));
    return {available - source, source};
}

void DrawAssistWindow(workspace::ToolWindowContext& context) {
    AssistState* state = context.assistState;
    // Returns before the window is begun, so there is no End to match.
    if (!state || !context.queue) return;
    if (workspace::BeginWorkspaceWindow(context, workspace::ToolWindow_MissionAssist)) {
        // The status is empty after the preset and when the back end gives no name.
        if (state->status[0] == '\0') SetAssistStatus(*state, "Ready");
        DrawAssistToolbar(*state, *context.queue);
        DrawBody(*state, *context.queue);
        DrawAssistStatusStrip(*state);
    }
    // Called whether or not Begin returned true, so it must stay outside the condition.
    workspace::EndWorkspaceWindow();
}

}  // namespace tavrin::assist
