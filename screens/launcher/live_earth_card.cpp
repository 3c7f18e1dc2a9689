// The live Earth card: the globe under this minute's sunlight, the UTC time,
// the point under the Sun, the Moon's distance and lit fraction, and two quick
// starts.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <imgui.h>

#include "engine/ephemeris/calendar_time.h"
#include "engine/ephemeris/ephemeris.h"
#include "mission/calendar_text.h"
#include "screens/launcher/launcher_globe.h"
#include "screens/launcher/launcher_window.h"
#include "ui/fonts.h"
#include "ui/kit_controls.h"
#include "ui/kit_text.h"
#include "ui/palette.h"

namespace tavrin::screens {

using namespace ui;

// Label over value; returns the wider of the two.
static float DrawFactPair(ImVec2 position, const char* label, const char* value) {
    // The value starts 4 px below the label's scaled line height, so the pair keeps its spacing
    // when the text is scaled.
    const UiFontSet& fonts = GetUiFonts();
    DrawTextAt(position, label, kFactLabelColor, fonts.mono, 12.0f);
    DrawTextAt({position.x, position.y + ScaledLineHeight(12) + 4}, value, ImVec4(1, 1, 1, 1), fonts.mono, 14.0f);
    // The caller adds a gap to this width to place the next pair, so neither a long label nor a
    // long value runs into its neighbour.
    return std::max(TextSize(label, fonts.mono, 12.0f).x, TextSize(value, fonts.mono, 14.0f).x);
}

// The figures count only when `available` is true; one failed lookup withdraws them all.
struct SkyFacts {
    bool available;
    double subSolarLatitude, subSolarLongitude;
    double moonDistanceKm;
    double moonLitFraction;
};

static SkyFacts ReadSkyFacts(double julianDate) {
    SkyFacts facts{};
    engine::core::Vec3 moon{};
    // The chain stops at the first lookup that fails, leaving the later figures at the zeros set
    // above.
    facts.available = engine::ephemeris::SubBodyPoint(0, julianDate, facts.subSolarLatitude, facts.subSolarLongitude) &&
                      engine::ephemeris::RelativePosition(4, 3, julianDate, moon) &&
                      engine::ephemeris::MoonIlluminatedFraction(julianDate, facts.moonLitFraction);
    // Metres to kilometres. This also runs after a failed lookup, so the distance must not be read
    // without checking `available`.
    facts.moonDistanceKm = std::sqrt(moon.x * moon.x + moon.y * moon.y + moon.z * moon.z) / 1000.0;
    return facts;
}

static std::string MoonDistanceText(double kilometres) {
    const double rounded = std::round(kilometres);
    // Tested before the cast, because converting a NaN or an out-of-range double to int32_t is
    // undefined. A distance of 384400.4 passes as 384400.
    if (!std::isfinite(rounded) || rounded < INT32_MIN || rounded > INT32_MAX) return "-";
    return FormatGroupedInt(static_cast<int32_t>(rounded)) + " km";
}

// Text flows down from the top while the buttons are placed from the bottom edge. Without sky
// facts the globe and the fact row are left out, but both buttons still work.
float DrawLiveEarthCard(const PageLayout& layout, float top, float height, LauncherResult& result) {
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const UiFontSet& fonts = GetUiFonts();
    const float left = layout.left, width = layout.width;
    FillRect(drawList, {left, top}, {left + width, top + height}, kNightPanel, 0);

    // Read once, so the globe's sunlight, the facts and the LIVE line all show the same instant.
    const mission::CalendarTime now = mission::CurrentUtcDate();
    const SkyFacts facts = ReadSkyFacts(engine::ephemeris::CalendarToJulianDate(now));
    if (facts.available) {
        const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
        const int32_t pictureWidth = PicturePixels(width, scale.x);
        const int32_t pictureHeight = PicturePixels(height, scale.y);
        // The view is centred 58 degrees east of the point under the Sun: with the Sun over 10 E
        // it looks at 68 E, which puts the day's edge about 32 degrees further east, in sight. The
        // globe sits right of the middle, clear of the text: at 1000 x 400 pixels its centre is at
        // (730, 240).
        const GlobeView view{facts.subSolarLatitude, facts.subSolarLongitude, 14.0, facts.subSolarLongitude + 58.0,
                             0.73f * static_cast<float>(pictureWidth), 0.6f * static_cast<float>(pictureHeight),
                             0.8f * static_cast<float>(pictureHeight)};
        // A zero texture leaves the plain night ground. The v coordinates run from 1 to 0 because
        // OpenGL keeps the bottom row first.
        if (const uint32_t texture = RenderLauncherGlobe(pictureWidth, pictureHeight, view))
            drawList->AddImage(static_cast<ImTextureID>(texture), {left, top}, {left + width, top + height}, {0, 1},
                               {1, 0});
    }
    const ImU32 shade = ToU32Color(ImVec4(kNightPanel.x, kNightPanel.y, kNightPanel.z, 230.0f / 255));
    // The same colour at zero alpha, so the fade changes only in opacity and not in hue.
    const ImU32 clear = ToU32Color(ImVec4(kNightPanel.x, kNightPanel.y, kNightPanel.z, 0));
    // Drawn over the globe and before the text, to keep the words readable; it fades out at 58% of
    // the width.
    drawList->AddRectFilledMultiColor({left, top}, {left + 0.58f * width, top + height}, shade, clear, clear, shade);

    const float x = left + 28;
    float y = top + 26;
    char live[96];
    // The seconds are cut, not rounded: 59.9 shows as 59, where rounding would show 60.
    std::snprintf(live, sizeof live, "LIVE  \xC2\xB7  %04d-%02d-%02d  %02d:%02d:%02d UTC", now.year, now.month, now.day,
                  now.hour, now.minute, static_cast<int>(now.second));
    DrawTextAt({x, y}, live, kGold, fonts.mono, 12.0f);
    y += ScaledLineHeight(12) + 8;
    AddSizedText(drawList, {x, y}, "Earth, this minute.", ImVec4(1, 1, 1, 1), 32.0f);
    y += ScaledLineHeight(32) + 8;
    // A card under 276 px drops this paragraph, leaving its room to the facts and the bottom
    // buttons.
    if (height >= 276) {
        y += DrawWrappedText({x, y}, std::min(width - 56, 400.0f),
                             "The Sun, the Moon and the ground under your satellite are where they really are right "
                             "now. Every mission starts from here.",
                             kNightText, fonts.dense, 14.0f, 1.4f);
        y += 16;
    }
    if (facts.available) {
        float factX = x;
        factX += DrawFactPair({factX, y}, "SUN OVERHEAD",
                              FormatSubPoint(facts.subSolarLatitude, facts.subSolarLongitude).c_str()) + 36;
        factX += DrawFactPair({factX, y}, "MOON", MoonDistanceText(facts.moonDistanceKm).c_str()) + 36;
        char lit[32];
        // A lit fraction of 0.504 reads "50 %".
        std::snprintf(lit, sizeof lit, "%.0f %%", facts.moonLitFraction * 100.0);
        DrawFactPair({factX, y}, "MOON LIT", lit);
    }

    // 28 px of margin under a 40 px button: on a 320 px card the buttons start 252 px down.
    const float buttonY = top + height - 28 - 40;
    const float stationWidth = MeasureChipWidth("OPEN THE ISS MISSION", 0) + 24;
    if (DrawStyledButton("##hero_station", {x, buttonY}, {stationWidth, 40}, "OPEN THE ISS MISSION", 0, true)) {
        result.startTemplate = true;
        // Looked up by id, so reordering the template list does not change what the button opens.
        result.templateIndex = TemplatePositionOr("iss-from-tle", "earth-orbit");
    }
    ShowTooltip("The International Space Station, placed from a real TLE on that TLE's date.");
    const float orbitWidth = MeasureChipWidth("EXPLORE EARTH ORBIT", 5) + 24;
    if (DrawStyledButton("##hero_orbit", {x + stationWidth + 12, buttonY}, {orbitWidth, 40}, "EXPLORE EARTH ORBIT", 5,
                         true)) {
        result.startTemplate = true;
        // With no fallback id, a missing "earth-orbit" leads straight to the default template.
        result.templateIndex = TemplatePositionOr("earth-orbit", nullptr);
    }
    ShowTooltip("A spacecraft 600 km up at 51.6 degrees, starting now.");
    return height;
}

}  // namespace tavrin::screens
