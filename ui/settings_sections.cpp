#include "ui/settings_sections.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/table_limits.h"

namespace tavrin::ui {
namespace {

// A window or table section kept: its header line and the lines read under it.
struct KeptSection {
    std::string header;
    std::string lines;
};

// Sections of one kind found again by their identity (the library's ID of the window or table).
struct KeptSections {
    std::vector<KeptSection> sections;
    std::unordered_map<ImGuiID, size_t> byId;
};

enum SectionKind { SectionKind_Skipped, SectionKind_Whole, SectionKind_Window, SectionKind_Table, SectionKind_Docking };

// The library's hash of a header's text: it stops at the first zero byte, as the library's does.
ImGuiID HashAsText(std::string_view text) { return ImHashStr(std::string(text).c_str()); }

SectionKind KindOfType(std::string_view type) {
    const ImGuiID hash = HashAsText(type);
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    bool handled = false;
    for (const ImGuiSettingsHandler& handler : context.SettingsHandlers) handled = handled || handler.TypeHash == hash;
    if (!handled) return SectionKind_Skipped;
    if (hash == ImHashStr("Window")) return SectionKind_Window;
    if (hash == ImHashStr("Table")) return SectionKind_Table;
    if (hash == ImHashStr("Docking")) return SectionKind_Docking;
    return SectionKind_Whole;
}

// The section for `id`, emptied of its earlier lines when met again (the library starts a window's or
// table's entry afresh then); null when it is new and `most` are kept already.
KeptSection* SectionFor(KeptSections& kept, ImGuiID id, std::string_view header, int32_t most, bool newHeader) {
    const auto found = kept.byId.find(id);
    if (found != kept.byId.end()) {
        KeptSection& section = kept.sections[found->second];
        if (newHeader) section.header.assign(header);
        section.lines.clear();
        return &section;
    }
    if (static_cast<int32_t>(kept.sections.size()) >= most) return nullptr;
    kept.byId.emplace(id, kept.sections.size());
    kept.sections.push_back({std::string(header), {}});
    return &kept.sections.back();
}

void AppendLine(std::string& out, std::string_view line) {
    out.append(line);
    out += '\n';
}

void AppendSections(std::string& out, const KeptSections& kept) {
    for (const KeptSection& section : kept.sections) {
        AppendLine(out, section.header);
        out.append(section.lines);
    }
}

}  // namespace

UsedSettings KeepUsedSettings(std::string_view text) {
    UsedSettings used{};
    const bool docking = (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_DockingEnable) != 0;
    KeptSections windows, tables;
    std::string docks, whole;
    int32_t dockLines = 0;
    SectionKind kind = SectionKind_Skipped;
    std::string* lines = nullptr;  // where the open section's lines go; null: they are dropped
    size_t position = 0;
    while (position < text.size()) {
        // The library's reading: a line ends at '\n' or '\r', ";" starts a comment, "[type][name]" opens a
        // section (a name may hold brackets), and a header it cannot split is skipped, the section going on.
        while (position < text.size() && (text[position] == '\n' || text[position] == '\r')) ++position;
        size_t end = position;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = text.substr(position, end - position);
        position = end;
        if (line.empty() || line[0] == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const std::string_view inner = line.substr(1, line.size() - 2);
            const size_t typeEnd = inner.find(']');
            const size_t nameStart = typeEnd == std::string_view::npos ? typeEnd : inner.find('[', typeEnd + 1);
            if (nameStart == std::string_view::npos) continue;
            const std::string_view type = inner.substr(0, typeEnd);
            const std::string name(inner.substr(nameStart + 1));
            kind = KindOfType(type);
            lines = nullptr;
            if (kind == SectionKind_Window) {
                if (std::strlen(name.c_str()) > static_cast<size_t>(kLongestWindowName)) {
                    used.windowsLeftOut += 1;
                } else if (KeptSection* section =
                               SectionFor(windows, ImHashStr(name.c_str()), line, kMostWindowSettings, false)) {
                    lines = &section->lines;
                } else {
                    used.windowsLeftOut += 1;
                }
            } else if (kind == SectionKind_Table) {
                ImGuiID id = 0;
                int columns = 0;
                if (std::sscanf(name.c_str(), "0x%08X,%d", &id, &columns) < 2) continue;  // the library takes none
                KeptSection* section = columns >= 1 && columns <= kMostTableColumns
                                           ? SectionFor(tables, id, line, kMostTableSettings, true)
                                           : nullptr;
                if (section != nullptr) lines = &section->lines;
                else used.tablesLeftOut += 1;
            } else if (kind == SectionKind_Docking && docking) {
                AppendLine(docks, line);
                lines = &docks;
            } else if (kind == SectionKind_Whole) {
                AppendLine(whole, line);
                lines = &whole;
            }
            continue;
        }
        if (lines == nullptr) continue;
        if (kind == SectionKind_Docking && ++dockLines > kMostDockNodes) {
            used.dockNodesLeftOut += 1;
            continue;
        }
        if (kind == SectionKind_Whole && line.find('\0') != std::string_view::npos) {
            std::string shown(line);
            std::replace(shown.begin(), shown.end(), '\0', kZeroByteStandIn);
            AppendLine(*lines, shown);
            continue;
        }
        AppendLine(*lines, line);
    }
    AppendSections(used.text, windows);
    AppendSections(used.text, tables);
    used.text += docks;
    used.text += whole;
    return used;
}

}  // namespace tavrin::ui
