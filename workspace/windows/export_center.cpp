#include "workspace/windows/export_center.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"
#include "workspace/chrome/tool_catalogue.h"
#include "workspace/core/action_exports.h"
#include "workspace/core/snapshot.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "workspace/windows/panel_drawing.h"

namespace tavrin::workspace {

// [SECTION] Tables

static const ExportKind kExportKinds[kExportKindCount] = {
    {TAVRIN_ICON_FILE_LINES, "Technical data", "Raw CSV and ephemeris", "TECHNICAL DATA EXPORT", "RAW ENGINEERING OUTPUT"},
    {TAVRIN_ICON_CHART_BAR, "Presentation data", "Report and pictures", "PRESENTATION EXPORT", "FORMATTED FOR REVIEW"},
    {TAVRIN_ICON_SHIELD, "Validation report", "Benchmarks and evidence", "VALIDATION EXPORT", "FROM THE VALIDATION CENTER"},
};

static const ExportProduct kExportProducts[kExportProductCount] = {
    {0, "Telemetry", "telemetry.csv", "Every recorded object, one row per sample, SI units", ActionId_ExportTelemetry,
     ExportRequirement_Recording},
    {0, "Ephemeris", "ephemeris.oem", "CCSDS Orbit Ephemeris Message of the recorded path", ActionId_ExportEphemeris,
     ExportRequirement_DatedRecording},
    {0, "Closest approach", "closest_approach.csv", "The conjunction assessment: miss distance and time",
     ActionId_ExportConjunctionReport, ExportRequirement_ClosestApproach},
    {1, "Mission report", "mission_report.pdf", "The report, laid out for printing and sharing",
     ActionId_ExportMissionReportPdf, ExportRequirement_None},
    {1, "Mission report (web page)", "mission_report.html", "The same report as a page to open in a browser",
     ActionId_ExportMissionReport, ExportRequirement_None},
    {1, "Picture of the workspace", "workspace.png", "What is on screen now, as an image", ActionId_ExportPicture,
     ExportRequirement_None},
};

const ExportKind* GetExportKinds() { return kExportKinds; }
const ExportProduct* GetExportProducts() { return kExportProducts; }

bool ExportRequirementMet(int32_t requirement, const WorkspaceSnapshot& snapshot) {
    return ExportRequirementReason(requirement, snapshot)[0] == '\0';
}

const char* ExportRequirementReason(int32_t requirement, const WorkspaceSnapshot& snapshot) {
    const bool recording = requirement == ExportRequirement_Recording || requirement == ExportRequirement_DatedRecording;
    // An ephemeris dates every line: the writer refuses a mission without a start date, so it is not
    // offered, and the reason stands where its description would.
    if (requirement == ExportRequirement_DatedRecording && !snapshot.hasStartDate)
        return "Needs a start date: an ephemeris gives a date on every line";
    if (recording && !snapshot.hasRecording) return "Record some telemetry first";
    if (requirement == ExportRequirement_ClosestApproach && !snapshot.closestApproachHasResult)
        return "Needs two spacecraft with a closest approach";
    return "";
}

int32_t ExportSelectedProducts(ToolWindowContext& context, bool countOnly) {
    const WorkspaceUiState& state = *context.uiState;
    int32_t count = 0;
    for (int32_t i = 0; i < kExportProductCount; ++i) {
        const ExportProduct& product = kExportProducts[i];
        if (product.kind != state.exportChoice || !state.exportProducts[i] ||
            !ExportRequirementMet(product.requirement, *context.snapshot))
            continue;
        ++count;
        if (!countOnly) PushFlagRequest(*context.queue, product.action, false);
    }
    return count;
}

ExportColumns LayoutExportColumns(float availableWidth, float availableHeight) {
    ExportColumns columns{};
    const float a = availableWidth;
    columns.wide = a >= 760.0f;
    columns.typeWidth = std::min(0.3f * a, 260.0f);
    columns.previewWidth = columns.wide ? std::min(0.3f * a, 300.0f) : 0.0f;
    columns.height = std::max(availableHeight - 40.0f, 80.0f);
    columns.productsWidth = a - columns.typeWidth - columns.previewWidth - 12.0f - (columns.wide ? 12.0f : 0.0f);
    return columns;
}

// [SECTION] Drawing

struct ExportColors { ImVec4 strong, quiet; };

static ExportColors GetExportColors() {
    if (ui::IsDarkTheme()) return {{0.88f, 0.93f, 0.96f, 1}, {0.58f, 0.63f, 0.68f, 1}};
    return {{0.031f, 0.031f, 0.031f, 1}, {0.478f, 0.478f, 0.447f, 1}};
}

// "KEY       value": the key padded to ten characters in the quiet colour, the value 8 px on.
static void ExportPreviewRow(const char* key, const char* value) {
    const ExportColors colors = GetExportColors();
    char padded[32];
    std::snprintf(padded, sizeof padded, "%-10s", key);
    const bool pushed = ui::PushUiFont(ui::GetUiFonts().mono);
    ImGui::TextColored(colors.quiet, "%s", padded);
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::TextColored(colors.strong, "%s", value);
    ui::PopUiFont(pushed);
}

static void MonoLine(const ImVec4& colour, const char* text) { ui::DrawMonoText(text, colour); }

static void DrawTypeColumn(ToolWindowContext& context, float width) {
    WorkspaceUiState& state = *context.uiState;
    const ExportColors colors = GetExportColors();
    const bool dark = ui::IsDarkTheme();
    DrawPanelHeading("EXPORT PRODUCTS", "CHOOSE AN OUTPUT TYPE", colors.quiet);
    const ui::UiFontSet& fonts = ui::GetUiFonts();
    for (int32_t k = 0; k < kExportKindCount; ++k) {
        const ImVec2 position = ImGui::GetCursorScreenPos();
        const ImVec2 size = {width, 64.0f};
        ImGui::PushID(k);
        if (ui::KitInvisibleButton("##kind", size, nullptr, true, 0, ui::ActionItem_Row)) state.exportChoice = k;
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        const bool chosen = state.exportChoice == k;
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const ImVec2 end = ui::AddVec2(position, size);
        const ImVec4 fill = (chosen || hovered) ? (dark ? ImVec4(0.10f, 0.13f, 0.16f, 1) : ImVec4(0.902f, 0.918f, 0.929f, 1))
                                                : (dark ? ImVec4(0.02f, 0.03f, 0.04f, 1) : ImVec4(1, 1, 1, 1));
        ui::FillRect(drawList, position, end, fill, 6.0f);
        if (chosen) ui::StrokeRect(drawList, position, end, ui::kGold, 6.0f);
        const ExportKind& kind = kExportKinds[k];
        drawList->AddText(ImVec2(position.x + 12.0f, position.y + 24.0f),
                          ui::ToU32Color(chosen ? ui::kGold : ui::MutedTextColor()), kind.icon);
        const bool pushed = ui::PushUiFont(fonts.bold);
        drawList->AddText(ImVec2(position.x + 40.0f, position.y + 13.0f), ui::ToU32Color(colors.strong), kind.name);
        ui::PopUiFont(pushed);
        drawList->AddText(ImVec2(position.x + 40.0f, position.y + 35.0f), ui::ToU32Color(ui::MutedTextColor()),
                          kind.subtitle);
        ImGui::Dummy({0.0f, 8.0f});
    }
    ui::DrawRule();
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(ui::MutedTextColor(), "%s",
                       "Technical exports keep the engineering data as it is. Presentation exports are laid out for "
                       "review and sharing.");
    ImGui::PopTextWrapPos();
}

static void DrawProductsColumn(ToolWindowContext& context, int32_t chosenCount, bool wide) {
    WorkspaceUiState& state = *context.uiState;
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const ExportColors colors = GetExportColors();
    const ExportKind& kind = kExportKinds[state.exportChoice];
    const bool validation = state.exportChoice == 2;
    const char* status = validation ? "IN ITS OWN WINDOW" : (chosenCount > 0 ? "READY" : "NOTHING CHOSEN");
    bool pushed = ui::PushUiFont(ui::GetUiFonts().boldDisplay);
    ImGui::TextColored(colors.strong, "%s", kind.title);
    ui::PopUiFont(pushed);
    char line[96];
    std::snprintf(line, sizeof line, "%s  \xC2\xB7  %s", kind.caption, status);
    MonoLine((chosenCount > 0 || validation) ? ui::SuccessColor(1.0f) : colors.quiet, line);
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
    if (validation) {
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextColored(colors.strong, "%s",
                           "Benchmark results, forward predictions and the TLEs left out as manoeuvres are exported "
                           "from the Validation Center, beside the results they come from.");
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        if (ui::DrawToggleButton("Open Validation Center##export_validation", true, {200.0f, 28.0f}))
            SetToolWindowOpen(state, ToolWindow_ValidationCenter, true);
        return;
    }
    for (int32_t i = 0; i < kExportProductCount; ++i) {
        const ExportProduct& product = kExportProducts[i];
        if (product.kind != state.exportChoice) continue;
        const bool available = ExportRequirementMet(product.requirement, snapshot);
        ImGui::PushID(i);
        char label[96];
        std::snprintf(label, sizeof label, "%s##export_product", product.name);
        bool ticked = state.exportProducts[i] && available;
        ImGui::BeginDisabled(!available);
        // An unavailable product keeps its stored tick, so it shows again once it is available.
        if (ui::KitCheckbox(label, &ticked)) state.exportProducts[i] = ticked;
        ImGui::EndDisabled();
        ImGui::Indent();
        if (available) ImGui::TextColored(ui::MutedTextColor(), "%s", product.description);
        else ImGui::TextColored(ui::WarningColor(1.0f), "%s", ExportRequirementReason(product.requirement, snapshot));
        ImGui::Unindent();
        ImGui::Spacing();
        ImGui::PopID();
    }
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextColored(ui::MutedTextColor(), "%s",
                       "You choose where each file goes as it is written. Files carry their units, frame and the "
                       "mission's models, so the result can be reproduced.");
    ImGui::PopTextWrapPos();
    if (!wide) {
        ImGui::Spacing();
        char count[48];
        std::snprintf(count, sizeof count, "%d FILE%s CHOSEN", chosenCount, chosenCount == 1 ? "" : "S");
        ExportPreviewRow("EXPORT", count);
    }
}

// What became of each file the exports asked for, in table order, each under its product's name: the
// outcome of every one of them, not of the last alone. Without any, the last export's outcome alone:
// what else the status line says (a lowered warp) is no export's.
static void DrawExportOutcome(const WorkspaceUiState& state) {
    const ExportColors colors = GetExportColors();
    bool said = false;
    ImGui::PushTextWrapPos(0.0f);
    for (int32_t i = 0; i < kExportProductCount; ++i) {
        const int32_t fileKind = ExportFileKindOfAction(kExportProducts[i].action);
        if (fileKind < 0 || state.exportFates[fileKind].stage == ExportFate_None) continue;
        const ExportFate& fate = state.exportFates[fileKind];
        const ImVec4 colour = fate.stage == ExportFate_Written     ? ui::SuccessColor(1.0f)
                              : fate.stage == ExportFate_Failed    ? ui::DangerColor(1.0f)
                              : fate.stage == ExportFate_Cancelled ? ui::WarningColor(1.0f)
                                                                   : ui::MutedTextColor();
        ImGui::Spacing();
        ImGui::TextColored(colors.quiet, "%s", kExportProducts[i].name);
        ImGui::TextColored(colour, "%s", fate.text);
        said = true;
    }
    // A fate that changed is brought into view: the column may be taller than the window leaves it.
    int32_t seen = 0;
    for (const ExportFate& fate : state.exportFates) seen = seen * (ExportFate_Cancelled + 1) + fate.stage;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID key = ImGui::GetID("##export_fates_seen");
    if (said && storage->GetInt(key, 0) != seen) ImGui::SetScrollHereY(1.0f);
    storage->SetInt(key, seen);
    if (!said && state.exportOutcome[0] != '\0') {
        ImGui::Spacing();
        ImGui::TextColored(state.exportOutcomeKind == StatusKind_Failure ? ui::DangerColor(1.0f)
                                                                         : ui::SuccessColor(1.0f),
                           "%s", state.exportOutcome);
    }
    ImGui::PopTextWrapPos();
}

static void DrawPreviewColumn(ToolWindowContext& context, int32_t chosenCount, float width) {
    const WorkspaceUiState& state = *context.uiState;
    const WorkspaceSnapshot& snapshot = *context.snapshot;
    const ExportColors colors = GetExportColors();
    const bool validation = state.exportChoice == 2;
    const int32_t shown = validation ? 0 : chosenCount;
    bool pushed = ui::PushUiFont(ui::GetUiFonts().boldDisplay);
    ImGui::TextColored(colors.strong, "%s", "EXPORT PREVIEW");
    ui::PopUiFont(pushed);
    char files[32];
    std::snprintf(files, sizeof files, "%d FILE%s", shown, shown == 1 ? "" : "S");
    MonoLine(ui::kGold, files);
    ImGui::Spacing();
    ui::DrawRule();
    ImGui::Spacing();
    if (!validation) {
        for (int32_t i = 0; i < kExportProductCount; ++i) {
            const ExportProduct& product = kExportProducts[i];
            if (product.kind == state.exportChoice && state.exportProducts[i] &&
                ExportRequirementMet(product.requirement, snapshot))
                MonoLine(colors.strong, product.fileName);
        }
    }
    ImGui::Spacing();
    char samples[32];
    std::snprintf(samples, sizeof samples, "%d", snapshot.recordedSamples);
    ExportPreviewRow("SAMPLES", samples);
    ExportPreviewRow("FRAME", "Scenario inertial");
    ExportPreviewRow("UNITS", "SI");
    ExportPreviewRow("ELAPSED", snapshot.clockText);
    if (snapshot.utcText[0] != '\0') ExportPreviewRow("UTC", snapshot.utcText);
    ImGui::Spacing();
    const bool enabled = !validation && chosenCount > 0;
    ImGui::BeginDisabled(!enabled);
    if (ui::DrawToggleButton("EXPORT FILES##export_files", true, {width, 34.0f}) && enabled)
        ExportSelectedProducts(context, false);
    ImGui::EndDisabled();
    DrawExportOutcome(state);
}

static bool BeginColumn(const char* identifier, float width, float height) {
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const bool open = ImGui::BeginChild(identifier, {width, height}, ImGuiChildFlags_None);
    return open;
}

static void EndColumn() {
    ImGui::EndChild();
    ImGui::PopStyleColor();
}

void DrawExportCenter(ToolWindowContext& context) {
    if (BeginWorkspaceWindow(context, ToolWindow_ExportCenter)) {
        WorkspaceUiState& state = *context.uiState;
        const WorkspaceSnapshot& snapshot = *context.snapshot;
        state.exportChoice = std::clamp(state.exportChoice, 0, kExportKindCount - 1);
        const int32_t chosen = ExportSelectedProducts(context, true);

        // Header line.
        if (state.exportChoice == 2) {
            if (ui::DrawChipButton("##export_open_validation", "Open Validation Center", true, true, 24.0f))
                SetToolWindowOpen(state, ToolWindow_ValidationCenter, true);
        } else if (ui::DrawChipButton("##export_selected", "Export selected", chosen > 0, chosen > 0, 24.0f)) {
            ExportSelectedProducts(context, false);
        }
        ImGui::SameLine(0.0f, 12.0f);
        char header[160];
        std::snprintf(header, sizeof header, "%s  \xC2\xB7  %s", snapshot.missionName[0] ? snapshot.missionName : "Mission",
                      snapshot.hasRecording ? "TELEMETRY RECORDED" : "NO TELEMETRY YET");
        MonoLine(ui::kGold, header);
        ImGui::Spacing();
        ui::DrawRule();

        // Columns.
        const ImVec2 available = ImGui::GetContentRegionAvail();
        const float a = available.x;
        const ExportColumns columns = LayoutExportColumns(a, available.y);
        const float columnsLeft = ImGui::GetCursorScreenPos().x;
        if (BeginColumn("##export_kinds", columns.typeWidth, columns.height)) DrawTypeColumn(context, columns.typeWidth);
        EndColumn();
        ImGui::SameLine(0.0f, 12.0f);
        if (BeginColumn("##export_products", std::max(columns.productsWidth, 1.0f), columns.height))
            DrawProductsColumn(context, chosen, columns.wide);
        EndColumn();
        if (columns.wide) {
            ImGui::SameLine(0.0f, 12.0f);
            if (BeginColumn("##export_preview", columns.previewWidth, columns.height))
                DrawPreviewColumn(context, chosen, columns.previewWidth);
            EndColumn();
        }

        // Footer band.
        const ImVec2 bandTop = ImGui::GetCursorScreenPos();
        const bool dark = ui::IsDarkTheme();
        ui::FillRect(ImGui::GetWindowDrawList(), {columnsLeft - 12.0f, bandTop.y},
                     {columnsLeft + a + 12.0f, bandTop.y + 26.0f},
                     dark ? ImVec4(0.012f, 0.018f, 0.024f, 1) : ImVec4(0.031f, 0.031f, 0.031f, 1), 0.0f);
        char footer[96];
        std::snprintf(footer, sizeof footer, "EXPORT %s  \xC2\xB7  %s", chosen > 0 ? "READY" : "IDLE",
                      kExportKinds[state.exportChoice].name);
        const ui::UiFontSet& fonts = ui::GetUiFonts();
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        bool pushed = ui::PushUiFont(fonts.mono);
        drawList->AddText({columnsLeft, bandTop.y + 5.0f}, ui::ToU32Color(ui::SuccessColor(1.0f)), footer);
        ui::PopUiFont(pushed);
        const ImVec4 hint = dark ? ImVec4(0.88f, 0.93f, 0.96f, 0.82f) : ImVec4(0.957f, 0.949f, 0.933f, 0.82f);
        // Left out when the window is too narrow to show it whole.
        std::string note;
        ui::FitLeadingParts(note, "Choose an output type, tick what to write, then export.", nullptr, a - 300.0f,
                            ImGui::GetFont(), ImGui::GetFontSize());
        drawList->AddText({columnsLeft + 300.0f, bandTop.y + 5.0f}, ui::ToU32Color(hint), note.c_str());
        ImGui::Dummy({a, 26.0f});
    }
    EndWorkspaceWindow();
}

}  // namespace tavrin::workspace
