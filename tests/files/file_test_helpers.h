// Shared by the file tests: a private temporary folder and reading a file back whole.
#pragma once
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "files/whole_file.h"

namespace tavrin::files::testing {

// A fresh folder under the temporary folder, removed with everything in it at the end of the test.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const char* name) {
        path = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::string bytes;
    ReadWholeFile(path.c_str(), bytes);
    return bytes;
}

}  // namespace tavrin::files::testing
