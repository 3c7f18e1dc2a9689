// Step 4: the simulation's fidelity: world switches, further forces and the propagator.
#include <algorithm>
#include <cmath>
#include <string>

#include "screens/composer/composer_columns.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_texts.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

// Each number serves as both degree and order. A draft holding some other degree still shows it in
// its row on the page, but no entry in the popup is then marked as chosen.
constexpr int32_t kGravityChoices[] = {0, 4, 8, 20, 70};

// Degrees 4 and 8 share the last sentence; a new entry in kGravityChoices lands there too unless
// it gets its own case.
const char* GravityChoiceSubtitle(int32_t degree) {
    if (degree == 0) return "The flattening and pear shape along the pole";
    if (degree == 20) return "The usual choice for low orbits";
    if (degree == 70) return "The full file; slowest";
    return "Quick; the large-scale shape";
}

// A row with a bold title, a quiet line under it and a CHOOSE… button at its right.
bool DrawChooserRow(const char* title, const std::string& line, const char* identifier, float x, float y, float width,
                    bool enabled) {
    const UiFontSet& fonts = GetKitFonts();
    DrawTextAt({x + 10.0f, y + 2.0f}, title, GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
    // The 104 kept free is the 10 of indent, the 88 of the button and 6 between them, so a long
    // line is cut before it reaches the button.
    DrawTextAt({x + 10.0f, y + 2.0f + ScaledLineHeight(12.0f)},
               ShortenedText(line.c_str(), width - 104.0f, fonts.dense, 12.0f).c_str(),
               GetKitColor(KitColor_DisabledText), fonts.dense, 12.0f);
    return DrawStyledButton(identifier, {x + width - 88.0f, y + 3.0f}, {88.0f, 28.0f}, "CHOOSE…", 1, enabled);
}

// Called on each frame, open or not: a closed popup ends at the first test, and EndMorePopup runs
// only after a successful begin.
void DrawGravityPopup(ScenarioDescription& draft) {
    if (!BeginMorePopup("##gravity_field_list", "Earth gravity field",
                        "Higher degree and order follow the Earth's lumps more closely, and each step takes longer to "
                        "work out."))
        return;
    for (int32_t n : kGravityChoices) {
        // The rows share one identifier, so the degree is pushed to keep their clicks apart.
        ImGui::PushID(n);
        if (DrawListRow("##gravity_choice", GravityModelLabel(n, n).c_str(), GravityChoiceSubtitle(n),
                        draft.gravityFieldDegree == n ? "Chosen" : "Choose")) {
            // Degree and order change together, since the row's mark above compares the degree
            // alone.
            draft.gravityFieldDegree = n;
            draft.gravityFieldOrder = n;
        }
        ImGui::PopID();
    }
    EndMorePopup();
}

// Each body owns one bit of pointMassMask, and a click on its row flips that bit at once, with no
// separate confirmation.
void DrawPointMassPopup(ScenarioDescription& draft) {
    if (!BeginMorePopup("##point_mass_list", "Bodies as point masses",
                        "Each one pulls on the spacecraft from where it really is on the date. Choose one to add or "
                        "remove it."))
        return;
    for (int32_t bit = 0; bit < kPointMassBodyCount; ++bit) {
        // The Earth has a bit but no row, so nothing done in this popup changes that bit.
        if (bit == kEarthPointMassBit) continue;
        // Bit 3 gives the mask 8: a set of 1 becomes 9 when the body is added and 1 again when it
        // is removed, the other bits untouched.
        const uint32_t mask = 1u << bit;
        const bool set = (draft.pointMassMask & mask) != 0;
        ImGui::PushID(bit);
        if (DrawListRow("##point_mass", kPointMassNames[bit], set ? "Pulls on the spacecraft" : "Not included",
                        set ? "Remove" : "Add"))
            draft.pointMassMask ^= mask;
        ImGui::PopID();
    }
    EndMorePopup();
}

// The propagator panel; returns nothing, it fills its own rectangle.
void DrawPropagatorPanel(ComposerScreenState& state, ScenarioDescription& draft, float panelX, float top,
                         float panelWidth, float bottom) {
    // The background goes into the draw list first, because later items are painted over earlier
    // ones.
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    FillRect(drawList, {panelX, top}, {panelX + panelWidth, bottom}, GetKitColor(KitColor_Popup), 3.0f);
    StrokeRect(drawList, {panelX, top}, {panelX + panelWidth, bottom}, GetKitColor(KitColor_Border), 3.0f);
    const UiFontSet& fonts = GetKitFonts();
    const float x = panelX + 20.0f, w = panelWidth - 40.0f;
    float y = top + 20.0f;
    DrawTextAt({x, y}, "Propagator", GetKitColor(KitColor_StrongText), fonts.bold, 16.0f);
    y += ScaledLineHeight(16.0f) + 8.0f;
    DrawTextAt({x, y}, "INTEGRATOR", GetKitColor(KitColor_MutedText), fonts.dense, 12.0f);
    y += ScaledLineHeight(12.0f) + 6.0f;
    const char* const labels[4] = {"EULER", "RK4", "DP 5(4)", "RKF 7(8)"};
    // Four buttons with three gaps of 4: an inner width of 412 gives 100 each.
    const float buttonWidth = (w - 12.0f) / 4.0f;
    // The button's position is the very number stored in propagatorIntegrator, so reordering the
    // labels would change which integrator each one selects.
    for (int32_t i = 0; i < 4; ++i) {
        ImGui::PushID(i);
        if (DrawStyledButton("##integrator", {x + static_cast<float>(i) * (buttonWidth + 4.0f), y}, {buttonWidth, 28.0f},
                             labels[i], draft.propagatorIntegrator == i ? 0 : 1, true))
            draft.propagatorIntegrator = i;
        ImGui::PopID();
    }
    y += 32.0f;
    // Read after the buttons, so the note and the greyed fields follow a click in the same frame.
    const bool adaptive = IsErrorControlled(draft.propagatorIntegrator);
    y += DrawNoteText(x, y, w,
                      adaptive ? "Error-controlled: each step is as short as the accuracy needs."
                               : "Fixed step: the simulation's own step, with no error control.",
                      GetKitColor(KitColor_MutedText)) + 8.0f;

    // With a fixed step the fields are greyed but still drawn, and their values wait in the draft
    // for a return to error control.
    ImGui::BeginDisabled(!adaptive);
    const float column = (w - 16.0f) / 2.0f, second = x + column + 16.0f;
    float left = y, right = y;
    // After a refusal the field goes on showing what was typed instead of jumping back to the
    // count in the draft. It is a double because the captioned field edits doubles.
    double attempts = state.stepAttemptsRefused ? state.stepAttemptsTyped : draft.propagatorMaxStepAttempts;
    DrawCaptionedDouble("INITIAL STEP (S)", "##prop_initial", x, y, column, draft.propagatorInitialStepSeconds, "%.6g", left);
    DrawCaptionedDouble("ACCURACY", "##prop_accuracy", second, y, column, draft.propagatorAccuracy, "%.3e", right);
    y = left + 4.0f + 8.0f;
    DrawCaptionedDouble("MIN STEP (S)", "##prop_min", x, y, column, draft.propagatorMinStepSeconds, "%.6g", left);
    DrawCaptionedDouble("MAX STEP (S)", "##prop_max", second, y, column, draft.propagatorMaxStepSeconds, "%.6g", right);
    y = left + 4.0f + 8.0f;
    if (DrawCaptionedDouble("MAX STEP ATTEMPTS", "##prop_attempts", x, y, column, attempts, "%.0f", left)) {
        // The flag and the typed number are stored together, for the next frame's choice of what
        // to show; an accepted number clears the flag.
        state.stepAttemptsRefused = !StepAttemptsFromTyped(attempts, draft.propagatorMaxStepAttempts);
        state.stepAttemptsTyped = attempts;
    }
    DrawCaptionedDouble("REFLECTIVITY (CR)", "##srp_cr", second, y, column, draft.srpReflectivity, "%.2f", right);
    ImGui::EndDisabled();
    // Runs after all the fields and on each frame, so the limits also apply to values that were
    // not typed here.
    ClampPropagatorInputs(draft);
    const float gridBottom = left;
    // The toggle needs 4 + 12 + 38 below the grid and 12 above the panel's edge: with the grid
    // ending at 400, bottom must be beyond 466. In a shorter panel it is left out and its setting
    // stays as it is.
    if (bottom - 12.0f > gridBottom + 4.0f + 12.0f + 38.0f) {
        ImGui::BeginDisabled(!adaptive);
        DrawToggleRow("##prop_stop", panelX + 10.0f, gridBottom + 16.0f, panelWidth - 30.0f,
                      "Pause if a step misses the accuracy", "The status bar says when and why",
                      draft.propagatorStopIfAccuracyViolated);
        ImGui::EndDisabled();
    }
}

}  // namespace

