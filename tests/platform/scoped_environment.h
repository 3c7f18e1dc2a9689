// Test helpers: environment variables set for one test and restored after it, and a scratch folder.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavrin::platform::testing {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else ::unsetenv(it->first.c_str());
        }
    }
    void Set(const char* name, const std::string& value) {
        Save(name);
        ::setenv(name, value.c_str(), 1);
    }
    void Unset(const char* name) {
        Save(name);
        ::unsetenv(name);
    }
    // Requests to the test's own loopback servers go straight there, whatever proxy the machine has.
    void BypassProxies() {
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            Unset(name);
        Set("no_proxy", "127.0.0.1,localhost");
    }

private:
    void Save(const char* name) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A fresh folder under the temporary folder, removed with its contents at the end of the test. Its
// name is `name`, the process's id and a count of the folders the process made: copies of a test
// program run at once, two folders of one name may stand at once, and a test run again
// (--gtest_repeat) gets a place it never had, so that nothing the program remembers for a folder
// (the documents folder's name it found under a HOME) carries over into the next test.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(NextScratchNumber()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    static uint64_t NextScratchNumber() {
        static std::atomic<uint64_t> made{0};
        return ++made;
    }
    std::filesystem::path path_;
};

// A home of the test's own for its scope: HOME is a fresh scratch folder and no folder of the engineer's
// is named apart (the XDG folders are unset), so that whatever the program keeps for the engineer lands
// under it. The test keeps the engineer's own files there too (scenarios, sessions, reports): the strict
// mode judges only calls under HOME (tests/window_thread/window_thread_watch.h), so a file elsewhere is
// one the window's thread could touch unseen. Environment variables named in `alsoUnset` are unset too.
class ScratchHome {
public:
    explicit ScratchHome(const std::string& name, std::initializer_list<const char*> alsoUnset = {}) : folder_(name) {
        environment.Set("HOME", folder_.Path().string());
        for (const char* unset : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                  "XDG_DOCUMENTS_DIR"})
            environment.Unset(unset);
        for (const char* unset : alsoUnset) environment.Unset(unset);
    }
    const std::filesystem::path& Path() const { return folder_.Path(); }
    ScopedEnvironment environment;  // HOME's and the test's own changes, put back as the scope ends

private:
    ScratchFolder folder_;
};

}  // namespace tavrin::platform::testing
