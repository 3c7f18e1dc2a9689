// The orbit form of a craft placed in orbit: circular, by orbital elements, or from a TLE.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/ephemeris/orbital_elements.h"
#include "mission/calendar_text.h"
#include "screens/composer/composer_controls.h"
#include "screens/composer/composer_draft.h"
#include "screens/composer/composer_placement.h"
#include "screens/composer/composer_steps.h"
#include "screens/composer/composer_tle.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens::composer {

using namespace ui;

namespace {

// A double input over a value shown in kilometres and stored in metres.
bool DrawKilometresField(const char* caption, const char* identifier, float x, float y, float width, double& metres,
                         const char* format, float& bottom) {
    // The field edits a local copy in kilometres: 400000 m is shown as 400, and typing 420 stores
    // 420000 m.
    double kilometres = metres / 1000.0;
    const bool edited = DrawCaptionedDouble(caption, identifier, x, y, width, kilometres, format, bottom);
    // Writing back only after an edit keeps an untouched value exact; dividing and multiplying by
    // 1000 on each frame could shift its last digits.
    if (edited) metres = kilometres * 1000.0;
    return edited;
}

// Edits the fields first and places the body afterwards, so the stored position follows this
// frame's numbers. Returns the y at which the next control may start.
float DrawCircularEntry(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y,
                        float width) {
    mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
    float bottom = y;
    DrawKilometresField("ALTITUDE ABOVE SURFACE (KM)", "##body_altitude", x, y, width, body.altitudeMeters, "%.1f", bottom);
    // Runs on each frame, edited or not, so a negative altitude is raised to 0, the surface,
    // before PlaceBody reads it.
    body.altitudeMeters = std::max(body.altitudeMeters, 0.0);
    DrawCaptionedDouble("INCLINATION (DEG)", "##body_inclination", x, bottom + 4.0f, width, body.inclinationDegrees,
                        "%.2f", bottom);
    DrawCaptionedDouble("PHASE (DEG)", "##body_phase_orbit", x, bottom + 4.0f, width, body.phaseDegrees, "%.1f", bottom);
    // Called without waiting for an edit, so a change to the parent's own numbers is picked up
    // too. PlaceBody clears the last refusal before it tries again; with a field out of range it
    // returns before that, and the old message stays.
    PlaceBody(state, draft, index);
    // A refusal (a parent without mass or radius) is said here, not only kept.
    if (state.placementMessage[0] != '\0')
        bottom += 4.0f + DrawNoteText(x, bottom + 4.0f, width, state.placementMessage, DangerColor(1.0f));
    return bottom + 4.0f;
}

// Draws three rows of two fields, places the body, then shows either the refusal or the
// eccentricity and period that follow from the two apsides.
float DrawElementsEntry(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y,
                        float width) {
    // Two equal columns with a gap of 24: a width of 424 gives columns of 200, the second starting
    // at x + 224.
    const float column = (width - 24.0f) / 2.0f;
    const float second = x + column + 24.0f;
    // Each column reports its own bottom, and the next row starts below the lower of the two, so a
    // taller field on one side does not run into the row beneath.
    float left = y, right = y;
    {
        mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
        DrawKilometresField("PERIGEE ALTITUDE (KM)", "##orbit_perigee", x, y, column, body.perigeeAltitudeMeters, "%.3f",
                            left);
        DrawKilometresField("APOGEE ALTITUDE (KM)", "##orbit_apogee", second, y, column, body.apogeeAltitudeMeters,
                            "%.3f", right);
        float row = std::max(left, right) + 4.0f;
        DrawCaptionedDouble("INCLINATION (DEG)", "##orbit_inclination", x, row, column, body.inclinationDegrees, "%.4f",
                            left);
        DrawCaptionedDouble("RAAN (DEG)", "##orbit_raan", second, row, column, body.raanDegrees, "%.4f", right);
        row = std::max(left, right) + 4.0f;
        DrawCaptionedDouble("ARGUMENT OF PERIGEE (DEG)", "##orbit_argp", x, row, column, body.argPerigeeDegrees, "%.4f",
                            left);
        DrawCaptionedDouble("TRUE ANOMALY (DEG)", "##orbit_nu", second, row, column, body.trueAnomalyDegrees, "%.4f",
                            right);
    }
    // Has to follow all six fields, or the orbit would mix this frame's numbers with the last
    // frame's.
    PlaceBody(state, draft, index);
    float result = std::max(left, right) + 4.0f;
    // A refused orbit leaves the body where it was, so the figures below would describe an orbit
    // it is not on; the form ends with the refusal instead.
    if (state.placementMessage[0] != '\0') {
        result += DrawNoteText(x, result, width, state.placementMessage, DangerColor(1.0f)) + 4.0f;
        return result;
    }
    // A negative index means no usable parent, and without its radius and mass neither figure can
    // be worked out.
    const int32_t parent = ValidParentIndex(draft, index);
    if (parent >= 0) {
        const mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
        const mission::ScenarioBody& parentBody = draft.bodies[static_cast<size_t>(parent)];
        // Shape and period depend on the apsides and the parent alone, so the remaining arguments
        // stay zero. Altitudes of 200 and 400 km over a radius of 6371 km give an eccentricity of
        // 200 / 13342, shown as 0.01499.
        const engine::ephemeris::OrbitalElements elements = engine::ephemeris::ElementsFromApsides(
            body.perigeeAltitudeMeters, body.apogeeAltitudeMeters, parentBody.radiusMeters, 0.0, 0.0, 0.0, 0.0);
        // Mass times the gravitational constant is the parent's gravitational parameter, and the
        // division by 60 turns seconds into minutes: the 200 by 400 km orbit around the Earth
        // takes about 90.4.
        const double period =
            engine::ephemeris::OrbitalPeriod(elements, parentBody.massKg * kPlacementGravitationalConstant) / 60.0;
        char line[160];
        std::snprintf(line, sizeof line,
                      "Eccentricity %.5f  ·  Period %.1f min. Angles are in the parent's equatorial, inertial frame.",
                      elements.eccentricity, period);
        result += DrawNoteText(x, result, width, line, GetKitColor(KitColor_DisabledText)) + 4.0f;
    }
    return result;
}

}  // namespace

