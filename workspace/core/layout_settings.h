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

// Sharing the pop-out lines with the user's other windows, line by line (ui/settings_file.h): before
// a write the file's lines are taken in, and the registered window writes its own lines (those it
// opened, and those the file held when it started) and every other line of the file, but for the lines
// it closed. A line another window closed goes from the file, though a chart of it open here stays
// open; whichever window saves last, each window's opening or closing stands. Another window's lines
// are written, never shown: they take none of this window's slots, and there may be any number.
// The two steps of the settings file's writer for the registered window (main thread): the file's
// lines taken in before a write (always true: a line that does not read is left out as at start-up),
// and the file's text remembered after a read or a write.
bool TakeInLayoutFromSettings(std::string_view diskText, std::string& problem);
void NoteLayoutSettingsOnDisk(std::string_view settingsText);
// A line of `uiState`'s whose slot a chart of another mission takes: no chart the engineer closed, so
// the window keeps it without a slot, writes it, and shows it again when its mission is on screen.
void SetPopoutAside(WorkspaceUiState& uiState, const PopoutSlot& slot);
// A pop-out the engineer opened in this window, once it knows its names: the file has not taken account
// of it, so it is written, though another window closed the same chart before.
void NotePopoutOpened(WorkspaceUiState& uiState, const PopoutSlot& slot);
// Every frame: the window's charts of `mission` (the one on screen) kept without a slot (set aside, or
// read at start-up with no slot free) each take one, a free one or one of a chart of another mission,
// which is kept without a slot in turn. A window started again shows each mission's charts however
// many lines the file holds.
void TakeUpKeptPopouts(WorkspaceUiState& uiState, const PopoutMission& mission);
// A pop-out opened or closed: the settings are saved soon, as after a change of the recent missions.
void AskForPopoutsSave();

// The channel number 0..12 of a key ("Altitude" .. "Eccentricity"), -1 for any other text.
int32_t FindChannelByKey(const char* key);
// The key of a channel, "Unknown" outside 0..12.
const char* ChannelKey(int32_t channel);

}  // namespace tavrin::workspace
