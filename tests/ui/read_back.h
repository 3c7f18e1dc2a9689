// Shared by the settings tests: a file read back whole through the standard library, so the read
// passes by the observers a test sets on files::ReadWholeFile; empty when it does not open.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavrin::ui::testing {

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tavrin::ui::testing
