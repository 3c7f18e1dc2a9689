// Test helper: a Python reader (a script run from the source folder) reads a file the program wrote, as
// an independent check of it; what the reader prints is what the test compares.
#pragma once
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace tavrin::files::testing {

// Runs the tests' Python with `arguments` (the script first) and keeps its standard output. False, with
// the reason in `message`, when the reader could not be run.
inline bool RunPythonReader(const std::vector<std::string>& arguments, std::string& output, std::string& message) {
    std::vector<const char*> args{TAVRIN_PYTHON};
    for (const std::string& argument : arguments) args.push_back(argument.c_str());
    args.push_back(nullptr);
    platform::ChildProcessOptions options{};
    options.captureOutput = true;
    platform::ChildProcessResult result{};
    char text[256] = "";
    const bool ran = platform::RunChildProcess(args.data(), options, result, text, sizeof text);
    output = result.output;
    message = text;
    return ran;
}

// tests/files/exported_runs.py on a telemetry CSV and an ephemeris: "body|Run N|rows" for each stretch of
// rows of one body and run in the CSV, then "OEM body|states" for each segment of the ephemeris.
inline bool ExportedRunsSeenByPython(const std::string& csvPath, const std::string& oemPath, std::string& output,
                                     std::string& message) {
    return RunPythonReader({"tests/files/exported_runs.py", csvPath, oemPath}, output, message);
}

}  // namespace tavrin::files::testing
