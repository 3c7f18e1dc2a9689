#include <cstring>
#include <utility>

#include "mission/calendar_text.h"
#include "mission/catalog.h"
#include "mission/composition.h"
#include "mission/real_world_missions.h"

namespace tavrin::mission {

bool IsRealWorldTemplate(const char* templateId) {
    if (templateId == nullptr) return false;
    return std::strcmp(templateId, "earth-orbit") == 0 || std::strcmp(templateId, "earth-orbit-epoch") == 0 ||
           std::strcmp(templateId, "iss-from-tle") == 0;
}

bool BuildRealWorldScenario(const char* templateId, const CalendarTime& date, ScenarioDescription& target) {
    if (!IsRealWorldTemplate(templateId)) return false;
    const CatalogEntry* earthRow = FindCatalogEntry("earth");
    const CatalogEntry* capsuleRow = FindCatalogEntry("vq-crew-capsule");
    if (earthRow == nullptr || capsuleRow == nullptr) return false;

    ScenarioDescription draft{};
    InitScenarioDescription(draft);
    char message[256] = {};  // the launcher shows nothing of a refused step
    if (AddCraft(draft, *earthRow, message, sizeof message) < 0) return false;
    const int32_t capsuleIndex = AddCraft(draft, *capsuleRow, message, sizeof message);
    if (capsuleIndex < 0) return false;
    ScenarioBody& capsule = draft.bodies[static_cast<size_t>(capsuleIndex)];

    if (std::strcmp(templateId, "iss-from-tle") == 0) {
        capsule.dryMassKg = 420000.0;
        capsule.propellantMassKg = 4000.0;
        capsule.maxThrustNewtons = 6000.0;
        capsule.specificImpulseSeconds = 300.0;
        if (!PlaceCraftFromTle(draft, capsuleIndex, MakeIssTleSource(), message, sizeof message)) return false;
    } else {
        capsule.dryMassKg = 400000.0;
        capsule.propellantMassKg = 20000.0;
        capsule.maxThrustNewtons = 1500000.0;
        capsule.specificImpulseSeconds = 310.0;
        capsule.useOrbitPlacement = true;
        capsule.orbitEntry = OrbitEntry_Elements;
        capsule.perigeeAltitudeMeters = 600000.0;
        capsule.apogeeAltitudeMeters = 600000.0;
        capsule.inclinationDegrees = 51.6;
        capsule.raanDegrees = 0.0;
        capsule.argPerigeeDegrees = 0.0;
        capsule.trueAnomalyDegrees = 90.0;
        draft.epochEnabled = true;
        FormatCalendarTime(date, draft.epochUtc, sizeof draft.epochUtc);
        if (!ApplyOrbitElements(draft, capsuleIndex, message, sizeof message)) return false;
    }
    draft.selectedBody = capsuleIndex;
    MoveScenarioDescription(target, std::move(draft));
    return true;
}

}  // namespace tavrin::mission
