#include "workspace/core/layout_settings.h"

#include <cinttypes>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/palette.h"
#include "ui/theme.h"
#include "workspace/core/ui_state.h"

namespace tavrin::workspace {

namespace {

const char* const kChannelKeys[kTelemetryChannelCount] = {
    "Altitude", "Speed",   "DragAccel", "DragForce", "Thrust",      "Throttle",     "Propellant",
    "Mass",     "Perigee", "Apogee",    "Inclination", "Raan", "Eccentricity",
};

float* LayoutSize(WorkspaceUiState& state, const char* name) {
    if (std::strcmp(name, "BrowserWidth") == 0) return &state.browserWidth;
    if (std::strcmp(name, "Graphics2DWidth") == 0) return &state.graphics2DWidth;
    if (std::strcmp(name, "InspectorWidth") == 0) return &state.inspectorWidth;
    if (std::strcmp(name, "TimelineHeight") == 0) return &state.timelineHeight;
    return nullptr;
}

int32_t FindToolWindowByKey(const char* key) {
    for (int32_t id = 0; id < kToolWindowCount; ++id) {
        if (std::strcmp(ToolWindowKey(id), key) == 0) return id;
    }
    return -1;
}

// A name in a "Popout=" line: '%', ':' and the line breaks written as %25, %3A, %0A and %0D.
void AppendEscapedName(std::string& out, const char* name) {
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '%' || *c == ':' || *c == '\n' || *c == '\r') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(*c));
            out += code;
        } else {
            out += *c;
        }
    }
}

