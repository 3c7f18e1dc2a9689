/*
 * Works out which settings a window changed since it began and cuts them from a file's text, so
 * that loading the rest leaves those changes standing. Two snapshots of the window's settings are
 * split by section and key and compared; the file's text then goes through the same line splitter,
 * which drops lines whose section and key changed. No state is kept between calls, and
 * SettingsTextNow needs a current ImGui context.
 */
#include "ui/settings_late_read.h"

#include <map>
#include <set>

#include <imgui.h>

namespace tavrin::ui {
namespace {

// Each section's lines by key (the text before '=', or the whole line), in the order read.
using SectionKeys = std::map<std::string, std::string, std::less<>>;
using SectionsByHeader = std::map<std::string, SectionKeys, std::less<>>;

bool IsHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

std::string_view KeyOf(std::string_view line) { return line.substr(0, line.find('=')); }

// Calls `each(header, line)` for every line of `text` as the library splits it (at '\n' or '\r', empty
// lines and ";" comments passed over); a header line comes with itself as the header.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    std::string_view header;
    size_t position = 0;
    while (position < text.size()) {
        size_t end = position;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = text.substr(position, end - position);
        position = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (IsHeader(line)) header = line;
        each(header, line);
    }
}

SectionsByHeader KeyedSections(std::string_view text) {
    SectionsByHeader sections;
    ForEachLine(text, [&](std::string_view header, std::string_view line) {
        // Made before the header test, so a section without lines is still held: keys it gains
        // later then count as changed.
        SectionKeys& keys = sections[std::string(header)];
        if (line == header) return;
        // Lines of a repeated key are joined in order: "Popout=a" then "Popout=b" are compared as
        // one text, so adding, removing or reordering one changes the whole key.
        std::string& lines = keys[std::string(KeyOf(line))];
        lines.append(line);
        lines += '\n';
    });
    return sections;
}

}  // namespace

std::string SettingsTextNow() {
    size_t size = 0;
    // The buffer belongs to the library, which reuses it at its next save, so the text is copied
    // out.
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    return text != nullptr ? std::string(text, size) : std::string();
}

std::string FileTextBesideChanges(std::string_view fileText, std::string_view startText, std::string_view nowText,
                                  std::string_view sharedType) {
    const SectionsByHeader start = KeyedSections(startText);
    const SectionsByHeader now = KeyedSections(nowText);
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> changed;
    static const SectionKeys kNone;
    for (const auto& [header, keys] : start) {
        const auto found = now.find(header);
        // A section gone from the window's settings is compared with no keys, so each key it had
        // at the start counts as changed.
        const SectionKeys& nowKeys = found != now.end() ? found->second : kNone;
        std::set<std::string, std::less<>>& keysChanged = changed[header];
        for (const auto& [key, lines] : keys) {
            const auto nowLines = nowKeys.find(key);
            if (nowLines == nowKeys.end() || nowLines->second != lines) keysChanged.insert(key);
        }
        for (const auto& [key, lines] : nowKeys)
            if (keys.find(key) == keys.end()) keysChanged.insert(key);
    }
    const std::string sharedHeader = "[" + std::string(sharedType) + "]";
    std::string out;
    ForEachLine(fileText, [&](std::string_view header, std::string_view line) {
        // The closing bracket is part of the prefix: for the type "A", "[A][x]" is left out and
        // "[AB][x]" stays.
        if (!sharedType.empty() && header.substr(0, sharedHeader.size()) == sharedHeader) return;
        if (line != header) {
            const auto section = changed.find(header);
            if (section != changed.end() && section->second.count(KeyOf(line)) != 0) return;
        }
        out.append(line);
        out += '\n';
    });
    return out;
}

}  // namespace tavrin::ui
