// Whether a craft flies with atmospheric drag, decided once: the mission build gives the engine what
// this says, and the Composer's TLE card, its create dialog and the mission report say the same.
#pragma once
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"

namespace tavrin::mission {

// A TLE's drag term (B*, or the area over mass made from it, which has its sign). The engine flies a
// positive term as the craft's area over mass. A negative term is no air pushing the craft along: it is
// what the set's fit made of an orbit that decayed more slowly than its model expected, and the
// engine flies it, as it flies a zero term, without drag.
enum TleDragTerm : int32_t { TleDragTerm_Positive = 0, TleDragTerm_Zero, TleDragTerm_Negative };
TleDragTerm ClassifyTleDragTerm(double dragTerm);
inline bool TleDragTermFlies(double dragTerm) { return ClassifyTleDragTerm(dragTerm) == TleDragTerm_Positive; }

// Whether the mission built from the draft flies with drag at all: the World & Physics switch, and
// air on the body the mission is organised around.
bool MissionFliesWithDrag(const ScenarioDescription& draft);

enum CraftDrag : int32_t {
    CraftDrag_On = 0,           // drag acts on the craft
    CraftDrag_MissionOff,       // the mission flies without drag
    CraftDrag_TleTermZero,      // placed by a TLE that carries no drag term
    CraftDrag_TleTermNegative,  // placed by a TLE whose drag term is negative
};
CraftDrag CraftDragOf(const ScenarioDescription& draft, const ScenarioBody& body);

// Why a craft flies without drag, ending a sentence: "its TLE's drag term (B*) is negative", "its TLE
// carries no drag term (B* is 0)", "the mission flies without atmospheric drag"; empty for CraftDrag_On.
const char* CraftDragReason(CraftDrag drag);

// The craft of the draft that fly without drag while the mission flies with it, named with why:
// "ISS (ZARYA) flies without drag: its TLE's drag term (B*) is negative", joined by "; ". Empty when
// there are none.
std::string CraftsWithoutDrag(const ScenarioDescription& draft);

}  // namespace tavrin::mission
