// The recording sampler: after every fixed tick of a running simulation, while recording is on and a
// sample is due (once per simulated second, at most once per tick), one TelemetrySample of each body
// the engineer is looking at (the selected object, the Plots window's body, the pop-out charts'
// bodies) and of the mission's vehicles (the controlled craft and the other vehicle of its closest
// approach), at most 8, goes into that body's ring, a ring being claimed for a body seen for the first
// time. Main thread only.
#pragma once

#include <cstdint>

#include "engine/scene/simulation_scene.h"
#include "workspace/telemetry/telemetry_records.h"

namespace tavrin::workspace {

struct WorkspaceUiState;

// The live mission state the sampler is wired to; the shell fills it once per mission.
struct TelemetrySamplerInputs {
    RecordingBuffer* buffer;
    const engine::scene::SimulationScene* scene;
    const WorkspaceUiState* uiState;
    uint64_t craftId;                  // the controlled craft
    uint64_t primaryBodyId;            // the scene's primary body
    int32_t runNumber;                 // the run being flown, as the run history numbers it now; 0 unknown
    uint64_t otherVehicleId;           // the other vehicle of the craft's closest approach; 0 none
    const char* missionFile;           // the mission's scenario file (its pop-outs know it); null or "" none
};

// At most 8 bodies, in the order selected object (resolved), plot body, pop-out bodies, then the
// mission's two vehicles (the controlled craft and the other vehicle of its closest approach), so the
// telemetry of every object recorded holds them whatever was looked at; no 0 and no repeats.
struct SampledBodies {
    uint64_t ids[kMaxRecordingRings];
    int32_t count;
};

// Call after every fixed tick (and wherever the flight's clock reached a whole second); does nothing
// while recording is off or before the next sample is due. Samples fall on whole multiples of the
// sample interval: the next one is due at the first multiple after the present clock.
void SampleTelemetry(const TelemetrySamplerInputs& inputs);

// When the next sample falls due (s of mission clock); +inf while recording is off. The frame loop
// ends a sub-step there so the sample is taken on the whole second itself at any time warp.
double NextSampleDue(const RecordingBuffer& buffer);

// The first whole multiple of `interval` strictly after `time` (a clock a hair short of a multiple
// counts as on it, so float sums of tick lengths never skip one).
double NextWholeSampleTime(double time, double interval);

// Takes one sample of a body now and appends it to the body's ring (claimed when new); nothing when
// the body is not in the scene or all 8 rings belong to other bodies.
void SampleBody(const TelemetrySamplerInputs& inputs, uint64_t bodyId);

// The bodies a due sample covers.
SampledBodies GatherSampledBodies(const TelemetrySamplerInputs& inputs);

// One sample of a body of the scene as it stands; `referenceBodyId` is the body its altitude and
// orbit are measured from (0 none).
TelemetrySample MakeTelemetrySample(const engine::scene::SimulationScene& scene,
                                    const engine::scene::SceneBody& body, uint64_t referenceBodyId);

}  // namespace tavrin::workspace
