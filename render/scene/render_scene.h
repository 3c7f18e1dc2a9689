// What the renderer draws each frame: up to 16 body views with one trail each, the predicted path,
// up to 2048 background stars and one light; and where the 3D view goes in the window.
// The shell allocates one RenderScene per mission on the heap (it is several megabytes), cleared to
// zero, calls ResetRenderScene once and rewrites the views, trails, prediction, stars and light
// every frame. Positions are world units, Y up; colours linear RGB 0..1.
#pragma once
#include <cstdint>

#include "engine/core/quat.h"
#include "engine/predict/trajectory_prediction.h"

namespace tavrin::render {

constexpr int32_t kMaxBodyViews = 16;
constexpr int32_t kTrailCapacity = 8192;
constexpr int32_t kMaxStarPoints = 2048;
constexpr int32_t kMaxPredictionPoints = 2048;
constexpr int32_t kTexturePathBytes = 260;

struct TextureSlot {
    bool enabled;
    char path[kTexturePathBytes];  // UTF-8, zero-terminated, relative to the working folder
};

struct BodyView {
    uint64_t id;
    double position[3];
    engine::core::Quat orientation;
    float radius;                  // world units
    double scale[3];               // per-axis stretch; a component not finite or not > 0 counts as 1
    double color[3];               // base colour without an albedo texture
    float emissive;
    float specularStrength;
    float specularPower;
    float nightLightStrength;
    TextureSlot albedo, normal, specular, night, cloud, displacement;
    float displacementStrength;    // in sphere radii
    float displacementBias;        // sample value of zero height
    TextureSlot model;             // a model file drawn instead of a sphere
    float modelScale;              // not finite or not > 0 counts as 1
    int32_t terrainStacks;         // adaptive terrain rows; 0 = none
    int32_t terrainSlices;         // adaptive terrain columns; 0 = none
    bool visible;
};

using engine::predict::PathSample;

struct TrailRing {
    PathSample samples[kTrailCapacity];  // the shell's record of each stored point; not drawn
    double points[kTrailCapacity][3];  // drawable positions in the display frame
    int32_t count;                     // 0..8192
    int32_t head;                      // next write; the oldest point when count is 8192
    int32_t stride;                    // store every stride-th due point (0 and 1: every one)
    int32_t strideCounter;             // due points since the last stored one
    double color[3];
    bool drawable;
    PathSample liveSample;             // the body's present state, rebuilt each frame while count > 0
    double livePoint[3];               // its drawable position, appended when drawn
    bool hasLivePoint;
};

static_assert(kMaxPredictionPoints == engine::predict::kMaxPredictionSamples);

// The leading part of the trajectory prediction (samples to endTime), copied whole each frame by
// CopyPredictionToScene; the shell may then remap `positions` into the display frame.
struct PredictionView {
    PathSample samples[kMaxPredictionPoints];
    engine::core::Vec3 positions[kMaxPredictionPoints];  // drawable points
    int32_t count;
    double pathColor[3];               // 0.15, 0.85, 1.0 until the first copy
    bool hasPath;                      // drawn when set and count >= 2
    double startTime;
    double fineInterval;
    int32_t fineCount;
    double coarseStep;
    double endTime;
};

struct StarPoint {
    uint64_t id;
    double position[3];                // only its direction from the eye is used
    double color[3];
    float intensity;                   // at most 2
    float size;                        // point diameter in pixels, at most 2.2
    bool visible;
};

struct RenderScene {
    BodyView bodies[kMaxBodyViews];
    int32_t bodyCount;
    TrailRing trails[kMaxBodyViews];   // trail i belongs to view i
    bool trailsHidden;
    PredictionView prediction;
    StarPoint stars[kMaxStarPoints];
    int32_t starCount;
    double simulationTime;             // not read by the renderer
    double metresPerUnit;              // not > 0 reads as 1
    bool hasLight;
    uint64_t lightBodyId;
    double lightPosition[3];
    double lightColor[3];              // 1.0, 0.98, 0.92
    float lightIntensity;              // 1.2
    float ambientIntensity;            // 0
    bool castShadows;                  // true
    bool useInverseSquare;             // true: falls off with distance squared, normalised to 1 AU
};

struct SceneViewport {
    int32_t x, y;                      // top-left corner, y measured down from the framebuffer's top
    int32_t width, height;
    float clearColor[4];               // the rest of the window
    bool valid;
};

// Clears the scene and sets the defaults above (light colour and values, prediction colour).
void ResetRenderScene(RenderScene& scene);

// Stores one due trail point: every stride-th due point is kept; a full ring is first thinned to
// every second point (count and head 4096, stride doubled), so a trail spans the whole flight.
void PushTrailPoint(TrailRing& trail, const PathSample& sample, const double point[3]);

// Copies the prediction's leading part (samples to endTime) into the scene's copy.
void CopyPredictionToScene(const engine::predict::TrajectoryPrediction& prediction, PredictionView& view);

// Rotation of a quaternion (w, x, y, z) as a column-major 4x4; normalised first unless its norm is
// at most 1e-18. Computed in doubles.
void QuaternionToMatrix(engine::core::Quat q, float out[16]);

// A scale component as drawn: not finite or not > 0 counts as 1.
double SanitizedScale(double value);

}  // namespace tavrin::render
