// The Validation Center's CSV reports of the benchmark, the forward prediction and the vetting.
#pragma once
#include <string>
#include <vector>

#include "engine/ephemeris/calendar_time.h"
#include "validation/sgp4_benchmark.h"
#include "validation/tle_history.h"

namespace tavrin::platform {
struct AtomicWriteNote;
}

namespace tavrin::validation {

// "YYYY-MM-DD hh:mm:ss" with the second rounded to the nearest whole second; a second that rounds
// to 60 carries into the minute (and on up to the year).
std::string FormatEpochUtc(const engine::ephemeris::CalendarTime& time);

// Each writer replaces the file whole; on failure `error` holds "failed to open for write: " or
// "failed while writing: " followed by the path. They create no folder. `note`, when given, is told what
// stood at `path` and how far the write went (platform/atomic_target.h).
bool WriteBenchmarkCsv(const std::string& path, const std::vector<BenchmarkResult>& results, std::string& error,
                       platform::AtomicWriteNote* note = nullptr);
bool WriteForwardPredictionCsv(const std::string& path, const std::vector<ForwardPredictionResult>& results,
                               std::string& error, platform::AtomicWriteNote* note = nullptr);
bool WriteVettingCsv(const std::string& path, const VettingResult& vetting, std::string& error,
                     platform::AtomicWriteNote* note = nullptr);

}  // namespace tavrin::validation
