// The Composer's texts that depend only on the draft: the step table, the catalog's capability line
// and kind tags, the gravity and point-mass labels, the summary cards beside each step, the review
// rows and the create dialog's rows. Pure functions, so the words the engineer reads are tested
// without a window.
#pragma once
#include <cstdint>
#include <string>

#include "mission/catalog.h"
#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"

namespace tavrin::screens::composer {

using mission::CatalogEntry;
using mission::ScenarioDescription;

struct ComposerStepInfo {
    const char* number;
    const char* name;
    const char* subtitle;
    const char* kicker;
    const char* title;
    const char* intro;
    const char* footerHint;
};

// One row per step; a step outside 0..4 reads row 0.
const ComposerStepInfo& ComposerStepRow(int32_t step);

// "Gravity · atmosphere · J2", "Render proxy · no physics body", ...
const char* CatalogCapabilityText(const CatalogEntry& entry);
// "CELESTIAL", "CRAFT", "VEHICLE", "OTHER".
const char* CatalogKindTag(int32_t kind);

constexpr int32_t kPointMassBodyCount = 10;
constexpr int32_t kEarthPointMassBit = 3;
extern const char* const kPointMassNames[kPointMassBodyCount];  // bit 0 "Sun" .. bit 9 "Neptune"

// "EGM96 %d × %d" above degree 1, else "J2 to J4 terms".
std::string GravityModelLabel(int32_t degree, int32_t order);
// The names of the set bits in bit order, joined by ", "; "None" without one.
std::string PointMassSetLabel(uint32_t bits);
// "Semi-implicit Euler", "RK4", "Dormand-Prince 5(4)", "Fehlberg 7(8)"; other values the third.
const char* IntegratorName(int32_t integrator);
// Whether the integrator controls its own error (Dormand-Prince and Fehlberg).
bool IsErrorControlled(int32_t integrator);

// A rounded value grouped in threes ("502,000"); a value no 64-bit integer holds is written "%.4g".
std::string GroupedRounded(double value);

// The start date as "%04d-%02d-%02d %02d:%02d:%02d" (whole seconds, cut) when the draft is dated and
// its text reads as a date; empty otherwise.
std::string UsableStartDate(const ScenarioDescription& draft);

// The "DRAFT  ·  SAVED" or "DRAFT  ·  UNSAVED" tag of the top bar: SAVED while the draft is what was
// last saved or opened.
std::string ComposerTopBarTag(const ComposerScreenState& state, const ScenarioDescription& draft);

// [SECTION] Summary cards
std::string MissionPreviewText(const ScenarioDescription& draft);
std::string ContextSummarySubtitle(const ScenarioDescription& draft);   // "%d BODY ACTIVE" / "BODIES"
std::string ContextSummaryText(const ScenarioDescription& draft);
// The fidelity card; `pointMasses` is the point-mass label as it fits the card.
std::string FidelityProfileText(const ScenarioDescription& draft, const std::string& pointMasses);
std::string FidelityGravityText(const ScenarioDescription& draft);
// The vehicle the ACTIVE VEHICLE card shows: the selected vehicle, else the first craft, else -1.
int32_t VehicleCardBody(const ScenarioDescription& draft);
// The card's subtitle and text for that vehicle; `modelText` is the model line as it fits the card.
std::string VehicleCardSubtitle(const ScenarioDescription& draft, int32_t index);
std::string VehicleCardText(const ScenarioDescription& draft, int32_t index, const std::string& modelText);
// The model line before shortening: the custom model's file name, or "Catalog model".
std::string VehicleModelName(const mission::ScenarioBody& body);
// Whether the body names a model file that could not be read when its scenario was opened: a path
// without measures. The catalog model stands in for it; the path is kept for the next save.
bool CustomModelUnread(const mission::ScenarioBody& body);
inline constexpr const char* kUnreadModelNote =
    "This model file could not be read when the scenario was opened, so the craft is drawn with its catalog "
    "model. The file stays named in the mission: choose it again, or use the catalog model.";

// [SECTION] Review and create dialog
struct ReviewRow {
    const char* key;
    std::string value;
    std::string note;
    bool problem = false;  // the note names a value that must be mended: drawn in the danger colour
};
constexpr int32_t kReviewRowCount = 7;
constexpr int32_t kCreateDialogRowCount = 4;

// Whether a mission can be created: some celestial body has no parent.
bool DraftCanBeCreated(const ScenarioDescription& draft);
// The celestial bodies' names joined by " · ", kept under 191 bytes; empty when there is none.
std::string JoinedCelestialNames(const ScenarioDescription& draft);
// What the engineer changed from the catalog row, each with the catalog's value and the draft's:
// "Dry mass 150 → 180 kg · Isp 220 → 230 s" for a craft's engine, "mass 5.972e+24 → 6e+24 kg ·
// radius 6,371,000 → -1 m · J2 off" for a celestial body; empty when nothing was changed.
std::string CraftEditsText(const mission::ScenarioBody& craft);
std::string CelestialEditsText(const mission::ScenarioBody& body);
void BuildReviewRows(const ScenarioDescription& draft, ReviewRow (&rows)[kReviewRowCount]);
void BuildCreateDialogRows(const ScenarioDescription& draft, ReviewRow (&rows)[kCreateDialogRowCount]);

}  // namespace tavrin::screens::composer