int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escaped name from `text` up to the next ':' or the end, into `out` (zero-terminated, never
// past `size`); the text after it. Null for a name that is cut, empty or wrongly escaped.
const char* ReadEscapedName(const char* text, char* out, size_t size) {
    size_t length = 0;
    for (; *text != '\0' && *text != ':'; ++text) {
        char c = *text;
        if (c == '%') {
            const int32_t high = HexDigit(text[1]), low = high < 0 ? -1 : HexDigit(text[2]);
            if (low < 0) return nullptr;
            c = static_cast<char>(high * 16 + low);
            text += 2;
        }
        if (length + 1 >= size) return nullptr;
        out[length++] = c;
    }
    out[length] = '\0';
    return length > 0 ? text : nullptr;
}

// "Popout=<channel>:<body id>:<body name>:<mission name>", then ":<mission file>" for a mission that
// has one (an absolute path). A line without the names (an older one) names no mission the body
// belongs to, so it opens nothing; one without the file opens in the mission of its name.
// Into a free `slot`; it stays free when the line does not read.
void ApplyPopoutTo(PopoutSlot& slot, const char* key, unsigned long long bodyId, const char* names) {
    const int32_t channel = FindChannelByKey(key);
    if (channel < 0 || bodyId == 0 || names[0] != ':') return;
    PopoutSlot read{channel, bodyId, {}, {}, {}};
    const char* rest = ReadEscapedName(names + 1, read.bodyName, sizeof read.bodyName);
    if (rest == nullptr || rest[0] != ':') return;
    rest = ReadEscapedName(rest + 1, read.missionName, sizeof read.missionName);
    if (rest != nullptr && rest[0] == ':') {
        rest = ReadEscapedName(rest + 1, read.missionFile, sizeof read.missionFile);
        if (rest == nullptr || read.missionFile[0] != '/') return;
    }
    if (rest == nullptr || rest[0] != '\0') return;
    slot = read;
}

// A slot the section keeps: in use, with both its names (no other is written).
bool KeptPopout(const PopoutSlot& slot) {
    return slot.channel >= 0 && slot.bodyId != 0 && slot.bodyName[0] != '\0' && slot.missionName[0] != '\0';
}

// Two slots of one mission: its name and its file (or none) alike.
bool SameMission(const PopoutSlot& a, const PopoutSlot& b) {
    return std::strcmp(a.missionName, b.missionName) == 0 && std::strcmp(a.missionFile, b.missionFile) == 0;
}

bool SamePopout(const PopoutSlot& a, const PopoutSlot& b) {
    return a.channel == b.channel && a.bodyId == b.bodyId && std::strcmp(a.bodyName, b.bodyName) == 0 &&
           SameMission(a, b);
}

void ParkPopout(const WorkspaceUiState& state, const PopoutSlot& line);

// Into the first free slot; a line a slot already holds takes no second one. With none free, a
// registered window keeps the line for when its mission is on screen.
void ApplyPopout(WorkspaceUiState& state, const char* key, unsigned long long bodyId, const char* names) {
    for (PopoutSlot& slot : state.popouts) {
        if (slot.channel >= 0) continue;
        ApplyPopoutTo(slot, key, bodyId, names);
        for (const PopoutSlot& other : state.popouts)
            if (&other != &slot && KeptPopout(other) && SamePopout(other, slot)) slot = {-1, 0, {}, {}, {}};
        return;
    }
    const auto read = std::make_unique<PopoutSlot>(PopoutSlot{-1, 0, {}, {}, {}});
    ApplyPopoutTo(*read, key, bodyId, names);
    ParkPopout(state, *read);
}

// A slot's line as written, without its line break. The names are escaped, so no two charts' lines
// read alike: the text is the line's identity wherever lines are compared.
std::string PopoutLineText(const PopoutSlot& slot) {
    std::string text = "Popout=";
    text += ChannelKey(slot.channel);
    text += ':';
    text += std::to_string(slot.bodyId);
    text += ':';
    AppendEscapedName(text, slot.bodyName);
    text += ':';
    AppendEscapedName(text, slot.missionName);
    if (slot.missionFile[0] != '\0') {
        text += ':';
        AppendEscapedName(text, slot.missionFile);
    }
    return text;
}

void ApplyInteger(WorkspaceUiState& state, const char* name, unsigned long long value) {
    if (std::strcmp(name, "ViewBodyId") == 0) {
        state.viewBodyId = value;
    } else if (std::strcmp(name, "Theme") == 0) {
        const int32_t dark = value != 0 ? 1 : 0;
        if (dark != ui::DarkThemeEnabled) {
            ui::DarkThemeEnabled = dark;
            if (ImGui::GetCurrentContext() != nullptr) ui::ApplyTheme();
        }
    } else if (std::strcmp(name, "AssistRiskPolicy") == 0) {
        state.assistRiskPolicy = value;
    } else if (std::strcmp(name, "AssistActionOverrides") == 0) {
        state.assistActionOverrides = value;
    } else if (std::strncmp(name, "Channel_", 8) == 0) {
        const int32_t channel = FindChannelByKey(name + 8);
        if (channel >= 0) state.channelShown[channel] = value != 0;
    } else {
        const int32_t id = FindToolWindowByKey(name);
        if (id < 0) return;
        state.toolWindows[id].open = (value & 1u) != 0;
        state.toolWindows[id].minimised = (value & 2u) != 0;
    }
}

// Pop-out lines each once, by their texts, in the order first added. Whether a set holds a line costs
// the same however many it holds, so a file of thousands of lines costs each call on the window's
// thread time in proportion to their number.
struct LineSet {
    std::vector<std::string> order;
    std::unordered_set<std::string> members;
};

bool Holds(const LineSet& lines, const std::string& text) { return lines.members.count(text) != 0; }

void AddUnique(LineSet& lines, std::string text) {
    if (lines.members.insert(text).second) lines.order.push_back(std::move(text));
}

// The kept lines of the window's slots, each once.
LineSet KeptSlots(const WorkspaceUiState& state) {
    LineSet kept;
    for (const PopoutSlot& slot : state.popouts)
        if (KeptPopout(slot)) AddUnique(kept, PopoutLineText(slot));
    return kept;
}

// The pop-out lines of the "[TavrinWorkspace][Layout]" section of a whole settings text, each once and
// however many, as the settings library would hand the section's lines to its reader.
LineSet ReadPopoutsOfText(std::string_view text) {
    LineSet lines;
    const std::string header = std::string("[") + kLayoutSettingsTypeName + "][Layout]";
    bool inSection = false;
    size_t position = 0;
    std::string line;
    // On the heap: a slot holds a whole path.
    const auto read = std::make_unique<PopoutSlot>();
    while (position < text.size()) {
        size_t end = position;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        line.assign(text.substr(position, end - position));
        position = end + 1;
        if (!line.empty() && line[0] == '[') inSection = line == header;
        else if (inSection && line.rfind("Popout=", 0) == 0) {
            char key[32] = {};
            unsigned long long bodyId = 0;
            int used = 0;
            if (std::sscanf(line.c_str(), "Popout=%31[^:]:%llu%n", key, &bodyId, &used) != 2) continue;
            *read = PopoutSlot{-1, 0, {}, {}, {}};
            ApplyPopoutTo(*read, key, bodyId, line.c_str() + used);
            if (KeptPopout(*read)) AddUnique(lines, PopoutLineText(*read));
        }
    }
    return lines;
}

// What a window knows of the file's pop-out lines beside its own slots, each line by its text. Every
// window writes every line of the file but those it closed: its slots hold its own charts only (those
// it opened, and those the file held when it started), so another window's line never takes one of its
// slots, and no line is lost for want of one.
struct PopoutLedger {
    // Lines of this window's the file has taken account of (the window wrote them, or read them
    // there): one of them gone from the window was closed here; one gone from the file, elsewhere.
    std::unordered_set<std::string> held;
    // The file's lines, as last taken in, that are no line of this window's: written after its own.
    std::vector<std::string> others;
    // Lines of this window's that another window closed: the chart stays open here, but the line is
    // not written back (the close was the later change).
    std::unordered_set<std::string> detached;
    // This window's charts without a slot: lines the file held at start-up that found none free, and
    // charts whose slot a chart of another mission took. Never closed, so written; each takes a slot
    // again when its mission is on screen (TakeUpKeptPopouts). None is in a slot too.
    std::vector<PopoutSlot> parked;
    std::unordered_set<std::string> parkedTexts;  // of `parked`
};

// One ledger per registered window (main thread only); reset when the window is registered.
std::unordered_map<const WorkspaceUiState*, PopoutLedger>& Ledgers() {
    static std::unordered_map<const WorkspaceUiState*, PopoutLedger> ledgers;
    return ledgers;
}

PopoutLedger* LedgerOf(const WorkspaceUiState& state) {
    const auto found = Ledgers().find(&state);
    return found != Ledgers().end() ? &found->second : nullptr;
}

void Park(PopoutLedger& ledger, const PopoutSlot& line) {
    if (ledger.parkedTexts.insert(PopoutLineText(line)).second) ledger.parked.push_back(line);
}

// The parked lines `drop` says to let go, in one pass.
template <typename Drop>
void DropParked(PopoutLedger& ledger, Drop drop) {
    std::erase_if(ledger.parked, [&](const PopoutSlot& line) {
        std::string text = PopoutLineText(line);
        if (!drop(text)) return false;
        ledger.parkedTexts.erase(text);
        return true;
    });
}

// The window's own lines: its slots' and its parked ones, each once.
LineSet OwnLines(const WorkspaceUiState& state, const PopoutLedger& ledger) {
    LineSet own = KeptSlots(state);
    for (const PopoutSlot& line : ledger.parked) AddUnique(own, PopoutLineText(line));
    return own;
}

// The section's pop-out lines: the window's own, each once and but those another window closed, then
// the file's other lines.
void AppendPopoutLines(const WorkspaceUiState& state, const PopoutLedger* ledger, ImGuiTextBuffer& out) {
    LineSet own = ledger != nullptr ? OwnLines(state, *ledger) : KeptSlots(state);
    LineSet written;
    for (std::string& line : own.order)
        if (ledger == nullptr || ledger->detached.count(line) == 0) AddUnique(written, std::move(line));
    if (ledger != nullptr)
        for (const std::string& line : ledger->others) AddUnique(written, line);
    for (const std::string& line : written.order) {
        out.append(line.data(), line.data() + line.size());
        out.append("\n");
    }
}

// Before a write: the file's lines `disk` taken in. A line of the file this window did not close and
// does not hold is written after its own; one it closed is not; one it holds that the file lost was
// closed by another window (a parked one, out of sight, is let go).
void MergePopouts(const WorkspaceUiState& state, PopoutLedger& ledger, const LineSet& disk) {
    const LineSet own = OwnLines(state, ledger);
    ledger.others.clear();
    ledger.detached.clear();
    for (const std::string& line : disk.order) {
        if (Holds(own, line)) continue;                // written as this window's
        if (ledger.held.count(line) != 0) continue;    // this window's, held no longer: closed here
        ledger.others.push_back(line);
    }
    for (const std::string& line : own.order)
        if (ledger.held.count(line) != 0 && !Holds(disk, line)) ledger.detached.insert(line);
    DropParked(ledger, [&](const std::string& line) { return ledger.detached.count(line) != 0; });
}

// A line read with no slot free, kept without one (none a slot already holds).
void ParkPopout(const WorkspaceUiState& state, const PopoutSlot& line) {
    PopoutLedger* ledger = LedgerOf(state);
    if (ledger == nullptr || !KeptPopout(line)) return;
    for (const PopoutSlot& slot : state.popouts)
        if (KeptPopout(slot) && SamePopout(slot, line)) return;
    Park(*ledger, line);
}

// After a read or a write: the file's lines `file` as this window last saw it.
void NotePopoutsOnDisk(const WorkspaceUiState& state, PopoutLedger& ledger, const LineSet& file) {
    const LineSet own = OwnLines(state, ledger);
    std::unordered_set<std::string> held;
    // A line closed here stays held while the file still holds it, so the next write drops it.
    for (const std::string& line : ledger.held)
        if (Holds(own, line) || Holds(file, line)) held.insert(line);
    for (const std::string& line : own.order)
        if (Holds(file, line)) held.insert(line);
    ledger.held = std::move(held);
}

}  // namespace

