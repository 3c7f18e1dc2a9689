// Test helper: where a test keeps what a person looks at after the run (a picture, a chart, a report).
// It stays under the build folder at a fixed name, `<build>/<group>/<name>`, while copies of a test
// program run at once: each copy writes it through a temporary file and a rename (platform::WritePng
// and ui::SaveWindowPicture write so, and KeepForALook below), so what stands there is always one
// copy's whole file, and no test empties the folder. What a test reads back, and every other file of
// its own, lives in a folder of its process's own (ScratchFolder, tests/platform/scoped_environment.h).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/atomic_file.h"
#include "tests/platform/file_bytes.h"

namespace tavrin::platform::testing {

// `<build>/<group>/<name>` (`<build>/<name>` for an empty group), its folder made.
inline std::filesystem::path ForALook(const std::string& group, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(TAVRIN_BINARY_DIR) / group;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder / name;
}

// `bytes` kept for a look at ForALook(group, name); a write that fails fails the test.
inline void KeepForALook(const std::string& group, const std::string& name, std::string_view bytes) {
    std::string reason;
    EXPECT_TRUE(TryWriteFileAtomically(ForALook(group, name).string(), bytes, reason)) << name << ": " << reason;
}

// A file the test made in a folder of its own (a capture the program wrote, which the test reads
// there), kept for a look at ForALook(group, name).
inline void KeepCopyForALook(const std::filesystem::path& made, const std::string& group, const std::string& name) {
    KeepForALook(group, name, ReadAll(made));
}

}  // namespace tavrin::platform::testing
