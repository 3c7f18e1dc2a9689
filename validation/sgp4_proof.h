// The launcher's line on how closely the engine follows SGP4 is measured, never written down: the
// ISS sample's benchmark is flown with the Validation Center's own arguments (72 hours, 60 s, RK4)
// and its largest difference is what the line claims. A change to the engine changes the line.
#pragma once
#include "validation/sgp4_benchmark.h"

namespace tavrin::validation {

struct Sgp4ProofFigure {
    bool measured = false;       // the run covered the whole span
    double largestMetres = 0.0;  // the largest total difference over every row, m
    double largestAtSeconds = 0.0;
    double spanSeconds = 0.0;    // time of the last row
};

// The largest total difference of a benchmark's rows (and when), over the rows it has.
Sgp4ProofFigure LargestBenchmarkDifference(const BenchmarkResult& result, double duration);

// Flies the ISS sample (the element set of data/tle/iss_25544.tle, built in) against SGP4 as the
// Validation Center's benchmark does. About 5 ms: cheap enough to run once at start-up.
Sgp4ProofFigure MeasureIssAgainstSgp4();

}  // namespace tavrin::validation
