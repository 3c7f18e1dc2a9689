// The body editor beside the body lists of the Environment and Vehicles steps: name, physical and
// engine figures, parent and placement, the craft's own 3D model, duplicate and remove. Every edit
// goes straight into the draft in the same frame.
#include <algorithm>
#include <cstdio>
#include <string>

#include "mission/composition.h"
#include "mission/world_setup.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_steps.h"
#include "ui/action_items.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

const char* const kTabLabels[kEditorTabCount] = {"PLACEMENT", "BODY", "3D MODEL"};

// The tabs a body shows, in order; returns their number.
int32_t BodyTabs(const mission::ScenarioBody& body, int32_t (&tabs)[kEditorTabCount]) {
    if (IsCelestialBody(body)) {
        tabs[0] = EditorTab_Body;
        tabs[1] = EditorTab_Placement;
        return 2;
    }
    tabs[0] = EditorTab_Placement;
    tabs[1] = EditorTab_Body;
    tabs[2] = EditorTab_Model;
    return IsCraftBody(body) ? 3 : 2;
}

const char* TabLabel(int32_t tab, bool celestial) {
    if (tab == EditorTab_Body) return celestial ? "BODY" : "VEHICLE";
    return kTabLabels[tab];
}

void DrawTabs(ComposerScreenState& state, const mission::ScenarioBody& body, float x, float y, float width) {
    int32_t tabs[kEditorTabCount] = {};
    const int32_t count = BodyTabs(body, tabs);
    if (std::find(tabs, tabs + count, state.editorTab) == tabs + count) state.editorTab = tabs[0];
    const UiFontSet& fonts = GetKitFonts();
    const bool dark = IsDarkTheme();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    float widths[kEditorTabCount] = {};
    float total = 8.0f * static_cast<float>(count - 1);
    for (int32_t i = 0; i < count; ++i) {
        ImVec2 size{};
        MeasureText(size, TabLabel(tabs[i], IsCelestialBody(body)), fonts.mono, 12.0f);
        widths[i] = size.x + 28.0f;
        total += widths[i];
    }
    // In a narrow editor the tabs share its width evenly and their labels are fitted inside them.
    const bool squeezed = total > width;
    for (int32_t i = 0; i < count; ++i) {
        const char* label = TabLabel(tabs[i], IsCelestialBody(body));
        const ImVec2 box{squeezed ? (width - 8.0f * static_cast<float>(count - 1)) / static_cast<float>(count)
                                  : widths[i],
                         28.0f};
        ImGui::PushID(i);
        const bool clicked = PlaceInvisibleButton("##editor_tab", {x, y}, box);
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        const bool current = tabs[i] == state.editorTab;
        if (current) {
            FillRect(drawList, {x, y}, {x + box.x, y + box.y}, dark ? kPaper : kInk, 3.0f);
        } else {
            StrokeRect(drawList, {x, y}, {x + box.x, y + box.y},
                       hovered ? GetKitColor(KitColor_Rule) : GetKitColor(KitColor_Border), 3.0f);
        }
        DrawFittedCenteredText({x, y}, box, label, current ? (dark ? kInk : kPaper) : GetKitColor(KitColor_MutedText),
                               fonts.mono, 12.0f, 4.0f);
        if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (clicked) state.editorTab = tabs[i];
        x += box.x + 8.0f;
    }
}

// Two double fields side by side; returns the y where the next row starts.
float DrawDoublePair(const char* leftCaption, const char* leftId, double& leftValue, const char* leftFormat,
                     const char* rightCaption, const char* rightId, double& rightValue, const char* rightFormat,
                     float x, float y, float column) {
    float leftBottom = y, rightBottom = y;
    DrawCaptionedDouble(leftCaption, leftId, x, y, column, leftValue, leftFormat, leftBottom);
    DrawCaptionedDouble(rightCaption, rightId, x + column + 16.0f, y, column, rightValue, rightFormat, rightBottom);
    return std::max(leftBottom, rightBottom) + 4.0f;
}

