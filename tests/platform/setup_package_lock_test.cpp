// The set-up's Debian package step (tools/setup.sh) as an engineer runs it, with stand-ins on PATH for
// the package manager: dpkg-query finds every package missing, apt-get says what each row's tries say
// and exits as they do, and sleep returns at once (the set-up waits a few seconds between tries). It
// waits and tries again only when what a failing try said was the lock another package manager holds;
// any other failure, a lock met on the way or not, stops it with apt-get's own sentence. Nothing is
// installed: every row ends with a failure of apt-get, which ends the set-up before its next step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/child_process.h"
#include "tests/platform/program_stubs.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin::platform;
using tavrin::platform::testing::ProgramStubs;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;

namespace {

// What apt-get says when another package manager holds a lock, as apt 2.6 words it.
constexpr const char* kDpkgLockWaited =
    "Waiting for cache lock: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)...";
constexpr const char* kDpkgLock = "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)";
constexpr const char* kDpkgFrontend =
    "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?";
constexpr const char* kListsLock = "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)";
constexpr const char* kListsDirectory = "E: Unable to lock directory /var/lib/apt/lists/";
// And when it fails otherwise.
constexpr const char* kFetch404 =
    "E: Failed to fetch http://deb.debian.org/debian/pool/main/g/glfw/libglfw3_3.3.8-1_amd64.deb  404  Not Found "
    "[IP: 151.101.2.132 80]";
constexpr const char* kNoSuchPackage = "E: Unable to locate package tavrin-no-such-package";
constexpr const char* kNotRoot = "E: Could not open lock file /var/lib/dpkg/lock-frontend - open (13: Permission denied)";
constexpr const char* kNotRootFrontend =
    "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), are you root?";

constexpr const char* kLockSaid = "[setup] the package manager's lock ";
constexpr const char* kLockNotFree = "the package manager's lock was not free within";

// One call of apt-get: the lines it prints and its exit status.
struct Try {
    std::vector<const char*> lines;
    int32_t status;
};

// The stand-in apt-get's body: call n (from 0, the stub's $i) does tries[n]; a call past them fails
// as a package that is not there fails.
std::string AptGetBody(const std::vector<Try>& tries) {
    std::string body = "case $i in\n";
    for (size_t n = 0; n < tries.size(); ++n) {
        body += std::to_string(n) + ")";
        for (const char* line : tries[n].lines) body += " printf '%s\\n' '" + std::string(line) + "';";
        body += " exit " + std::to_string(tries[n].status) + ";;\n";
    }
    return body + "*) printf '%s\\n' '" + kNoSuchPackage + "'; exit 100;;\nesac";
}

int32_t Count(const std::string& text, const std::string& part) {
    int32_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count += 1;
    return count;
}

struct Case {
    const char* name;
    const char* lockWaitSeconds;        // TAVRIN_APT_LOCK_WAIT
    std::vector<Try> tries;
    int32_t calls;                      // calls of apt-get the set-up made
    int32_t sleeps;                     // waits between them
    std::vector<const char*> shown;     // lines the set-up shows, each once
    std::vector<const char*> notShown;
    bool lockSaid;                      // the set-up said in its own words which lock is held, once
    bool lockNotFree;                   // and that it was not free within the wait
};

}  // namespace

