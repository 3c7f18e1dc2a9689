// ImportTleText: every element set of a text, with optional name lines and comments.
#include <string>

#include "engine/core/text_field.h"
#include "engine/tle/tle.h"

namespace tavrin::engine::tle {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view TrimLineEnd(std::string_view line) {
    while (!line.empty()) {
        const char c = line.back();
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t') break;
        line.remove_suffix(1);
    }
    return line;
}

// A name line as the three-line form writes it: "0 " dropped, then leading spaces.
std::string_view NameFromLine(std::string_view line) {
    if (line.size() > 2 && line.substr(0, 2) == "0 ") line.remove_prefix(2);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line;
}

// A line 1 that no line 2 followed: the set is named by its line, so the engineer knows which one of
// the text was not imported (the first such fault is the one told).
void NoteSetWithoutLine2(bool& hasLine1, size_t line1Number, std::string& message) {
    if (hasLine1 && message.empty())
        message = "The element set starting on line " + std::to_string(line1Number) +
                  " was not read: its line 2 is missing.";
    hasLine1 = false;
}

}  // namespace

bool ImportTleText(std::string_view text, std::vector<NamedTle>& sets, std::string& message) {
    sets.clear();
    message.clear();
    // Editors on some systems start UTF-8 files with a byte-order mark; without skipping it the
    // first line would not begin with "1 " and the first set would be lost.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

    std::string pendingName;
    std::string pendingLine1;
    bool hasLine1 = false;
    size_t line1Number = 0;
    size_t lineNumber = 0;
    size_t start = 0;
    for (;;) {
        const size_t feed = text.find('\n', start);
        const std::string_view raw = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
        ++lineNumber;
        const std::string_view line = TrimLineEnd(raw);

        if (line.empty() || line.front() == '#') {
            // Comments and blank lines leave a pending name and line 1 in place.
        } else if (line.size() > 2 && line.substr(0, 2) == "1 ") {
            NoteSetWithoutLine2(hasLine1, line1Number, message);
            pendingLine1.assign(line);
            hasLine1 = true;
            line1Number = lineNumber;
        } else if (line.size() > 2 && line.substr(0, 2) == "2 " && hasLine1) {
            const std::string line2(line);
            char reason[256];
            NamedTle set{};
            if (ParseTle(pendingLine1.c_str(), line2.c_str(), set.tle, reason, sizeof reason)) {
                core::CopyTextField(set.name, sizeof set.name, NameFromLine(pendingName));
                sets.push_back(set);
            } else if (message.empty()) {
                message = "The element set starting on line " + std::to_string(line1Number) + " was not read: " +
                          reason + ".";
            }
            hasLine1 = false;
            pendingLine1.clear();
            pendingName.clear();
        } else {
            // Any other line names the next set and drops a line 1 that was waiting for its line 2.
            NoteSetWithoutLine2(hasLine1, line1Number, message);
            pendingName.assign(line);
            pendingLine1.clear();
        }
        if (feed == std::string_view::npos) break;
        start = feed + 1;
    }
    NoteSetWithoutLine2(hasLine1, line1Number, message);

    if (sets.empty() && message.empty())
        message = "No TLE was found. A TLE is two lines, the first starting with \"1 \" and the second with \"2 \".";
    return !sets.empty();
}

}  // namespace tavrin::engine::tle
