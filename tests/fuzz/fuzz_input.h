// Helpers the libFuzzer entry points share: handing the input to readers that take a path, and
// making TLE check digits right so mutations reach the element values rather than the checksum.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/tle/tle.h"

namespace tavrin::fuzz {

// Writes the bytes to a file of this process's own under $TMPDIR (named after `name`, which keeps the
// file's ending for readers that look at it) and returns its path; empty when it cannot be written.
inline std::string WriteFuzzInput(const uint8_t* data, size_t size, const char* name) {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        const std::string made = std::string(base && base[0] ? base : "/tmp") + "/tavrin_fuzz_" + std::to_string(getpid());
        std::error_code ignored;
        std::filesystem::create_directories(made, ignored);
        return made;
    }();
    const std::string path = folder + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return {};
    const bool written = std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) return {};
    return path;
}

// Calls `line` with every line of a settings-file section as the interface library's reader hands
// them to a handler: split at CR and LF, empty lines, ";" comments and "[..]" headers left out; a line
// is a C string, so it ends at a zero byte.
template <typename LineFn>
void ForEachSettingsLine(const std::string& text, LineFn line) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string one = text.substr(start, end - start);
        const bool header = !one.empty() && one[0] == '[' && one.back() == ']';
        if (!one.empty() && one[0] != ';' && !header) line(one.c_str());
        start = end + 1;
    }
}

// Sets the check digit (column 69) of every line that starts "1 " or "2 " and is long enough.
inline void FixTleChecksums(std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end - start >= 69 && (text[start] == '1' || text[start] == '2') && text[start + 1] == ' ') {
            const std::string line = text.substr(start, 68);
            if (line.find('\0') == std::string::npos)
                text[start + 68] = static_cast<char>('0' + engine::tle::TleLineChecksum(line.c_str()));
        }
        start = end + 1;
    }
}

}  // namespace tavrin::fuzz
