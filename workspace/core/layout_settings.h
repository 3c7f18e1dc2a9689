// The workspace's section of the settings file: "[TavrinWorkspace][Layout]", which keeps the tool
// windows' open and minimised flags, the four dock sizes, the Plots window's channels and pop-outs
// ("Popout=<channel>:<body id>:<body name>:<mission name>[:<mission file>]"), the view body, the colour
// theme and the assistant's permission settings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "workspace/core/ui_state.h"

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

// Sharing the pop-out lines with the user's other windows, as the recent missions are shared
// (ui/settings_file.h): before a write the file's lines are merged into the registered window's slots,
// mission by mission. Of a mission whose pop-outs this window changed (opened or closed one) since it
// last read or wrote the file, its own stand; of any other, the file's: another window's new line comes
// in (into a free slot; none left, it is not kept) and a line another window closed goes.
// `seen`: the file's lines as this window last read or wrote it.
void MergePopouts(WorkspaceUiState& uiState, const PopoutSlot (&disk)[kPopoutSlotCount],
                  const PopoutSlot (&seen)[kPopoutSlotCount]);
// The two steps of the settings file's writer for the registered window (main thread): the file's
// pop-out lines merged in before a write (always true: a line that does not read is left out as at
// start-up), and remembered as the file's after a read or a write.
bool TakeInLayoutFromSettings(std::string_view diskText, std::string& problem);
void NoteLayoutSettingsOnDisk(std::string_view settingsText);

// The channel number 0..12 of a key ("Altitude" .. "Eccentricity"), -1 for any other text.
int32_t FindChannelByKey(const char* key);
// The key of a channel, "Unknown" outside 0..12.
const char* ChannelKey(int32_t channel);

}  // namespace tavrin::workspace
