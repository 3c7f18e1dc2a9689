// The rules by which a mission is put together from the catalog: adding and copying craft under the
// limit of eight spacecraft, placing a body by orbital elements or from a TLE, giving a craft the
// engineer's own 3D model, and summarising a TLE for display.
//
// Every operation that can refuse writes one English sentence into the caller's message buffer
// (cut to its size on a whole UTF-8 character) and leaves the description unchanged; on success the
// buffer is left as it was, except that CheckCustomModel empties it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/vec3.h"
#include "engine/ephemeris/calendar_time.h"
#include "engine/tle/tle.h"
#include "mission/scenario_description.h"
#include "render/model/model_manifest.h"

namespace tavrin::mission {

using engine::ephemeris::CalendarTime;

constexpr int32_t kMaxSpacecraft = 8;
constexpr double kCompositionGravitationalConstant = 6.674e-11;  // G of the element conversions
constexpr double kTleSummaryEarthMu = 3.986008e14;               // m^3/s^2 (WGS-72)
constexpr double kTleSummaryEarthRadiusMeters = 6378135.0;       // WGS-72 equatorial radius
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr uint64_t kMaxCustomModelFileBytes = 512ull * 1024 * 1024;
// How far a mission's start may lie from the epoch of a TLE that places a craft, either way. SGP4's
// error grows by kilometres a day for a low orbit (faster when the drag term is off), so a month out
// a set no longer says where the craft is; a century out it puts a station beyond the Sun.
constexpr double kMaxTleStartGapDays = 30.0;

// What the Composer shows about an imported element set.
struct TleSummary {
    char name[32] = {};
    int32_t catalogNumber = 0;
    CalendarTime epoch{2000, 1, 1, 0, 0, 0, 0.0};
    double epochAgeDays = 0.0;        // reference minus epoch
    double perigeeAltitudeKm = 0.0;   // above 6378135 m
    double apogeeAltitudeKm = 0.0;
    double inclinationDegrees = 0.0;
    double periodMinutes = 0.0;
    bool hasDragTerm = false;         // B* > 0
    bool deepSpace = false;           // period of 225 minutes or more
};

// Bodies whose catalog row is a craft (celestial bodies, proxies and bodies without a row don't count).
int32_t CountSpacecraft(const ScenarioDescription& description);

// Adds a body made from `entry`; its index, or -1 with the spacecraft-limit sentence.
int32_t AddCraft(ScenarioDescription& description, const CatalogEntry& entry, char* message, size_t messageSize);

// Adds a copy of body `index` under a unique name, nudged off its source; its index or -1.
int32_t CopyCraft(ScenarioDescription& description, int32_t index, char* message, size_t messageSize);

// Places body `index` on the orbit of `tle` about the description's Earth. The first TLE-placed craft
// dates the mission at its epoch raised to a whole second; later ones are propagated to that date.
bool PlaceCraftFromTle(ScenarioDescription& description, int32_t index, const engine::tle::NamedTle& tle,
                       char* message, size_t messageSize);

// For a body placed by elements or by TLE, computes its position and velocity relative to its parent.
// Circular and surface placements need nothing here and succeed. A TLE places its craft at the
// mission's start (its own epoch when the mission is not dated); a start further than
// kMaxTleStartGapDays from the epoch, or one where SGP4 reports an error, is refused with a sentence
// naming the set and the gap.
bool ApplyOrbitElements(ScenarioDescription& description, int32_t index, char* message, size_t messageSize);

// Measures the model file at `path` (UTF-8) and, when it has a size, makes it the body's own model.
// MeasureCustomModel then ApplyCustomModel.
bool CheckCustomModel(ScenarioBody& body, const char* path, char* message, size_t messageSize);

// A model file measured, as a read beside the frame hands it back: the file's part of CheckCustomModel.
struct CustomModelMeasure {
    bool sized = false;          // read as a model with a size, its path fitting a body's field
    std::string path;            // the file's absolute path, as a body stores it
    float extent[3] = {0.0f, 0.0f, 0.0f};  // its size along each axis, in model units
    char message[256] = {};      // CheckCustomModel's sentence when it was not sized
};
// Reads and measures the model file at `path` (UTF-8); touches no body. What the Composer runs beside
// the frame: the file may sit on a disk that does not answer.
CustomModelMeasure MeasureCustomModel(const std::string& path);
// The body's part: a sized model becomes the body's own (its path, extent, nose axis, and a true length
// when it had none) and `message` is emptied; else false with the measure's sentence, the body unchanged.
bool ApplyCustomModel(ScenarioBody& body, const CustomModelMeasure& measure, char* message, size_t messageSize);

// The same check over a model already read (a file opened once, whose bytes are then copied): `bytes`
// of a ".glb" or ".stl" file named `name`, within the model file limit, read as a model with a size.
// False with the sentence CheckCustomModel gives. Nothing of a body changes.
bool CheckCustomModelBytes(const std::vector<unsigned char>& bytes, const std::filesystem::path& name, char* message,
                           size_t messageSize);
// The same for a ".vqmodel" manifest whose parts were read: `partBytes[i]` holds `manifest.parts[i]`.
bool CheckCustomManifestModel(const render::ModelManifest& manifest,
                              const std::vector<std::vector<unsigned char>>& partBytes, char* message,
                              size_t messageSize);

// Metres per model unit of the body's own model, or 0 when it has none that can be sized.
double CustomModelScale(const ScenarioBody& body);

// Unit model axis along which the body's length is measured.
engine::core::Vec3 ModelLengthAxis(const ScenarioBody& body);

// True exactly for the templates the launcher fills a scenario for: "earth-orbit", "earth-orbit-epoch"
// and "iss-from-tle".
bool IsRealWorldTemplate(const char* templateId);

// Fills `target` for one of those templates: the Earth and the crew capsule on the template's orbit,
// dated `date` (the caller's present), or for "iss-from-tle" placed from the station's element set.
// False (target unchanged) for any other id or when a step is refused.
bool BuildRealWorldScenario(const char* templateId, const CalendarTime& date, ScenarioDescription& target);

// The summary of an element set, its age counted to `reference`.
TleSummary SummarizeTle(const engine::tle::NamedTle& tle, const CalendarTime& reference);

}  // namespace tavrin::mission
