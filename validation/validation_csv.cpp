/*
 * Builds each report as one string in memory, a header line and then a line for each row, and
 * hands it to a shared writer that replaces the file in one go. Nothing is written until the text
 * is complete. The writers do not check whether a result is marked ok: they write the rows it
 * holds, and a result without rows gives a file with only its header.
 */
#include "validation/validation_csv.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "engine/core/text_field.h"
#include "platform/atomic_file.h"
#include "platform/csv_cell.h"
#include "validation/csv_text.h"

namespace tavrin::validation {
namespace {

// Writes the report whole through a temporary file; the folder must exist already.
bool WriteReport(const std::string& path, const std::string& text, std::string& error, platform::AtomicWriteNote* note) {
    error.clear();
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent and means the current folder, so it is let through. The
    // forms of is_directory that take `ec` report a failed lookup as false instead of throwing.
    const bool folderUsable = parent.empty() || (std::filesystem::is_directory(parent, ec) &&
                                                 ::access(parent.c_str(), W_OK) == 0);
    if (!folderUsable || (std::filesystem::is_directory(path, ec))) {
        error = "failed to open for write: " + engine::core::QuotedForSentence(path);
        return false;
    }
    char message[256];
    if (!platform::WriteFileAtomically(path, text, message, sizeof message, note)) {
        error = "failed while writing: " + engine::core::QuotedForSentence(path);
        return false;
    }
    return true;
}

}  // namespace

std::string FormatEpochUtc(const engine::ephemeris::CalendarTime& time) {
    int32_t year = time.year, month = time.month, day = time.day, hour = time.hour, minute = time.minute;
    // The second is rounded before anything is printed, so that a carry can still reach the other
    // fields. A second that is not finite counts as 0.
    double second = std::isfinite(time.second) ? std::floor(time.second + 0.5) : 0.0;
    // Each field is reset before the next is raised, and the day is checked against the length of
    // its own month before the month changes. 31 December 23:59:59.7 rounds to 60 and becomes 1
    // January 00:00:00 of the next year; 28 February goes to the 29th in a leap year.
    if (second >= 60.0) {
        second -= 60.0;
        if (++minute >= 60) {
            minute = 0;
            if (++hour >= 24) {
                hour = 0;
                if (++day > engine::ephemeris::DaysInMonth(year, month)) {
                    day = 1;
                    if (++month > 12) {
                        month = 1;
                        ++year;
                    }
                }
            }
        }
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02.0f", year, month, day, hour, minute, second);
    return buffer;
}

bool WriteBenchmarkCsv(const std::string& path, const std::vector<BenchmarkResult>& results, std::string& error,
                       platform::AtomicWriteNote* note) {
    std::string text = "object,time_s,radial_error_m,intrack_error_m,crosstrack_error_m,total_error_m\n";
    for (const BenchmarkResult& result : results) {
        for (const BenchmarkRow& row : result.rows) {
            // The name is repeated on every line, so the rows of several objects can share one
            // table.
            platform::AppendCsvTextCell(text, result.objectName, platform::CsvCellPlace_LineStart);
            for (double value : {row.time, row.radial, row.inTrack, row.crossTrack, row.total}) {
                text += ',';
                AppendCsvNumber(text, value, 6);
            }
            text += '\n';
        }
    }
    return WriteReport(path, text, error, note);
}

bool WriteForwardPredictionCsv(const std::string& path, const std::vector<ForwardPredictionResult>& results,
                               std::string& error, platform::AtomicWriteNote* note) {
    // The object and fourteen values, in the order kColumnOrder reads them. The two lists must
    // change together: the eighth value named here is the engine's phase error, which the order
    // takes from values[12].
    std::string text =
        "object,time_s,truth_altitude_m,tavrin_altitude_error_m,tavrin_radial_error_m,tavrin_intrack_error_m,"
        "tavrin_crosstrack_error_m,tavrin_total_error_m,tavrin_unwrapped_phase_error_m,sgp4_altitude_error_m,"
        "sgp4_radial_error_m,sgp4_intrack_error_m,sgp4_crosstrack_error_m,sgp4_total_error_m,"
        "sgp4_unwrapped_phase_error_m\n";
    // The engine's phase error follows its five errors; the stored row keeps both phases last.
    static const int kColumnOrder[14] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 8, 9, 10, 11, 13};
    for (const ForwardPredictionResult& result : results) {
        for (const ForwardPredictionRow& row : result.rows) {
            platform::AppendCsvTextCell(text, result.objectName, platform::CsvCellPlace_LineStart);
            for (int column : kColumnOrder) {
                text += ',';
                AppendCsvNumber(text, row.values[column], 6);
            }
            text += '\n';
        }
    }
    return WriteReport(path, text, error, note);
}

bool WriteVettingCsv(const std::string& path, const VettingResult& vetting, std::string& error,
                     platform::AtomicWriteNote* note) {
    std::string text = "from_epoch_utc,to_epoch_utc,elapsed_days,mean_motion_delta_rev_per_day,rate_rev_per_day2,"
                       "flagged_as_jump\n";
    const size_t count = vetting.dailySamples.size();
    // Pairs are written even when the vetting found no window, which is when the table of jumps is
    // most needed to see why.
    for (const VettingPair& pair : vetting.pairs) {
        // A pair holds positions in the daily samples, so one that points past their end is left
        // out instead of being read.
        if (pair.fromIndex >= count || pair.toIndex >= count) continue;
        text += FormatEpochUtc(vetting.dailySamples[pair.fromIndex].epoch);
        text += ',';
        text += FormatEpochUtc(vetting.dailySamples[pair.toIndex].epoch);
        for (double value : {pair.elapsedDays, pair.meanMotionChange, pair.rate}) {
            text += ',';
            AppendCsvNumber(text, value, 6);
        }
        text += pair.flagged ? ",true\n" : ",false\n";
    }
    return WriteReport(path, text, error, note);
}

}  // namespace tavrin::validation
