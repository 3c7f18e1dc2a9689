#include "validation/check_case_run.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "engine/core/text_field.h"
#include "engine/gravity/atmosphere.h"
#include "engine/predict/trajectory_prediction.h"
#include "mission/calendar_text.h"
#include "mission/templates.h"

namespace tavrin::validation {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace core = engine::core;
namespace scene = engine::scene;

namespace {

constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84E2 = 0.0066943799901413165;
constexpr double kFoot = 0.3048;
constexpr double kComparedSpan = 30.0;
constexpr int kComparedSamples = 300;  // at 0.1 s after the first
constexpr double kExtendedFlightLimit = 600.0;

// A world vector in the frame of orientation q: the conjugate rotation.
core::Vec3 IntoBodyFrame(core::Quat q, core::Vec3 u) {
    const double length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (length <= 1e-18) return u;  // a zero quaternion means no rotation
    q = {q.w / length, q.x / length, q.y / length, q.z / length};
    const core::Vec3 b = {-q.x, -q.y, -q.z};
    return u + 2.0 * q.w * core::Cross(b, u) + 2.0 * core::Cross(b, core::Cross(b, u));
}

// Earth-fixed (or inertial) coordinates: X through the prime meridian, Y east, Z north.
core::Vec3 NasaAxes(core::Quat q, core::Vec3 u) {
    const core::Vec3 body = IntoBodyFrame(q, u);
    return {-body.x, body.z, body.y};
}

}  // namespace

CheckCaseSample SampleCheckCaseState(const scene::SimulationScene& mission, const core::Quat& startOrientation) {
    CheckCaseSample sample{};
    sample.time = mission.world.settings.time;
    const scene::SceneBody* craft = scene::FindSceneBody(mission, mission.targetBodyId);
    const scene::SceneBody* earth = scene::FindSceneBody(mission, mission.centralBodyId);
    if (!craft || !earth) return sample;
    const double scale = core::LengthScale(mission.world.settings);
    core::Vec3 craftPosition = craft->position, craftVelocity = craft->velocity;
    if (craft->physicsLinked && craft->physicsIndex >= 0 && craft->physicsIndex < core::ActiveBodyCount(mission.world)) {
        craftPosition = mission.world.current[craft->physicsIndex].position;
        craftVelocity = mission.world.current[craft->physicsIndex].velocity;
    }
    const core::Vec3 r = (craftPosition - earth->position) * scale;
    const core::Vec3 v = (craftVelocity - earth->velocity) * scale;
    const core::Vec3 groundVelocity = v - core::Cross(earth->angularVelocity, r);

    const core::Vec3 P = NasaAxes(earth->orientation, r);
    const core::Vec3 inertialPosition = NasaAxes(startOrientation, r);
    const core::Vec3 inertialVelocity = NasaAxes(startOrientation, v);
    const core::Vec3 V = NasaAxes(earth->orientation, groundVelocity);

    // Geodetic latitude and height on WGS-84 by fixed-point iteration.
    const double p = std::sqrt(P.x * P.x + P.y * P.y);
    const double longitude = std::atan2(P.y, P.x);
    double latitude = std::atan2(P.z, p * (1.0 - kWgs84E2));
    double height = 0.0;
    for (int pass = 0; pass < 8; ++pass) {
        const double s = std::sin(latitude);
        const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * s * s);
        height = p / std::cos(latitude) - n;
        latitude = std::atan2(P.z, p * (1.0 - kWgs84E2 * n / (n + height)));
    }
    const double sinLat = std::sin(latitude), cosLat = std::cos(latitude);
    const double sinLon = std::sin(longitude), cosLon = std::cos(longitude);
    const double north = -sinLat * cosLon * V.x - sinLat * sinLon * V.y + cosLat * V.z;
    const double east = -sinLon * V.x + cosLon * V.y;
    const double down = -cosLat * cosLon * V.x - cosLat * sinLon * V.y - sinLat * V.z;

    const double density = engine::gravity::AtmosphereDensity(core::Length(r) - kWgs84A, earth->seaLevelDensity,
                                                              earth->atmosphereModel);
    const double dynamicPressure = 0.5 * density * core::LengthSquared(groundVelocity);

