// The body and vehicle catalog: the fixed rows a mission is made of (Earth, Moon, Sun, four craft
// and the astronaut). Built once in code, read-only afterwards; rows live for the whole run, so
// callers keep pointers to them.
#pragma once
#include <cstdint>
#include <vector>

#include "mission/body_description.h"

namespace tavrin::mission {

struct BodySpec;

enum CatalogKind : int32_t {
    CatalogKind_Celestial = 0,  // a natural body
    CatalogKind_Craft = 1,      // a vehicle with a physics body and an engine
    CatalogKind_Proxy = 2,      // drawn only, no physics body
};

struct CatalogEntry {
    const char* id = nullptr;           // unique, stored in scenario files as "catalogId"
    const char* displayName = nullptr;  // shown to the engineer, base of new body names
    CatalogKind kind = CatalogKind_Celestial;
    bool realWorld = false;             // measured physical values (compared by MatchesCatalogPhysics)
    BodyDescription body;               // the block a BodySpec carries in the same order
    double siderealPeriodSeconds = 0.0; // 0 = no spin
    double modelLengthMeters = 0.0;     // true length of the craft along modelAxis
    double modelExtent = 0.0;           // extent of the model file along modelAxis, model units
    Vec3 modelAxis{0.0, 1.0, 0.0};      // nose direction of the model
    const char* parentId = nullptr;     // body this one orbits by default
    double orbitDistanceMeters = 0.0;   // default distance from the parent (craft: altitude)
};

// The eight rows in catalog order; built on first use (thread-safe), never changed.
const std::vector<CatalogEntry>& BodyCatalog();

// Fills `entry` with the generic craft row and returns it.
CatalogEntry& MakeGenericCraftEntry(CatalogEntry& entry);

// The row whose id equals `id` exactly; the ids of older scenario files ("falcon9-stack",
// "crew-dragon") are mapped first. Null for a null id or an id no row has.
const CatalogEntry* FindCatalogEntry(const char* id);

// Whether a spec still carries the row's real-world physics (mass, radius, zonal terms, atmosphere).
// Rows that are not real-world always match.
bool MatchesCatalogPhysics(const CatalogEntry& entry, const BodySpec& spec);

}  // namespace tavrin::mission
