// The real-world Earth missions ("earth-orbit-epoch", "iss-from-tle") and what other missions share
// with them: anchoring a setup at a start date with the real Sun and Moon, and the station's element set.
#pragma once
#include <string>
#include <vector>

#include "engine/ephemeris/calendar_time.h"
#include "engine/tle/tle.h"
#include "mission/epoch_anchor.h"
#include "mission/scene_builder.h"
#include "mission/world_setup.h"

namespace tavrin::mission {

constexpr const char* kIssTlePath = "data/tle/iss_25544.tle";
constexpr const char* kIssName = "ISS (ZARYA)";
// The built-in element set of the station (day 204.83049110 of 2026), used when the file is missing,
// holds no readable set, or its set cannot be propagated.
constexpr const char* kIssTleLine1 = "1 25544U 98067A   26204.83049110  .00009620  00000+0  18169-3 0  9994";
constexpr const char* kIssTleLine2 = "2 25544  51.6314 118.7564 0006921 330.4598  29.5998 15.49124476577435";
constexpr uint64_t kMaxTleFileBytes = 4ull * 1024 * 1024;

// The text of a TLE file the engineer chose: a regular file of at most kMaxTleFileBytes. False with
// one sentence in `message` otherwise ("That file is too large to be a TLE file." or "That file
// could not be opened.").
bool ReadTleFileText(const std::string& path, std::string& text, std::string& message);

// A TLE file read whole, as a read beside the frame hands it back: its text, or why it was not read.
struct TleFileRead {
    bool read = false;
    std::string text;
    std::string message;  // ReadTleFileText's sentence when it was not read
};
// ReadTleFileText as one result: what the imports run beside the frame (the file may sit on a disk
// that does not answer).
TleFileRead ReadTleFile(const std::string& path);

// The one craft of an Earth-orbit mission (defaults of MakeCrewCapsuleCraft).
struct EarthOrbitCraft {
    const char* name = "Craft";
    Vec3 position{};                  // m, Earth-centred world axes
    Vec3 velocity{};                  // m/s
    CalendarTime epoch{2000, 1, 1, 0, 0, 0, 0.0};
    double dryMassKg = 400000.0;
    double propellantMassKg = 20000.0;
    double maxThrustNewtons = 1500000.0;
    double specificImpulseSeconds = 310.0;
    double dragCoefficientTerms[2] = {2.0, 0.2};
    double dragAreaM2 = 40.0;
    const char* modelPath = "assets/models/vq-crew-capsule/vq_crew_capsule.glb";
    double modelLengthMeters = 8.1;
    double modelExtent = 3.319558695722826;  // the catalog crew capsule's
    std::vector<SequenceItem> plan;
};

EarthOrbitCraft& MakeCrewCapsuleCraft(EarthOrbitCraft& craft);

// The scene recipe of the Earth-orbit missions: Earth, the craft and the Sun, anchored at the craft's
// epoch (the Moon added), with the star field.
MissionWorld BuildEarthOrbitScene(const EarthOrbitCraft& craft);

MissionWorld BuildEarthOrbitEpochMission(const CalendarTime& date);
MissionWorld BuildIssMission(const CalendarTime& date);  // started on its element set's date

// The station's element set: the first set of data/tle/iss_25544.tle, else the built-in one.
engine::tle::TleRecord LoadIssTle();
engine::tle::TleRecord BuiltInIssTle();

// The station's element set named "ISS (ZARYA)".
engine::tle::NamedTle MakeIssTleSource();

}  // namespace tavrin::mission