// Draws the three entry buttons and the form of the chosen entry under them. With no valid body
// selected it draws nothing and gives y back unchanged.
float DrawOrbitForm(ComposerScreenState& state, ScenarioDescription& draft, float x, float y, float width) {
    const int32_t index = draft.selectedBody;
    if (!IsDraftIndex(draft, index)) return y;
    // Three buttons share the width left by two gaps of 24: 648 gives 200 each.
    const float buttonWidth = (width - 48.0f) / 3.0f;
    struct Mode { const char* label; const char* identifier; mission::OrbitEntry entry; };
    const Mode modes[3] = {{"CIRCULAR", "##orbit_circular", mission::OrbitEntry_Circular},
                           {"ELEMENTS", "##orbit_elements", mission::OrbitEntry_Elements},
                           {"FROM TLE", "##orbit_tle", mission::OrbitEntry_Tle}};
    for (int32_t i = 0; i < 3; ++i) {
        mission::ScenarioBody& body = draft.bodies[static_cast<size_t>(index)];
        const bool current = body.orbitEntry == modes[i].entry;
        if (DrawStyledButton(modes[i].identifier, {x + static_cast<float>(i) * (buttonWidth + 24.0f), y},
                             {buttonWidth, 28.0f}, modes[i].label, current ? 0 : 1, true))
            ChooseOrbitEntry(state, body, modes[i].entry);
    }
    const float top = y + 40.0f;
    // The entry is read again after the buttons, so a click brings up its form in the same frame.
    switch (draft.bodies[static_cast<size_t>(index)].orbitEntry) {
        case mission::OrbitEntry_Elements: return DrawElementsEntry(state, draft, index, x, top, width);
        case mission::OrbitEntry_Tle: return DrawTleForm(state, draft, index, x, top, width);
        default: return DrawCircularEntry(state, draft, index, x, top, width);
    }
}

