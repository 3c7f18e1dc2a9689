/*
 * Reads a scenario file whole into one value, either in the caller's thread or on a worker that
 * runs that same function, so both give the same result and message.
 */
#include "files/scenario_read_worker.h"

#include "engine/core/text_field.h"
#include "files/scenario_file.h"

namespace tavrin::files {

ScenarioFileRead ReadScenarioFileWhole(const std::string& path) {
    ScenarioFileRead read;
    char message[engine::core::kSentenceBytes] = {};
    read.read = ReadScenarioFile(path.c_str(), read.description, message, sizeof message);
    if (!read.read) read.message = message;
    return read;
}

ScenarioReadWorkerPtr StartScenarioRead(const std::string& path) {
    return platform::StartReadBesideFrame<ScenarioFileRead>(path, ReadScenarioFileWhole);
}

}  // namespace tavrin::files