float DrawBodyTab(ScenarioDescription& draft, int32_t index, float x, float y, float width) {
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    const mission::CatalogEntry& entry = *body.catalog;
    const float column = (width - 16.0f) / 2.0f;
    const UiFontSet& fonts = GetKitFonts();
    DrawFieldLabel(x, y, "NAME");
    PushFieldStyle(true);
    ImGui::SetCursorScreenPos({x, y + ScaledLineHeight(12.0f) + 6.0f});
    ImGui::SetNextItemWidth(width);
    ui::KitInputText("##body_name", body.name, sizeof body.name);
    y = ImGui::GetItemRectMax().y + 4.0f;
    PopFieldStyle();

    if (IsCelestialBody(body)) {
        y = DrawDoublePair("MASS (KG)", "##body_mass", body.massKg, "%.6g", "RADIUS (M)", "##body_radius",
                           body.radiusMeters, "%.6g", x, y, column);
        if (entry.body.j2Enabled) {
            DrawToggleRow("##body_j2", x, y, width, "J2 perturbation", "Zonal harmonics for this body", body.j2Enabled);
            y += 46.0f;
        }
        if (entry.body.atmosphereEnabled) {
            DrawToggleRow("##body_atmosphere", x, y, width, "Atmosphere / drag", "Density model available for this body",
                          body.atmosphereEnabled);
            y += 46.0f;
        }
        mission::BodySpec spec{};
        mission::MakeBodySpec(spec, entry, body.name);
        spec.body.massKg = body.massKg;
        spec.body.radiusMeters = body.radiusMeters;
        spec.body.j2Enabled = body.j2Enabled;
        spec.body.atmosphereEnabled = body.atmosphereEnabled;
        const bool matches = mission::MatchesCatalogPhysics(entry, spec);
        DrawTextAt({x, y}, matches ? "✓  Real-World Defaults" : "!  Custom (differs from catalog defaults)",
                   matches ? SuccessColor(1.0f) : WarningColor(1.0f), fonts.dense, 12.0f);
        return y + ScaledLineHeight(12.0f);
    }
    if (!IsCraftBody(body)) return y;
    y += 8.0f;
    DrawTextAt({x, y}, "MASS AND ENGINE", GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
    y += ScaledLineHeight(12.0f) + 6.0f;
    if (body.useOrbitPlacement && body.orbitEntry == mission::OrbitEntry_Tle && body.tleLine1[0] != '\0') {
        char note[256];
        std::snprintf(note, sizeof note,
                      "A TLE does not say what a satellite weighs or what engine it has. These are the catalog figures "
                      "for %s. Replace them with your satellite's own.",
                      entry.displayName ? entry.displayName : "");
        y += DrawNoteText(x, y, width, note, WarningColor(1.0f)) + 6.0f;
    }
    y = DrawDoublePair("DRY MASS (KG)", "##body_dry_mass", body.dryMassKg, "%.10g", "PROPELLANT (KG)",
                       "##body_propellant", body.propellantMassKg, "%.10g", x, y, column);
    y = DrawDoublePair("MAX THRUST (N)", "##body_thrust", body.maxThrustNewtons, "%.10g", "SPECIFIC IMPULSE (S)",
                       "##body_isp", body.specificImpulseSeconds, "%.6g", x, y, column);
    return DrawNumberFieldWithHint("MAX TURN RATE (DEG/S)", "0 uses the mission sequence's own rate", "##body_turn_rate",
                                   x, y, column, body.maxTurnRateDegPerSec, "%.4g", 0.0);
}

float DrawCelestialPlacement(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y,
                             float width) {
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    const float column = (width - 16.0f) / 2.0f;
    const double shownDistance = body.altitudeMeters / 1000.0, shownPhase = body.phaseDegrees;
    double distance = shownDistance, phase = shownPhase;
    float left = y, right = y;
    DrawCaptionedDouble("DISTANCE FROM PARENT (KM)", "##body_distance", x, y, column, distance, "%.1f", left);
    DrawCaptionedDouble("PHASE (DEG)", "##body_phase", x + column + 16.0f, y, column, phase, "%.1f", right);
    left = std::max(left, right);
    if (DiffersInSinglePrecision(shownDistance, distance)) {
        body.altitudeMeters = std::max(distance, 0.0) * 1000.0;
        PlaceBody(state, draft, index);
    }
    if (DiffersInSinglePrecision(shownPhase, phase)) {
        draft.bodies[static_cast<size_t>(index)].phaseDegrees = phase;
        PlaceBody(state, draft, index);
    }
    y = left + 4.0f;
    if (draft.epochEnabled)
        y += DrawNoteText(x, y, width,
                          "On a dated mission the Sun and Moon are placed where they really are; distance and phase "
                          "apply to an undated one.",
                          GetKitColor(KitColor_MutedText)) + 4.0f;
    return y;
}

float DrawCraftPlacement(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y,
                         float width) {
    const float column = (width - 16.0f) / 2.0f;
    const bool orbit = draft.bodies[static_cast<size_t>(index)].useOrbitPlacement;
    if (DrawStyledButton("##body_orbit", {x, y}, {column, 28.0f}, "ORBIT", orbit ? 0 : 1, true))
        ChooseOrbitOrSurface(state, draft, index, true);
    if (DrawStyledButton("##body_surface", {x + column + 16.0f, y}, {column, 28.0f}, "SURFACE", orbit ? 1 : 0, true))
        ChooseOrbitOrSurface(state, draft, index, false);
    y += 40.0f;
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    if (body.useOrbitPlacement) return DrawOrbitForm(state, draft, x, y, width);
    y = DrawDoublePair("LATITUDE (DEG)", "##body_lat", body.latitudeDegrees, "%.2f", "LONGITUDE (DEG, EAST +)",
                       "##body_lon", body.longitudeDegrees, "%.2f", x, y, column);
    DrawToggleRow("##body_attach", x, y, width, "Attach to parent surface",
                  "Pins the body to the parent's surface instead of floating", body.surfaceAttached);
    y += 46.0f;
    PlaceBody(state, draft, index);
    return y;
}

float DrawPlacementTab(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y,
                       float width) {
    DrawFieldLabel(x, y, "PARENT BODY");
    const float comboTop = y + ScaledLineHeight(12.0f) + 6.0f;
    int32_t chosen = draft.bodies[static_cast<size_t>(index)].parentIndex;
    const int32_t before = chosen;
    if (DrawParentCombo("##body_parent", x, comboTop, width, draft, before, true, "None (fixed position)", index,
                        chosen) &&
        chosen != before)
        ChooseBodyParent(state, draft, index, chosen);
    y = comboTop + 44.0f;
    const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    if (ValidParentIndex(draft, index) < 0)
        return y + DrawNoteText(x, y, width, "Fixed position (no parent). X/Y/Z are edited in the workspace inspector.",
                                GetKitColor(KitColor_DisabledText));
    if (IsCelestialBody(body)) return DrawCelestialPlacement(state, draft, index, x, y, width);
    if (!IsCraftBody(body))
        return y + DrawNoteText(x, y, width, "Surface-attached (no independent physics).",
                                GetKitColor(KitColor_DisabledText));
    return DrawCraftPlacement(state, draft, index, x, y, width);
}

void DrawEditorButtons(ComposerScreenState& state, ScenarioDescription& draft, float x, float y, float width,
                       bool vehiclesMode) {
    const float buttonWidth = std::min((width - 8.0f) / 2.0f, 160.0f);
    const int32_t selected = draft.selectedBody;
    if (DrawStyledButton("##body_remove", {x, y}, {buttonWidth, 28.0f}, "REMOVE BODY", 3, true)) {
        RemoveComposerBody(state, draft, selected);
        return;
    }
    if (!vehiclesMode) return;
    if (DrawStyledButton("##body_duplicate", {x + buttonWidth + 8.0f, y}, {buttonWidth, 28.0f}, "DUPLICATE", 1, true)) {
        const int32_t copy = mission::CopyCraft(draft, selected, state.composerMessage, sizeof state.composerMessage);
        if (copy >= 0) {
            ClearMessage(state.composerMessage);
            PlaceBody(state, draft, copy);
            draft.selectedBody = copy;
        }
    }
}

}  // namespace

