/*
 * Decides whether a craft flies with drag and words the reason when it does not. CraftDragOf
 * combines the mission's setting with the sign of the TLE term from ClassifyTleDragTerm, and
 * CraftsWithoutDrag joins the reasons into one text.
 */
#include "mission/craft_drag.h"

#include "engine/core/text_field.h"
#include "mission/catalog.h"
#include "mission/scenario_queries.h"

namespace tavrin::mission {

TleDragTerm ClassifyTleDragTerm(double dragTerm) {
    if (dragTerm > 0.0) return TleDragTerm_Positive;
    if (dragTerm < 0.0) return TleDragTerm_Negative;
    return TleDragTerm_Zero;  // a term that is no number is never flown either
}

CraftDrag CraftDragOf(const ScenarioDescription& draft, const ScenarioBody& body) {
    // The mission's setting is tested first, so a craft with a negative term in a mission without
    // drag is reported as CraftDrag_MissionOff.
    if (!MissionFliesWithDrag(draft)) return CraftDrag_MissionOff;
    // A drag term left in a body that is no longer placed by TLE has no say.
    if (!body.useOrbitPlacement || body.orbitEntry != OrbitEntry_Tle) return CraftDrag_On;
    switch (ClassifyTleDragTerm(body.tleDragAreaOverMassM2PerKg)) {
        case TleDragTerm_Positive: return CraftDrag_On;
        case TleDragTerm_Negative: return CraftDrag_TleTermNegative;
        default: return CraftDrag_TleTermZero;
    }
}

const char* CraftDragReason(CraftDrag drag) {
    switch (drag) {
        case CraftDrag_MissionOff: return "the mission flies without atmospheric drag";
        case CraftDrag_TleTermZero: return "its TLE carries no drag term (B* is 0)";
        case CraftDrag_TleTermNegative: return "its TLE's drag term (B*) is negative";
        default: return "";
    }
}

std::string CraftsWithoutDrag(const ScenarioDescription& draft) {
    if (!MissionFliesWithDrag(draft)) return std::string();
    std::string named;
    for (const ScenarioBody& body : draft.bodies) {
        if (!IsCraftBody(body)) continue;
        const CraftDrag drag = CraftDragOf(draft, body);
        if (drag == CraftDrag_On) continue;
        // The separator goes before each entry but the first, so none trails.
        if (!named.empty()) named += "; ";
        named += std::string(body.name, engine::core::TextFieldLength(body.name, sizeof body.name));
        named += " flies without drag: ";
        named += CraftDragReason(drag);
    }
    return named;
}

}  // namespace tavrin::mission