TEST(SetupPackages, OnlyALockIsWaitedForAndAnyOtherFailureStopsWithItsOwnSentence) {
    const Case kCases[] = {
        {"the dpkg lock waited for inside apt-get, then a fetch finds nothing",
         "300",
         {{{kDpkgLockWaited, kDpkgLockWaited, "Err:1 http://deb.debian.org/debian bookworm/main amd64 libglfw3 amd64 3.3.8-1",
            "  404  Not Found [IP: 151.101.2.132 80]", kFetch404},
           100}},
         1, 0, {kFetch404}, {}, true, false},
        {"the lists' lock said, then a fetch finds nothing in the same try, no time left",
         "0",
         {{{kListsLock, kFetch404}, 100}},
         1, 0, {kFetch404}, {}, true, false},
        {"the lists' lock, free on the next try",
         "300",
         {{{kListsLock, kListsDirectory}, 100}, {{"Reading package lists..."}, 0}},
         3, 1, {kNoSuchPackage}, {kListsDirectory}, true, false},
        {"the dpkg lock kept past apt-get's own wait, free on the next try",
         "300",
         {{{kDpkgLockWaited, kDpkgLock, kDpkgFrontend}, 100}},
         2, 1, {kNoSuchPackage}, {kDpkgFrontend}, true, false},
        {"the dpkg lock kept for the whole wait",
         "0",
         {{{kDpkgLock, kDpkgFrontend}, 100}},
         1, 0, {}, {kDpkgFrontend, kNoSuchPackage}, true, true},
        {"not root: the lock file may not be opened",
         "300",
         {{{kNotRoot, kNotRootFrontend}, 100}},
         1, 0, {kNotRoot, kNotRootFrontend}, {}, false, false},
        {"apt-get ends without an error line after waiting for the lock",
         "300",
         {{{kDpkgLockWaited}, 1}},
         1, 0, {}, {kNoSuchPackage}, true, false},
    };
    for (const Case& c : kCases) {
        const ScratchFolder folder("tavrin_setup_packages");
        ScopedEnvironment environment;
        ProgramStubs stubs(folder.Path(), environment);
        stubs.Add("dpkg-query", "exit 1");
        stubs.Add("apt-get", AptGetBody(c.tries));
        stubs.Add("sleep", "exit 0");
        stubs.Add("sudo", "exec \"$@\"");  // run as another user than root, the set-up asks sudo
        environment.Set("TAVRIN_APT_LOCK_WAIT", c.lockWaitSeconds);
        environment.Set("TAVRIN_DEPS_DIR", (folder.Path() / "deps").string());

        const std::string script = std::string(TAVRIN_SOURCE_DIR) + "/tools/setup.sh";
        const std::string build = (folder.Path() / "build").string();
        const char* args[] = {"bash", script.c_str(), build.c_str(), nullptr};
        ChildProcessOptions options{};
        options.timeoutSeconds = 600;  // only a set-up that keeps trying for ever meets it
        options.captureOutput = true;
        options.captureErrors = true;
        ChildProcessResult result;
        char message[256];
        EXPECT_FALSE(RunChildProcess(args, options, result, message, sizeof message)) << c.name;
        const std::string& said = result.errorOutput;
        EXPECT_FALSE(result.timedOut) << c.name << "\n" << said;
        EXPECT_EQ(result.exitCode, c.tries.size() >= static_cast<size_t>(c.calls) ? c.tries[c.calls - 1].status : 100)
            << c.name << ": the set-up ends with apt-get's status\n" << said;
        EXPECT_TRUE(stubs.WasCalled("apt-get", c.calls - 1) && !stubs.WasCalled("apt-get", c.calls))
            << c.name << ": apt-get was not called " << c.calls << " times\n" << said;
        EXPECT_TRUE(c.sleeps == 0 ? !stubs.WasCalled("sleep") : stubs.WasCalled("sleep", c.sleeps - 1) &&
                                                                    !stubs.WasCalled("sleep", c.sleeps))
            << c.name << ": the set-up did not wait " << c.sleeps << " times\n" << said;
        for (const char* line : c.shown)
            EXPECT_EQ(Count(said, std::string(line) + "\n"), 1) << c.name << ": \"" << line << "\" shown once\n" << said;
        for (const char* line : c.notShown)
            EXPECT_EQ(said.find(line), std::string::npos) << c.name << ": \"" << line << "\" shown\n" << said;
        EXPECT_EQ(Count(said, kLockSaid + std::string("/var/lib/")), c.lockSaid ? 1 : 0) << c.name << "\n" << said;
        if (c.lockSaid) {
            EXPECT_NE(said.find(" is held by process 4242 (apt-get) (another install, or the system's own updates)"),
                      std::string::npos) << c.name << "\n" << said;
        }
        EXPECT_EQ(said.find(kLockNotFree) != std::string::npos, c.lockNotFree) << c.name << "\n" << said;
        if (c.lockNotFree) {
            EXPECT_NE(said.find(std::string("[setup] ") + kLockNotFree + " " + c.lockWaitSeconds + " s\n"),
                      std::string::npos) << c.name << "\n" << said;
        }
    }
}
