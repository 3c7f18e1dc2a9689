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

std::string ReadAndWrite(const std::string& text) {
    WorkspaceUiState state = MakeDefaultWorkspaceUiState();
    tavrin::fuzz::ForEachSettingsLine(text, [&](const char* line) { ApplyLayoutLine(state, line); });
    ImGuiTextBuffer buffer;
    AppendLayoutSection(state, buffer);
    return std::string(buffer.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string written = ReadAndWrite(std::string(reinterpret_cast<const char*>(data), size));
    if (ReadAndWrite(written) != written) std::abort();
    return 0;
}