int32_t FindChannelByKey(const char* key) {
    if (key == nullptr) return -1;
    for (int32_t channel = 0; channel < kTelemetryChannelCount; ++channel) {
        if (std::strcmp(kChannelKeys[channel], key) == 0) return channel;
    }
    return -1;
}

const char* ChannelKey(int32_t channel) {
    return channel >= 0 && channel < kTelemetryChannelCount ? kChannelKeys[channel] : "Unknown";
}

void ApplyLayoutLine(WorkspaceUiState& state, const char* line) {
    if (line == nullptr) return;
    char name[32] = {};
    unsigned long long integer = 0;
    float number = 0.0f;
    int used = 0;
    if (std::sscanf(line, "Popout=%31[^:]:%llu%n", name, &integer, &used) == 2) {
        ApplyPopout(state, name, integer, line + used);
        return;
    }
    if (std::sscanf(line, "%31[^=]=%f", name, &number) == 2) {
        if (float* size = LayoutSize(state, name)) {
            // A damaged or hand-edited file may say nan or inf: no size at all, so the line is
            // refused and the size stays as it was (the dock clamps every finite one).
            if (std::isfinite(number)) *size = number;
            return;
        }
    }
    if (std::sscanf(line, "%31[^=]=%llu", name, &integer) == 2) ApplyInteger(state, name, integer);
}