    const double values[kCheckCaseColumnCount] = {
        P.x / kFoot, P.y / kFoot, P.z / kFoot,
        inertialPosition.x / kFoot, inertialPosition.y / kFoot, inertialPosition.z / kFoot,
        inertialVelocity.x / kFoot, inertialVelocity.y / kFoot, inertialVelocity.z / kFoot,
        north / kFoot, east / kFoot, down / kFoot,
        height / kFoot, longitude * 180.0 / std::numbers::pi, latitude * 180.0 / std::numbers::pi,
        density * 0.00194032, dynamicPressure * 0.0208854342,
    };
    for (int i = 0; i < kCheckCaseColumnCount; ++i) sample.values[i] = values[i];
    return sample;
}

CheckCaseResult RunCheckCase09(const std::string& referenceFolder, double step) {
    CheckCaseResult result;
    result.caseId = "09";
    result.title = "Eastward cannonball";
    result.step = step > 0.0 ? step : 0.1;
    result.comparedSpan = kComparedSpan;

    std::vector<ReferenceTable> tables;
    for (int i = 1; i <= 6; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Atmos_09_sim_%02d.csv", i);
        ReferenceTable table;
        if (ReadReferenceCsv(referenceFolder + "/" + name, table)) tables.push_back(std::move(table));
    }
    if (tables.empty()) {
        result.error = "NASA's reference files for case 09 were not found in " + QuotedForSentence(referenceFolder) + ".";
        return result;
    }
    result.referenceCount = static_cast<uint32_t>(tables.size());

    scene::SimulationScene mission =
        mission::BuildTemplateMission(mission::TemplateIndexById("nasa-checkcase-09"), mission::CurrentUtcDate());
    if (!mission.scenarioId || std::string_view(mission.scenarioId) != "nasa-checkcase-09") {
        result.error = "This build has no NASA check-case 09 mission.";
        return result;
    }
    const scene::SceneBody* earth = scene::FindSceneBody(mission, mission.centralBodyId);
    const core::Quat startOrientation = earth ? earth->orientation : core::Quat{1.0, 0.0, 0.0, 0.0};

    {
        // Does the predictor foresee the landing? It flies its own copy of the scene.
        // The predictor's defaults are exactly the check case's settings: coast, 10,800 s horizon,
        // 30 s samples after 120 s of 2 s ones, tolerance 1e-10, orbit-based horizon, 2,048 samples.
        const engine::predict::PredictionSettings settings = engine::predict::DefaultPredictionSettings();
        // The record is large (2048 samples): it lives on the heap for this one run.
        auto prediction = std::make_unique<engine::predict::TrajectoryPrediction>();
        engine::predict::ResetPrediction(*prediction);
        engine::predict::PredictTrajectory(mission, mission.targetBodyId, 0.0, settings, *prediction);
        result.predictedToComeDown = prediction->status == engine::predict::PredictionStatus_SurfaceContact;
        result.predictedFlightTime = prediction->span;
    }

    std::vector<CheckCaseSample> samples;
    samples.push_back(SampleCheckCaseState(mission, startOrientation));
    for (int i = 1; i <= kComparedSamples; ++i) {
        const double target = i * 0.1;
        while (mission.world.settings.time < target - 1e-9)
            scene::AdvanceScene(mission, std::min(target - mission.world.settings.time, result.step));
        samples.push_back(SampleCheckCaseState(mission, startOrientation));
    }

    CheckCaseSample final = samples.back();
    while (mission.world.settings.time < kExtendedFlightLimit && mission.world.contactCount == 0) {
        scene::AdvanceScene(mission, 0.1);
        final = SampleCheckCaseState(mission, startOrientation);
    }
    result.cameDown = mission.world.contactCount > 0;
    result.finalTime = final.time;
    result.downrange = final.values[13] * std::numbers::pi / 180.0 * 6378137.0;
    result.finalSpeed = std::sqrt(final.values[9] * final.values[9] + final.values[10] * final.values[10] +
                                  final.values[11] * final.values[11]) * kFoot;

    result.columnNames.push_back("time");
    for (const char* column : kCheckCaseColumns) result.columnNames.push_back(column);
    for (const CheckCaseSample& sample : samples) {
        std::vector<double> row(1, sample.time);
        row.insert(row.end(), sample.values, sample.values + kCheckCaseColumnCount);
        result.rows.push_back(std::move(row));
    }
    if (!CompareCheckCase(samples, tables, result)) return result;
    result.ok = true;
    return result;
}

}  // namespace tavrin::validation