// Lays out the switches on the left, the propagator panel beside them and the profile card last.
// The card's text is built first because the common bottom edge depends on it, so a switch flipped
// in this frame shows in that text in the next one.
float DrawWorldPhysicsStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout) {
    const StepColumns columns = LayoutStepColumns(layout);
    const UiFontSet& fonts = GetKitFonts();
    const std::string pointMasses = ShortenedText(PointMassSetLabel(draft.pointMassMask).c_str(), 288.0f, fonts.mono, 12.0f);
    const std::string card = FidelityProfileText(draft, pointMasses);
    const float y0 = columns.contentTop;
    // The propagator panel keeps room for its grid and the stop toggle; a short window scrolls.
    const float bottom = StepColumnsBottom(layout, columns, y0 + 420.0f, card.c_str());
    const float column = columns.listWidth;
    const float panelX = columns.editorX;
    const float panelWidth = columns.editorWidth;
    // Eight rows share the height left by two section labels and a gap of 8. With 360 of height
    // and 48 for those, each gets 312 / 8 = 39; the clamp keeps rows between 36 and 44.
    const float pitch = std::clamp(((bottom - y0) - 2.0f * (SpacingUnit() + 4.0f) - 8.0f) / 8.0f, 36.0f, 44.0f);
    const float x = layout.left;

    DrawLabelAt(x, y0, "WORLD PHYSICS");
    float y = y0 + SpacingUnit() + 4.0f;
    DrawToggleRow("##world_drag", x, y, column, "Atmospheric drag", "Density model available for Earth",
                  draft.worldEnableAtmosphericDrag);
    y += pitch;
    DrawToggleRow("##world_collisions", x, y, column, "Collision detection", "Contact and penetration response",
                  draft.worldEnableCollisions);
    y += pitch;
    DrawToggleRow("##world_uniform_gravity", x, y, column, "Uniform gravity", "Currently zero vector",
                  draft.worldUniformGravityEnabled);
    y += pitch;
    // Without a start date the switch can still be set; only its second line changes, to say what
    // it needs.
    DrawToggleRow("##world_sun_moon", x, y, column, "Sun and Moon gravity",
                  draft.epochEnabled ? "Placed where they are on the start date" : "Needs a mission start date (Environment)",
                  draft.worldSunMoonGravity);
    // The exact comparison works because clamp returns the limit itself; only rows at full pitch
    // get the wider gap.
    const float gap = pitch == 44.0f ? 12.0f : 8.0f;
    DrawLabelAt(x, y + pitch + gap, "FURTHER FORCES");
    y = y + pitch + gap + SpacingUnit() + 4.0f;
    // The click only opens the popup; the call below draws it on each frame, and both must use the
    // same identifier.
    if (DrawChooserRow("Earth gravity field", GravityModelLabel(draft.gravityFieldDegree, draft.gravityFieldOrder),
                       "##gravity_field", x, y, column, true))
        OpenPopupById("##gravity_field_list");
    DrawGravityPopup(draft);
    y += pitch;
    // Without a start date the button is disabled and the line gives the reason, while the chosen
    // set stays in the draft.
    if (DrawChooserRow("Point masses",
                       draft.epochEnabled ? PointMassSetLabel(draft.pointMassMask) : std::string("Needs a mission start date"),
                       "##point_masses", x, y, column, draft.epochEnabled))
        OpenPopupById("##point_mass_list");
    DrawPointMassPopup(draft);
    y += pitch;
    DrawToggleRow("##world_srp", x, y, column, "Solar radiation pressure", "Cannonball model, with shadow",
                  draft.solarRadiationPressure);
    DrawToggleRow("##world_gr", x, y + pitch, column, "Relativistic correction", "For the central body",
                  draft.relativisticCorrection);

    DrawPropagatorPanel(state, draft, panelX, y0, panelWidth, bottom);

    // The heading reads the integrator after the panel has drawn, so it follows a click there at
    // once.
    return DrawStepSideCard(layout, columns, bottom, "FIDELITY PROFILE",
                            IsErrorControlled(draft.propagatorIntegrator) ? "ERROR-CONTROLLED" : "FIXED STEP",
                            card.c_str());
}

}  // namespace tavrin::screens::composer
