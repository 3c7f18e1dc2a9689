// libFuzzer entry: the scenario reader on arbitrary bytes; whatever it accepts must pass the save's checks,
// write and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "files/scenario_file.h"

using namespace tavrin::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tavrin::mission::ScenarioDescription description;
    tavrin::mission::InitScenarioDescription(description);
    char message[256] = "";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ReadScenarioText(text, "/nonexistent-fuzz-folder", description, message, sizeof message)) {
        if (message[0] == '\0') std::abort();  // every refusal says why
        return 0;
    }
    // Whatever opens saves: the save's own checks pass on what the reader took.
    std::string refusal;
    if (!description.bodies.empty() && !ScenarioWritable(description, refusal)) std::abort();
    const std::string written = WriteScenarioJson(description);
    tavrin::mission::ScenarioDescription again;
    tavrin::mission::InitScenarioDescription(again);
    if (!ReadScenarioText(written, "/nonexistent-fuzz-folder", again, message, sizeof message)) std::abort();
    if (again.bodies.size() != description.bodies.size()) std::abort();
    return 0;
}
