#include "mission/epoch_anchor.h"

#include "mission/catalog.h"

namespace tavrin::mission {
namespace {

struct EphemerisName {
    const char* displayName;
    const char* ephemerisName;
};
constexpr EphemerisName kEphemerisNameTable[] = {{"Earth", "earth"}, {"Sun", "sun"}, {"Moon", "moon"}};

BodySpec* FirstWithEphemerisName(WorldSetup& setup, const char* ephemerisName) {
    for (BodySpec& spec : setup.bodies) {
        if (SameName(spec.ephemerisName, ephemerisName)) return &spec;
    }
    return nullptr;
}

}  // namespace

void AnchorSetupAtEpoch(WorldSetup& setup, const CalendarTime& date, bool addSunAndMoon) {
    for (BodySpec& spec : setup.bodies) {
        if (spec.ephemerisName != nullptr) continue;
        for (const EphemerisName& row : kEphemerisNameTable) {
            if (SameName(spec.name, row.displayName)) spec.ephemerisName = row.ephemerisName;
        }
    }
    BodySpec* earth = FirstWithEphemerisName(setup, "earth");
    if (earth == nullptr) return;
    setup.dated = true;
    setup.epoch = date;
    setup.earthBodyName = earth->name;
    if (!addSunAndMoon) return;

    if (const CatalogEntry* sunRow = FindCatalogEntry("sun")) {
        if (BodySpec* sun = FirstWithEphemerisName(setup, "sun")) {
            if (!sun->body.gravitating) {
                const BodyDescription& row = sunRow->body;
                BodyDescription& own = sun->body;
                own.gravitating = row.gravitating;
                own.massKg = row.massKg;
                own.radiusMeters = row.radiusMeters;
                own.softeningMeters = row.softeningMeters;
                own.j2Enabled = row.j2Enabled;
                own.j2 = row.j2;
                own.j3 = row.j3;
                own.j4 = row.j4;
                own.harmonicRadiusMeters = row.harmonicRadiusMeters;
                own.poleAxis = row.poleAxis;
                own.atmosphereEnabled = row.atmosphereEnabled;
                own.atmosphereHeightMeters = row.atmosphereHeightMeters;
                own.seaLevelDensity = row.seaLevelDensity;
                own.densityScale = row.densityScale;
                own.atmosphereModel = row.atmosphereModel;
            }
        } else {
            BodySpec spec{};
            setup.bodies.push_back(MakeBodySpec(spec, *sunRow, "Sun"));
        }
    }
    if (const CatalogEntry* moonRow = FindCatalogEntry("moon")) {
        if (FirstWithEphemerisName(setup, "moon") == nullptr) {
            BodySpec spec{};
            setup.bodies.push_back(MakeBodySpec(spec, *moonRow, "Moon"));
        }
    }
}

}  // namespace tavrin::mission
