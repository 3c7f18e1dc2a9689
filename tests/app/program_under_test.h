// The real program as the tests start it: the executable this build made, and a folder of the running
// test's own for its files (ctest runs the tests in parallel).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tavrin::testing {

inline const std::string kTavrinBinary = std::string(TAVRIN_BINARY_DIR) + "/bin/tavrin";

// `<build>/<group>/<test name>`, made if missing.
inline std::string RunningTestFolder(const char* group) {
    const std::string folder = std::string(TAVRIN_BINARY_DIR) + "/" + group + "/" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace tavrin::testing
