// The workspace's section of the settings file: "[TavrinWorkspace][Layout]", which keeps the tool
// windows' open and minimised flags, the four dock sizes, the Plots window's channels and pop-outs,
// the view body, the colour theme and the assistant's permission settings.
#pragma once
#include <cstdint>

struct ImGuiContext;
struct ImGuiSettingsHandler;
struct ImGuiTextBuffer;

namespace tavrin::workspace {

struct WorkspaceUiState;

constexpr const char* kLayoutSettingsTypeName = "TavrinWorkspace";

// Registers the section's handler with the current interface context, the UI state as its data.
// Once at start-up, after the state has its defaults and before the first frame.
void RegisterLayoutSettings(WorkspaceUiState& uiState);

// The three handler operations. Open gives the UI state for the entry "Layout" and null for any other.
void* OpenLayoutSection(ImGuiContext* context, ImGuiSettingsHandler* handler, const char* name);
void ReadLayoutLine(ImGuiContext* context, ImGuiSettingsHandler* handler, void* entry, const char* line);
void WriteLayoutSection(ImGuiContext* context, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out);

// The section's text for a state; WriteLayoutSection appends exactly this.
void AppendLayoutSection(const WorkspaceUiState& uiState, ImGuiTextBuffer& out);
// Applies one line of the section to the state (lines no form takes are ignored).
void ApplyLayoutLine(WorkspaceUiState& uiState, const char* line);

// The channel number 0..12 of a key ("Altitude" .. "Eccentricity"), -1 for any other text.
int32_t FindChannelByKey(const char* key);
// The key of a channel, "Unknown" outside 0..12.
const char* ChannelKey(int32_t channel);

}  // namespace tavrin::workspace
