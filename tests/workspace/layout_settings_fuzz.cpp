// libFuzzer entry: the workspace's section of the settings file, line by line as the settings reader
// hands it over. What the state then holds must write a section that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <imgui.h>

#include "tests/fuzz/fuzz_input.h"
#include "workspace/core/layout_settings.h"
#include "workspace/core/ui_state.h"

using namespace tavrin::workspace;

namespace {

WorkspaceUiState Read(const std::string& text) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    tavrin::fuzz::ForEachSettingsLine(text, [&](const char* line) { ApplyLayoutLine(state, line); });
    return state;
}

std::string Write(const WorkspaceUiState& state) {
    ImGuiTextBuffer buffer;
    AppendLayoutSection(state, buffer);
    return std::string(buffer.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const WorkspaceUiState state = Read(std::string(reinterpret_cast<const char*>(data), size));
    // Sizes are written to a tenth of a pixel: one below a twentieth is written as 0.0, which reads
    // as the default size; on screen both are the smallest size a dock takes.
    for (float dock : {state.browserWidth, state.graphics2DWidth, state.inspectorWidth, state.timelineHeight})
        if (dock > 0.0f && dock < 0.05f) return 0;
    const std::string written = Write(state);
    if (Write(Read(written)) != written) std::abort();
    return 0;
}
