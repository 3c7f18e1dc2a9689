// Test helper: what Python's csv module, splitting a CSV as a spreadsheet does, finds in a file the
// program wrote (tests/files/csv_cells.py, run from the source folder): the comment lines holding a
// name from outside with their cell counts, how many cells hold the name whole or only a piece of it,
// how often the lines put back together hold it, and the cells a spreadsheet would run as formulas.
// `reading` is the separator the reader splits at: "comma", "semicolon" or "tab". A reader that cannot
// run fails the test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/child_process.h"

namespace tavrin::testing {

inline std::string CsvCellsSeenByPython(const std::string& csvPath, const std::string& name, const std::string& piece,
                                        const char* reading = "comma") {
    const std::string script = "tests/files/csv_cells.py";
    const char* args[] = {TAVRIN_PYTHON, script.c_str(), csvPath.c_str(), name.c_str(), piece.c_str(), reading, nullptr};
    platform::ChildProcessOptions options{};
    options.captureOutput = true;
    options.captureErrors = true;
    platform::ChildProcessResult result{};
    char message[256] = "";
    const bool ran = platform::RunChildProcess(args, options, result, message, sizeof message);
    EXPECT_TRUE(ran) << message;
    EXPECT_EQ(result.exitCode, 0) << result.output << result.errorOutput;
    return ran ? result.output : std::string("the reader did not run: ") + message;
}

}  // namespace tavrin::testing