// Whether the draft's selected body is one this editor edits (a vehicle, or a celestial body).
static bool EditsSelectedBody(const ScenarioDescription& draft, bool vehiclesMode) {
    const int32_t index = draft.selectedBody;
    return IsDraftIndex(draft, index) && draft.bodies[static_cast<size_t>(index)].catalog != nullptr &&
           (vehiclesMode ? IsVehicleBody(draft.bodies[static_cast<size_t>(index)])
                         : IsCelestialBody(draft.bodies[static_cast<size_t>(index)]));
}

// Header, tabs, divider, the tab's content as last measured and the buttons under it.
float BodyEditorWholeBottom(const ComposerScreenState& state, const ScenarioDescription& draft, float y,
                            bool vehiclesMode) {
    if (!EditsSelectedBody(draft, vehiclesMode)) return y;
    const int32_t tab = std::clamp(state.editorTab, 0, kEditorTabCount - 1);
    return y + 20.0f + ScaledLineHeight(16.0f) + 12.0f + 40.0f + 13.0f + state.editorTabHeights[tab] + 12.0f + 28.0f +
           20.0f;
}

void DrawBodyEditor(ComposerScreenState& state, ScenarioDescription& draft, float x, float y, float width, float bottom,
                    bool vehiclesMode) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {x, y}, {x + width, bottom}, GetKitColor(KitColor_Popup), 3.0f);
    StrokeRect(drawList, {x, y}, {x + width, bottom}, GetKitColor(KitColor_Border), 3.0f);
    const float cx = x + 20.0f, cy = y + 20.0f, cw = width - 40.0f;
    const int32_t index = draft.selectedBody;
    if (!EditsSelectedBody(draft, vehiclesMode)) {
        DrawNoteText(cx, cy, cw,
                     vehiclesMode ? "Select a vehicle on the left to set it up, or add one from the catalog."
                                  : "Select a celestial body on the left to edit it, or add one from the catalogue.",
                     GetKitColor(KitColor_DisabledText));
        return;
    }
    const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    const UiFontSet& fonts = GetKitFonts();
    char header[128];
    std::snprintf(header, sizeof header, "%s  %s  %s", body.name[0] ? body.name : "Body", "·",
                  IsCelestialBody(body) ? "CELESTIAL" : (body.catalog->displayName ? body.catalog->displayName : ""));
    DrawTextAt({cx, cy}, ShortenedText(header, cw, fonts.bold, 16.0f).c_str(), GetKitColor(KitColor_StrongText),
               fonts.bold, 16.0f);
    const float tabsTop = cy + ScaledLineHeight(16.0f) + 12.0f;
    DrawTabs(state, body, cx, tabsTop, cw);
    const float divider = tabsTop + 40.0f;
    DrawDivider(drawList, cx, cx + cw, divider);

    ImGui::PushID(index);
    const int32_t tab = state.editorTab;
    const float areaTop = divider + 13.0f;
    const float buttonsY = bottom - 20.0f - 28.0f;
    const float areaHeight = std::max(1.0f, buttonsY - 12.0f - areaTop);
    if (BeginScrollArea("##editor_tab_content", {x + 1.0f, areaTop}, {width - 2.0f, areaHeight},
                        state.editorTabHeights[tab])) {
        if (state.scrollEditorToEnd) ImGui::SetScrollY(ImGui::GetScrollMaxY());
        const float origin = ContentOriginY();
        float end = origin;
        if (tab == EditorTab_Body) end = DrawBodyTab(draft, index, cx, origin, cw);
        else if (tab == EditorTab_Model) end = DrawModelChooser(state, draft, index, cx, origin, cw);
        else end = DrawPlacementTab(state, draft, index, cx, origin, cw);
        state.editorTabHeights[tab] = end - origin + 8.0f;
    }
    EndScrollArea();
    DrawEditorButtons(state, draft, cx, buttonsY, cw, vehiclesMode);
    ImGui::PopID();
}

}  // namespace tavrin::screens::composer
