// Test helper: stand-in programs on PATH that record each call's arguments.
// Each call of stub NAME writes its arguments, each followed by a zero byte, to
// "<folder>/calls/NAME.<n>" (n counting from 0), then runs the stub's own shell body.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/bounded_wait.h"
#include "tests/platform/scoped_environment.h"

namespace tavrin::platform::testing {

class ProgramStubs {
public:
    // Puts `folder`/bin first on PATH for the life of this object.
    ProgramStubs(const std::filesystem::path& folder, ScopedEnvironment& environment)
        : bin_(folder / "bin"), calls_(folder / "calls") {
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(calls_);
        const char* path = std::getenv("PATH");
        environment.Set("PATH", bin_.string() + ":" + (path ? path : "/usr/bin:/bin"));
    }

    // Writes the stub NAME; `body` runs after the arguments are recorded (it may print and exit).
    void Add(const std::string& name, const std::string& body) const {
        const std::filesystem::path file = bin_ / name;
        std::ofstream out(file);
        out << "#!/bin/sh\n"
            << "dir='" << calls_.string() << "'\n"
            << "i=0; while [ -e \"$dir/" << name << ".$i\" ]; do i=$((i+1)); done\n"
            << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/" << name << ".$i.tmp\"\n"
            << "mv \"$dir/" << name << ".$i.tmp\" \"$dir/" << name << ".$i\"\n"
            << body << "\n";
        out.close();
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }

    // Arguments of call `index` of stub NAME; empty when there was no such call.
    std::vector<std::string> Call(const std::string& name, int index) const {
        std::ifstream in(calls_ / (name + "." + std::to_string(index)), std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0')) args.push_back(arg);
        return args;
    }

    bool WasCalled(const std::string& name, int index = 0) const {
        return std::filesystem::exists(calls_ / (name + "." + std::to_string(index)));
    }

    // For programs started without waiting: waits (kHangSeconds at most) until call `index` is recorded.
    bool AwaitCall(const std::string& name, int index = 0) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangSeconds);
        while (!WasCalled(name, index)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    std::filesystem::path bin_;
    std::filesystem::path calls_;
};

// A search path with no program on it, for the life of this object: a helper the code starts (the
// desktop's opener) cannot be started at all.
class NoProgramsOnPath {
public:
    explicit NoProgramsOnPath(const std::string& name) : folder_(name) {
        std::filesystem::create_directories(folder_.Path() / "no-programs");
        environment_.Set("PATH", (folder_.Path() / "no-programs").string());
    }

private:
    ScratchFolder folder_;
    ScopedEnvironment environment_;
};

// Runs `frame` until `done` says so, as the frames run on while the engineer waits for a program that
// was started without waiting (a frame never waits for it); false when it was not done in kHangSeconds.
inline bool FramesUntil(const std::function<bool()>& done, const std::function<void()>& frame) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kHangSeconds);
    while (std::chrono::steady_clock::now() < until) {
        frame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace tavrin::platform::testing
