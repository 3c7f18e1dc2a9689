#include "render/scene/render_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin::render {

void ResetRenderScene(RenderScene& scene) {
    std::memset(static_cast<void*>(&scene), 0, sizeof scene);
    scene.prediction.pathColor[0] = 0.15;
    scene.prediction.pathColor[1] = 0.85;
    scene.prediction.pathColor[2] = 1.0;
    scene.lightColor[0] = 1.0;
    scene.lightColor[1] = 0.98;
    scene.lightColor[2] = 0.92;
    scene.lightIntensity = 1.2f;
    scene.ambientIntensity = 0.0f;
    scene.castShadows = true;
    scene.useInverseSquare = true;
}

void PushTrailPoint(TrailRing& trail, const PathSample& sample, const double point[3]) {
    const int32_t stride = trail.stride < 1 ? 1 : trail.stride;
    trail.strideCounter += 1;
    if (trail.strideCounter < stride) return;
    trail.strideCounter = 0;
    if (trail.count >= kTrailCapacity) {
        // Put the ring in order, oldest first, then keep every second point; reading index 2k never
        // falls behind writing index k, so both steps work in place.
        double* flat = &trail.points[0][0];
        const int32_t first = trail.head % kTrailCapacity;
        std::rotate(flat, flat + 3 * first, flat + 3 * kTrailCapacity);
        std::rotate(trail.samples, trail.samples + first, trail.samples + kTrailCapacity);
        for (int32_t k = 0; k < kTrailCapacity / 2; ++k) {
            std::memmove(trail.points[k], trail.points[2 * k], sizeof trail.points[0]);
            trail.samples[k] = trail.samples[2 * k];
        }
        trail.count = kTrailCapacity / 2;
        trail.head = kTrailCapacity / 2;
        trail.stride = stride * 2;
    }
    std::memcpy(trail.points[trail.head], point, sizeof trail.points[0]);
    trail.samples[trail.head] = sample;
    trail.head = (trail.head + 1) % kTrailCapacity;
    trail.count += 1;
}

void CopyPredictionToScene(const engine::predict::TrajectoryPrediction& prediction, PredictionView& view) {
    std::memcpy(view.samples, prediction.samples, sizeof view.samples);
    std::memcpy(view.positions, prediction.positions, sizeof view.positions);
    view.count = prediction.count;
    std::memcpy(view.pathColor, prediction.pathColor, sizeof view.pathColor);
    view.hasPath = prediction.hasPath;
    view.startTime = prediction.startTime;
    view.fineInterval = prediction.fineInterval;
    view.fineCount = prediction.fineCount;
    view.coarseStep = prediction.coarseStep;
    view.endTime = prediction.endTime;
}

void QuaternionToMatrix(engine::core::Quat q, float out[16]) {
    double w = q.w, x = q.x, y = q.y, z = q.z;
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm > 1e-18) { w /= norm; x /= norm; y /= norm; z /= norm; }
    const double m[16] = {1 - 2 * y * y - 2 * z * z, 2 * (x * y + w * z), 2 * (x * z - w * y), 0,
                          2 * (x * y - w * z), 1 - 2 * x * x - 2 * z * z, 2 * (y * z + w * x), 0,
                          2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * x * x - 2 * y * y, 0,
                          0, 0, 0, 1};
    for (int k = 0; k < 16; ++k) out[k] = static_cast<float>(m[k]);
}

double SanitizedScale(double value) { return std::isfinite(value) && value > 0.0 ? value : 1.0; }

}  // namespace tavrin::render