// A set arrives by file, by clipboard or by a pick from the list when several are on offer; once
// one is stored, the body is placed from it on each frame and its summary drawn.
float DrawTleForm(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y, float width) {
    // An empty first line means no set is stored. This is read before the buttons act, so a first
    // set pasted now gets its summary in the next frame.
    const bool loaded = draft.bodies[static_cast<size_t>(index)].tleLine1[0] != '\0';
    y += DrawNoteText(x, y, width,
                      "Import the two-line element set of a real satellite. Tavrin places the spacecraft where the TLE "
                      "says it is and sets the mission start date and drag from it.",
                      GetKitColor(KitColor_MutedText)) + 4.0f;
    const float half = (width - 24.0f) / 2.0f;
    if (DrawStyledButton("##tle_file", {x, y}, {half, 28.0f}, loaded ? "REPLACE FROM FILE..." : "IMPORT TLE FILE...",
                         loaded ? 1 : 0, true))
        ImportTleFileForBody(state, index);
    if (DrawStyledButton("##tle_paste", {x + half + 24.0f, y}, {half, 28.0f}, "PASTE FROM CLIPBOARD", 1, true)) {
        // The clipboard can come back as null; an empty text is passed on in its place.
        const char* clipboard = ImGui::GetClipboardText();
        ApplyTleTextToBody(state, draft, index, clipboard ? clipboard : "");
    }
    y += 40.0f;
    if (state.tleMessage[0] != '\0')
        y += DrawNoteText(x, y, width, state.tleMessage,
                          state.tleMessageIsError ? DangerColor(1.0f) : GetKitColor(KitColor_MutedText)) + 4.0f;
    // What the launcher's import of this mission left out of the file, until the bodies change.
    if (!state.importNotice.empty())
        y += DrawNoteText(x, y, width, state.importNotice.c_str(), GetKitColor(KitColor_MutedText)) + 4.0f;
    // The choices belong to one body and stay hidden while another is selected.
    if (state.tleChoiceBody == index && !state.tleChoices.empty()) {
        DrawFieldLabel(x, y, "CHOOSE THE SATELLITE");
        y += ScaledLineHeight(12.0f) + 6.0f;
        const size_t count = state.tleChoices.size();
        // Three sets give 26 * 3 + 8 = 86; from seven on (190) the height stops at 180 and the
        // list scrolls.
        const float height = std::min(26.0f * static_cast<float>(count) + 8.0f, 180.0f);
        ImGui::SetCursorScreenPos({x, y});
        int32_t chosen = -1;
        if (ImGui::BeginChild("##tle_choices", {width, height}, ImGuiChildFlags_Borders)) {
            for (size_t i = 0; i < count; ++i) {
                const engine::tle::NamedTle& set = state.tleChoices[i];
                // The name is drawn as text, not as a label: a satellite named with "##" or "###"
                // would otherwise lose part of its name or share its row's identity.
                char label[96];
                std::snprintf(label, sizeof label, "%s  (NORAD %ld)", set.name[0] ? set.name : "Unnamed",
                              static_cast<long>(set.tle.catalogNumber));
                // The rows share one label, so the index is what tells them apart, even for two
                // sets of the same name.
                ImGui::PushID(static_cast<int>(i));
                if (DrawSelectableText("##tle_choice", label, false)) chosen = static_cast<int32_t>(i);
                ImGui::PopID();
            }
        }
        // ImGui wants EndChild after BeginChild whatever that returned, so it stands outside the
        // if.
        ImGui::EndChild();
        y += height + 4.0f;
        if (chosen >= 0) {
            // A copy, taken after the loop: PlaceBodyFromTle receives the state that owns the
            // list, and a reference into it would dangle if the list were emptied there.
            const engine::tle::NamedTle choice = state.tleChoices[static_cast<size_t>(chosen)];
            PlaceBodyFromTle(state, draft, index, choice, nullptr);
        }
    }
    if (loaded) {
        PlaceBody(state, draft, index);
        if (state.placementMessage[0] != '\0')
            y += DrawNoteText(x, y, width, state.placementMessage, DangerColor(1.0f)) + 4.0f;
        y = DrawTleSummary(draft, draft.bodies[static_cast<size_t>(index)], x, y, width);
    }
    return y;
}

// Builds the lines anew on each call with today's UTC date and returns the y below the last one.
float DrawTleSummary(const ScenarioDescription& draft, const mission::ScenarioBody& body, float x, float y,
                     float width) {
    const std::vector<TleSummaryLine> lines = TleSummaryLines(draft, body, mission::CurrentUtcDate());
    const UiFontSet& fonts = GetKitFonts();
    for (const TleSummaryLine& line : lines) {
        // Headings are single bold lines of a known height; the other tones go through
        // DrawNoteText, whose returned height moves y on.
        if (line.tone == TleLineTone_Heading) {
            DrawTextAt({x, y}, line.text.c_str(), GetKitColor(KitColor_StrongText), fonts.bold, 12.0f);
            y += ScaledLineHeight(12.0f) + 4.0f;
            continue;
        }
        const ImVec4 color = line.tone == TleLineTone_Warning ? WarningColor(1.0f)
                             : line.tone == TleLineTone_Muted ? GetKitColor(KitColor_MutedText)
                                                              : GetKitColor(KitColor_DisabledText);
        y += DrawNoteText(x, y, width, line.text.c_str(), color) + 4.0f;
    }
    return y;
}

}  // namespace tavrin::screens::composer