// The section of `state`; with its ledger, the file's other pop-out lines too.
static void AppendSection(const WorkspaceUiState& state, const PopoutLedger* ledger, ImGuiTextBuffer& out) {
    out.appendf("[%s][Layout]\n", kLayoutSettingsTypeName);
    for (int32_t id = 0; id < kToolWindowCount; ++id) {
        const ToolWindowState& window = state.toolWindows[id];
        out.appendf("%s=%d\n", ToolWindowKey(id), (window.open ? 1 : 0) + (window.minimised ? 2 : 0));
    }
    const struct { const char* name; float size; } sizes[] = {{"BrowserWidth", state.browserWidth},
                                                              {"Graphics2DWidth", state.graphics2DWidth},
                                                              {"InspectorWidth", state.inspectorWidth},
                                                              {"TimelineHeight", state.timelineHeight}};
    for (const auto& size : sizes) {
        if (std::isfinite(size.size) && size.size > 0.0f) out.appendf("%s=%.1f\n", size.name, size.size);
    }
    for (int32_t channel = 0; channel < kTelemetryChannelCount; ++channel) {
        out.appendf("Channel_%s=%d\n", kChannelKeys[channel], state.channelShown[channel] ? 1 : 0);
    }
    out.appendf("ViewBodyId=%llu\n", static_cast<unsigned long long>(state.viewBodyId));
    out.appendf("Theme=%d\n", ui::DarkThemeEnabled != 0 ? 1 : 0);
    out.appendf("AssistRiskPolicy=%llu\n", static_cast<unsigned long long>(state.assistRiskPolicy));
    out.appendf("AssistActionOverrides=%llu\n", static_cast<unsigned long long>(state.assistActionOverrides));
    // A slot not yet drawn knows no names: kept without them it could open in any mission.
    AppendPopoutLines(state, ledger, out);
    out.append("\n");
}

void AppendLayoutSection(const WorkspaceUiState& state, ImGuiTextBuffer& out) { AppendSection(state, nullptr, out); }

void* OpenLayoutSection(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    if (handler == nullptr || name == nullptr || std::strcmp(name, "Layout") != 0) return nullptr;
    return handler->UserData;
}

void ReadLayoutLine(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    if (entry == nullptr) return;
    ApplyLayoutLine(*static_cast<WorkspaceUiState*>(entry), line);
}

