/*
 * Flies the built-in ISS element set through the benchmark and reduces its rows to one figure: the
 * largest total difference and when it occurred. A set that does not parse, or a run without rows,
 * returns a default figure with `measured` false.
 */
#include "validation/sgp4_proof.h"

#include <cmath>

#include "mission/real_world_missions.h"
#include "validation/validation_session.h"

namespace tavrin::validation {

Sgp4ProofFigure LargestBenchmarkDifference(const BenchmarkResult& result, double duration) {
    Sgp4ProofFigure figure;
    if (!result.ok || result.rows.empty()) return figure;
    bool finite = true;
    for (const BenchmarkRow& row : result.rows) {
        finite = finite && std::isfinite(row.total);
        // A row that is not a number fails this comparison and cannot become the largest, so
        // `finite` has to record it separately. Of equal differences the earliest time is kept.
        if (row.total > figure.largestMetres) {
            figure.largestMetres = row.total;
            figure.largestAtSeconds = row.time;
        }
    }
    figure.spanSeconds = result.rows.back().time;
    // A run cut short, or one with a difference that is not a number, proves nothing.
    figure.measured = finite && result.error.empty() && figure.spanSeconds >= duration - 1e-9;
    return figure;
}

Sgp4ProofFigure MeasureIssAgainstSgp4() {
    engine::tle::TleRecord record{};
    char message[256];
    if (!engine::tle::ParseTle(mission::kIssTleLine1, mission::kIssTleLine2, record, message, sizeof message))
        return Sgp4ProofFigure{};
    const BenchmarkResult result = RunSgp4Benchmark("ISS (ZARYA)", record, kBenchmarkSeconds, kBenchmarkStepSeconds,
                                                    engine::core::IntegratorType::Rk4);
    return LargestBenchmarkDifference(result, kBenchmarkSeconds);
}

}  // namespace tavrin::validation
