// Edits of a session file's text, as a hand or another program makes them, for the session tests.
#pragma once
#include <string>

namespace tavrin::files::testing {

// Replaces the value of one member line in a session text.
inline std::string WithMember(const std::string& text, const std::string& key, const std::string& value) {
    const size_t at = text.find("  \"" + key + "\": ");
    if (at == std::string::npos) return text;
    const size_t start = at + key.size() + 6;
    size_t end = text.find('\n', start);
    if (text[end - 1] == ',') --end;
    return text.substr(0, start) + value + text.substr(end);
}

// The "bodies" member is last and spans several lines.
inline std::string WithBodies(const std::string& text, const std::string& value) {
    const std::string key = "  \"bodies\": ";
    return text.substr(0, text.find(key) + key.size()) + value + "\n}\n";
}

inline std::string WithoutBodies(const std::string& text) {
    return text.substr(0, text.find(",\n  \"bodies\": ")) + "\n}\n";
}

inline std::string WithoutMember(const std::string& text, const std::string& key) {
    const size_t at = text.find("  \"" + key + "\": ");
    return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

}  // namespace tavrin::files::testing