void WriteLayoutSection(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    if (handler == nullptr || handler->UserData == nullptr || out == nullptr) return;
    const auto& state = *static_cast<const WorkspaceUiState*>(handler->UserData);
    AppendSection(state, LedgerOf(state), *out);
}

// The window's state, as the current context's handler of the section holds it; null without one.
static WorkspaceUiState* RegisteredLayoutState() {
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    ImGuiSettingsHandler* handler = ImGui::FindSettingsHandler(kLayoutSettingsTypeName);
    return handler != nullptr ? static_cast<WorkspaceUiState*>(handler->UserData) : nullptr;
}

bool TakeInLayoutFromSettings(std::string_view diskText, std::string&) {
    WorkspaceUiState* state = RegisteredLayoutState();
    PopoutLedger* ledger = state != nullptr ? LedgerOf(*state) : nullptr;
    if (ledger != nullptr) MergePopouts(*state, *ledger, ReadPopoutsOfText(diskText));
    return true;
}

void NoteLayoutSettingsOnDisk(std::string_view settingsText) {
    WorkspaceUiState* state = RegisteredLayoutState();
    PopoutLedger* ledger = state != nullptr ? LedgerOf(*state) : nullptr;
    if (ledger != nullptr) NotePopoutsOnDisk(*state, *ledger, ReadPopoutsOfText(settingsText));
}

void SetPopoutAside(WorkspaceUiState& uiState, const PopoutSlot& slot) {
    PopoutLedger* ledger = LedgerOf(uiState);
    if (ledger != nullptr && KeptPopout(slot)) Park(*ledger, slot);
}

void NotePopoutOpened(WorkspaceUiState& uiState, const PopoutSlot& slot) {
    PopoutLedger* ledger = LedgerOf(uiState);
    if (ledger == nullptr || !KeptPopout(slot)) return;
    const std::string line = PopoutLineText(slot);
    // The file has not taken account of this opening, whichever window closed the chart before it.
    ledger->held.erase(line);
    ledger->detached.erase(line);
    DropParked(*ledger, [&](const std::string& parked) { return parked == line; });
}

void TakeUpKeptPopouts(WorkspaceUiState& uiState, const PopoutMission& mission) {
    PopoutLedger* ledger = LedgerOf(uiState);
    if (ledger == nullptr) return;
    std::vector<PopoutSlot>& parked = ledger->parked;
    // In one pass, each line that took a free slot dropped as the rest move up: however many lines are
    // kept, a frame moves each at most once.
    size_t kept = 0;
    bool slotsFull = false;
    for (size_t i = 0; i < parked.size(); ++i) {
        if (!slotsFull && PopoutSlotOfMission(parked[i], mission)) {
            // A free slot, else one of a chart of another mission, which is kept without a slot in turn.
            PopoutSlot* chosen = nullptr;
            for (PopoutSlot& slot : uiState.popouts) {
                if (slot.channel < 0) {
                    chosen = &slot;
                    break;
                }
                if (chosen == nullptr && KeptPopout(slot) && !PopoutSlotOfMission(slot, mission)) chosen = &slot;
            }
            slotsFull = chosen == nullptr;  // every slot holds a chart of this mission
            if (chosen != nullptr) {
                const bool free = chosen->channel < 0;
                ledger->parkedTexts.erase(PopoutLineText(parked[i]));
                std::swap(*chosen, parked[i]);
                if (free) continue;
                ledger->parkedTexts.insert(PopoutLineText(parked[i]));
            }
        }
        if (kept != i) parked[kept] = parked[i];
        ++kept;
    }
    parked.resize(kept);
}

void AskForPopoutsSave() {
    if (ImGui::GetCurrentContext() != nullptr) ImGui::MarkIniSettingsDirty();
}

void RegisterLayoutSettings(WorkspaceUiState& uiState) {
    ImGuiSettingsHandler handler;
    handler.TypeName = kLayoutSettingsTypeName;
    handler.TypeHash = ImHashStr(kLayoutSettingsTypeName);
    handler.ReadOpenFn = OpenLayoutSection;
    handler.ReadLineFn = ReadLayoutLine;
    handler.WriteAllFn = WriteLayoutSection;
    handler.UserData = &uiState;
    ImGui::AddSettingsHandler(&handler);
    Ledgers()[&uiState] = PopoutLedger{};
}

}  // namespace tavrin::workspace
