// The check-case run's CSV: NASA's own columns and units, so it can be laid beside their files.
#include <filesystem>
#include <string>

#include "platform/atomic_file.h"
#include "platform/csv_cell.h"
#include "validation/check_case_09.h"
#include "validation/csv_text.h"

namespace tavrin::validation {

bool WriteCheckCaseResults(const std::string& path, const CheckCaseResult& result, std::string& error,
                           platform::AtomicWriteNote* note) {
    error.clear();
    const size_t separator = path.find_last_of("/\\");
    if (separator != std::string::npos) {
        std::string folder = path.substr(0, separator);
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
    std::string text;
    for (size_t i = 0; i < result.columnNames.size(); ++i) {
        if (i > 0) text += ',';
        platform::AppendCsvTextCell(text, result.columnNames[i],
                                    i == 0 ? platform::CsvCellPlace_LineStart : platform::CsvCellPlace_AfterCells);
    }
    text += '\n';
    for (const std::vector<double>& row : result.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text += ',';
            AppendCsvNumber(text, row[i], 12);
        }
        text += '\n';
    }
    char message[256];
    if (!platform::WriteFileAtomically(path, text, message, sizeof message, note)) {
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        const bool folderMissing = !parent.empty() && !std::filesystem::is_directory(parent, ec);
        error = folderMissing ? "could not open the file for writing" : "the file could not be written";
        return false;
    }
    return true;
}

}  // namespace tavrin::validation
