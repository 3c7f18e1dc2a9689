// The strict mode's judgement: which paths are the engineer's, which fds lead there, and the report
// of a call the window's thread must not make. See window_thread_watch.h.
#include "tests/window_thread/window_thread_watch.h"

#include <gtest/gtest.h>

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/window_thread_mark.h"
#include "tests/platform/bounded_wait.h"

namespace tavrin::testing {

namespace {

constexpr int kMaxWatchedFd = 1 << 16;
constexpr int kMaxRoots = 6;
constexpr size_t kPathBytes = 4096;

// The engineer's folders as the environment names them. Read from the environment only on a marked
// thread (the tests change it on that thread, between frames); other threads see the copy the last
// check left, under the lock, to know whether an fd they open leads there.
struct Roots {
    char paths[kMaxRoots][kPathBytes];
    int count;
};
std::mutex g_rootsLock;
Roots g_roots{};

std::atomic<unsigned char> g_watchedFds[kMaxWatchedFd];

// Set while the strict mode itself works (finding where a call came from opens the executable):
// its own calls are not judged.
thread_local bool g_insideWatch = false;

// An absolute path with its "." and ".." parts and doubled slashes resolved by name, in place: a path
// is judged by where it leads ("/home/e/build/bin/../assets" is "/home/e/build/assets", and
// "<assets>/../../Documents" is no asset). A link is not followed: the path names what it names.
void ResolveDots(char* path) {
    char* out = path;  // the resolved path written so far, always from its leading slash
    const char* in = path;
    while (*in != '\0') {
        while (*in == '/') ++in;
        const char* end = in;
        while (*end != '\0' && *end != '/') ++end;
        const size_t length = static_cast<size_t>(end - in);
        const bool here = length == 1 && in[0] == '.';
        const bool up = length == 2 && in[0] == '.' && in[1] == '.';
        if (up) {
            while (out > path && *(out - 1) != '/') --out;  // back over the last part and its slash
            if (out > path) --out;
        } else if (length > 0 && !here) {
            *out++ = '/';
            std::memmove(out, in, length);
            out += length;
        }
        in = end;
    }
    if (out == path) *out++ = '/';
    *out = '\0';
}

void ReadRootsFromEnvironment(Roots& roots) {
    roots.count = 0;
    const char* home = std::getenv("HOME");
    const auto add = [&roots](const char* path) {
        if (path == nullptr || path[0] != '/' || std::strlen(path) >= kPathBytes) return;
        std::snprintf(roots.paths[roots.count], kPathBytes, "%s", path);
        ResolveDots(roots.paths[roots.count++]);
    };
    add(home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_DOCUMENTS_DIR"})
        add(std::getenv(name));
}

bool IsUnder(const char* path, const char* root) {
    size_t length = std::strlen(root);
    while (length > 1 && root[length - 1] == '/') --length;
    return std::strncmp(path, root, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

bool IsUnderAnyRoot(const char* path, const Roots& roots) {
    for (int i = 0; i < roots.count; ++i)
        if (IsUnder(path, roots.paths[i])) return true;
    return false;
}

// The program's own assets and reference data, read beside the executable or one folder up (where it
// looks for its fonts next), and from the source tree where the tests run: they belong to the program,
// not to the engineer, even in a build under HOME.
bool IsProgramsOwnFile(const char* path) {
    static char executableFolder[kPathBytes] = {};
    static char executableParent[kPathBytes] = {};
    static std::once_flag found;
    std::call_once(found, [] {
        const ssize_t length = ::readlink("/proc/self/exe", executableFolder, sizeof executableFolder - 1);
        if (length <= 0) return;
        executableFolder[length] = '\0';
        if (char* slash = std::strrchr(executableFolder, '/')) *slash = '\0';
        std::snprintf(executableParent, sizeof executableParent, "%s", executableFolder);
        if (char* slash = std::strrchr(executableParent, '/')) *slash = '\0';
    });
    char place[kPathBytes];
    for (const char* base : {static_cast<const char*>(executableFolder), static_cast<const char*>(executableParent),
                             TAVRIN_SOURCE_DIR}) {
        for (const char* own : {"assets", "data"}) {
            std::snprintf(place, sizeof place, "%s/%s", base, own);
            if (base[0] != '\0' && IsUnder(path, place)) return true;
        }
    }
    return false;
}

// The absolute path a call names, its dots resolved (a link is not followed). False when it cannot be told.
bool AbsolutePath(int dirFd, const char* path, char* out, size_t outBytes) {
    if (path == nullptr) return false;
    int written = 0;
    if (path[0] == '/') {
        written = std::snprintf(out, outBytes, "%s", path);
    } else {
        char base[kPathBytes];
        if (dirFd == AT_FDCWD) {
            if (::getcwd(base, sizeof base) == nullptr) return false;
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
            const ssize_t length = ::readlink(link, base, sizeof base - 1);
            if (length <= 0) return false;
            base[length] = '\0';
        }
        written = std::snprintf(out, outBytes, "%s/%s", base, path);
    }
    if (written < 0 || written >= static_cast<int>(outBytes)) return false;
    ResolveDots(out);
    return true;
}

// [SECTION] Where a call came from

struct Frame {
    uintptr_t pc;
    char place[160];  // "platform/folders.cpp:42 DocumentsRoot", or "[libX11.so.6]"
    bool program;     // the frame is the program's own source (or the tests')
};
struct Frames {
    Frame items[48];
    int count;
};

// The program's own source file as the report names it ("platform/folders.cpp"); null for any other.
// The build names its files from the build folder ("../platform/folders.cpp") or whole.
const char* ShortSourcePath(const char* file) {
    const size_t length = std::strlen(TAVRIN_SOURCE_DIR);
    if (std::strncmp(file, TAVRIN_SOURCE_DIR, length) == 0 && file[length] == '/') return file + length + 1;
    if (file[0] == '/') return nullptr;
    while (std::strncmp(file, "../", 3) == 0) file += 3;
    for (const char* folder : {"app/", "assist/", "engine/", "files/", "mission/", "platform/", "render/", "screens/",
                               "tests/", "ui/", "validation/", "workspace/"})
        if (std::strncmp(file, folder, std::strlen(folder)) == 0) return file;
    return nullptr;
}

int OnFrame(void* data, uintptr_t pc, const char* file, int line, const char* function) {
    Frames& frames = *static_cast<Frames*>(data);
    // The strict mode's own frames come first: the call is theirs to report, not to name.
    if (file != nullptr && std::strstr(file, "tests/window_thread/") != nullptr) return 0;
    if (frames.count == static_cast<int>(std::size(frames.items))) return 1;
    Frame& frame = frames.items[frames.count++];
    frame.pc = pc;
    const char* own = file != nullptr ? ShortSourcePath(file) : nullptr;
    frame.program = own != nullptr;
    if (own != nullptr) {
        // The debug information names some functions by their linkage name: shown as written, without
        // the parameters.
        int status = -1;
        char* plain = function != nullptr ? abi::__cxa_demangle(function, nullptr, nullptr, &status) : nullptr;
        const char* name = status == 0 && plain != nullptr ? plain : (function ? function : "?");
        const char* open = std::strchr(name, '(');
        std::snprintf(frame.place, sizeof frame.place, "%s:%d %.*s", own, line,
                      open ? static_cast<int>(open - name) : static_cast<int>(std::strlen(name)), name);
        std::free(plain);
        return 0;
    }
    Dl_info info{};
    const char* library = ::dladdr(reinterpret_cast<void*>(pc), &info) != 0 && info.dli_fname ? info.dli_fname : "?";
    const char* slash = std::strrchr(library, '/');
    std::snprintf(frame.place, sizeof frame.place, "[%s%s%s]", slash ? slash + 1 : library, function ? " " : "",
                  function ? function : "");
    return 0;
}

void OnBacktraceError(void*, const char*, int) {}

void FindOrigin(CallOrigin& origin) {
    static backtrace_state* state = backtrace_create_state(nullptr, 1, OnBacktraceError, nullptr);
    Frames frames{};
    backtrace_full(state, 0, OnFrame, OnBacktraceError, &frames);
    origin.text[0] = origin.library[0] = origin.place[0] = '\0';
    size_t used = 0;
    int program = 0;
    for (int i = 0; i < frames.count && program < 16; ++i) {
        const Frame& frame = frames.items[i];
        // Of the libraries' frames, the one that made the call says enough.
        if (!frame.program && (program > 0 || origin.library[0] != '\0')) continue;
        if (!frame.program) std::snprintf(origin.library, sizeof origin.library, "%s", frame.place);
        if (frame.program && program++ == 0) std::snprintf(origin.place, sizeof origin.place, "%s", frame.place);
        const int wrote = std::snprintf(origin.text + used, sizeof origin.text - used, "%s%s", used ? " <- " : "",
                                        frame.place);
        if (wrote < 0 || static_cast<size_t>(wrote) >= sizeof origin.text - used) break;
        used += static_cast<size_t>(wrote);
    }
}

// [SECTION] The report

// Each place is reported once per test (its first call): a call made every frame is one fault, not
// thousands, and so is an open, its reads and its close. A test is told by the count of tests begun
// in the process, so that a test run again (--gtest_repeat) is reported again.
struct Reported {
    uint64_t test = 0;
    uint64_t keys[64] = {};
    int count = 0;
};
std::atomic<uint64_t> g_testsBegun{0};
struct CountTestsBegun : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { g_testsBegun += 1; }
};
const bool g_countingTests = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CountTestsBegun);
    return true;
}();

uint64_t KeyOf(const char* text) {
    uint64_t hash = 1469598103934665603ull;
    for (const char* c = text; *c != '\0'; ++c) hash = (hash ^ static_cast<unsigned char>(*c)) * 1099511628211ull;
    return hash;
}

bool FirstTimeInThisTest(uint64_t key) {
    static std::mutex lock;
    static Reported reported;
    std::lock_guard<std::mutex> hold(lock);
    const uint64_t test = g_testsBegun.load();
    if (test != reported.test) reported = Reported{test};
    for (int i = 0; i < reported.count; ++i)
        if (reported.keys[i] == key) return false;
    if (reported.count < static_cast<int>(std::size(reported.keys))) reported.keys[reported.count++] = key;
    return true;
}

void Judge(const char* call, const char* path) {
    CallOrigin origin{};
    FindOrigin(origin);
    if (AllowedLibraryCall(origin, path) != nullptr) return;
    if (const char* entry = NotYetMovedCall(origin)) {
        // Said once a process, so that the list can be kept honest from any run's log.
        static std::mutex lock;
        static const char* said[64] = {};
        std::lock_guard<std::mutex> hold(lock);
        for (const char*& slot : said) {
            if (slot == entry) return;
            if (slot == nullptr) {
                slot = entry;
                std::fprintf(stderr, "[WindowThread] Not yet moved (%s): %s on %s from %s\n", entry, call, path,
                             origin.text);
                return;
            }
        }
        return;
    }
    // The program started by a test in a process of its own has no test to fail: it ends, and the test
    // that started it sees the report and the status.
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
        std::fprintf(stderr, "[WindowThread] The window's thread called %s on \"%s\" in the engineer's folders, "
                             "from %s. The strict mode ends the program.\n", call, path, origin.text);
        std::fflush(nullptr);
        std::_Exit(kStrictModeExitCode);
    }
    if (!FirstTimeInThisTest(KeyOf(origin.place[0] != '\0' ? origin.place : origin.text))) return;
    ADD_FAILURE() << "[WindowThread] The window's thread called " << call << " on \"" << path << "\" in the "
                  << "engineer's folders, from " << origin.text;
}

// A process start on the window's thread: always a fault, whatever the program (no library's start is
// allowed there).
void JudgeStart(const char* call, const char* program) {
    CallOrigin origin{};
    FindOrigin(origin);
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
        std::fprintf(stderr, "[WindowThread] The window's thread started \"%s\" (%s), from %s. The strict mode ends "
                             "the program.\n", program, call, origin.text);
        std::fflush(nullptr);
        std::_Exit(kStrictModeExitCode);
    }
    // Told apart from a file call made at the same place.
    if (!FirstTimeInThisTest(KeyOf(origin.place[0] != '\0' ? origin.place : origin.text) ^ KeyOf(call))) return;
    ADD_FAILURE() << "[WindowThread] The window's thread started \"" << program << "\" (" << call << "), from "
                  << origin.text;
}

}  // namespace

void CheckProcessStart(const char* call, const char* program) {
    if (g_insideWatch || !platform::IsOwnCodeOnWindowThread()) return;
    g_insideWatch = true;
    JudgeStart(call, program != nullptr ? program : "?");
    g_insideWatch = false;
}

bool CheckPathCall(const char* call, int dirFd, const char* path) {
    if (g_insideWatch) return false;
    g_insideWatch = true;
    char absolute[kPathBytes];
    bool engineers = false;
    if (platform::IsOwnCodeOnWindowThread()) {
        Roots roots{};
        ReadRootsFromEnvironment(roots);
        {
            std::lock_guard<std::mutex> hold(g_rootsLock);
            g_roots = roots;
        }
        const bool watchedDir = dirFd >= 0 && dirFd < kMaxWatchedFd && path != nullptr && path[0] != '/' &&
                                g_watchedFds[dirFd].load(std::memory_order_relaxed) != 0;
        if (AbsolutePath(dirFd, path, absolute, sizeof absolute)) {
            engineers = (watchedDir || IsUnderAnyRoot(absolute, roots)) && !IsProgramsOwnFile(absolute);
            if (engineers) Judge(call, absolute);
        }
    } else if (AbsolutePath(dirFd, path, absolute, sizeof absolute)) {
        std::lock_guard<std::mutex> hold(g_rootsLock);
        engineers = IsUnderAnyRoot(absolute, g_roots) && !IsProgramsOwnFile(absolute);
    }
    g_insideWatch = false;
    return engineers;
}

void CheckFdCall(const char* call, int fd) {
    if (g_insideWatch || !platform::IsOwnCodeOnWindowThread()) return;
    if (fd < 0 || fd >= kMaxWatchedFd || g_watchedFds[fd].load(std::memory_order_relaxed) == 0) return;
    g_insideWatch = true;
    char link[64], path[kPathBytes];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    path[length > 0 ? length : 0] = '\0';
    Judge(call, path);
    g_insideWatch = false;
}

namespace {

struct OpeningHold {
    std::mutex lock;
    std::condition_variable changed;
    char folder[kPathBytes] = {};  // empty: nothing held
    std::atomic<int> heldNow{0};
    std::atomic<bool> metOnWindowThread{false};
};
OpeningHold g_openingHold;
std::atomic<bool> g_anyOpeningHeld{false};  // read first, so that an unheld disk costs one load

}  // namespace

void HoldOpeningsUnder(const char* folder) {
    {
        std::lock_guard<std::mutex> hold(g_openingHold.lock);
        std::snprintf(g_openingHold.folder, sizeof g_openingHold.folder, "%s", folder ? folder : "");
        if (folder != nullptr && folder[0] == '/') ResolveDots(g_openingHold.folder);
        if (folder != nullptr) g_openingHold.metOnWindowThread = false;
        g_anyOpeningHeld = folder != nullptr;
    }
    g_openingHold.changed.notify_all();
}

int OpeningsHeldNow() { return g_openingHold.heldNow.load(); }
bool WaitForAHeldOpening() {
    return platform::testing::WaitUntil([] { return OpeningsHeldNow() >= 1; }, platform::testing::kHangSeconds);
}
bool WindowThreadMetHeldOpening() { return g_openingHold.metOnWindowThread.load(); }

void WaitWhileOpeningHeld(int dirFd, const char* path) {
    if (!g_anyOpeningHeld.load() || g_insideWatch) return;
    g_insideWatch = true;
    char absolute[kPathBytes];
    if (AbsolutePath(dirFd, path, absolute, sizeof absolute)) {
        std::unique_lock<std::mutex> hold(g_openingHold.lock);
        const auto held = [&absolute] { return g_openingHold.folder[0] != '\0' && IsUnder(absolute, g_openingHold.folder); };
        if (held() && platform::IsOwnCodeOnWindowThread()) {
            g_openingHold.metOnWindowThread = true;
        } else if (held()) {
            g_openingHold.heldNow += 1;
            g_openingHold.changed.wait_for(hold, std::chrono::duration<double>(platform::testing::kHangSeconds),
                                           [&held] { return !held(); });
            g_openingHold.heldNow -= 1;
        }
    }
    g_insideWatch = false;
}

namespace {

struct OpeningFailing {
    std::mutex lock;
    char folder[kPathBytes] = {};  // empty: nothing fails
    int error = 0;
    std::atomic<int> failed{0};
};
OpeningFailing g_openingFailing;
std::atomic<bool> g_anyOpeningFailing{false};  // read first, so that a sound disk costs one load

}  // namespace

void FailOpeningsUnder(const char* folder, int error) {
    std::lock_guard<std::mutex> hold(g_openingFailing.lock);
    std::snprintf(g_openingFailing.folder, sizeof g_openingFailing.folder, "%s", folder ? folder : "");
    if (folder != nullptr && folder[0] == '/') ResolveDots(g_openingFailing.folder);
    g_openingFailing.error = folder != nullptr ? error : 0;
    if (folder != nullptr) g_openingFailing.failed = 0;
    g_anyOpeningFailing = folder != nullptr && error != 0;
}

int OpeningsFailedSoFar() { return g_openingFailing.failed.load(); }

int OpeningFailure(int dirFd, const char* path) {
    if (!g_anyOpeningFailing.load() || g_insideWatch || path == nullptr) return 0;
    g_insideWatch = true;
    int error = 0;
    char absolute[kPathBytes];
    if (AbsolutePath(dirFd, path, absolute, sizeof absolute)) {
        std::lock_guard<std::mutex> hold(g_openingFailing.lock);
        if (g_openingFailing.folder[0] != '\0' && IsUnder(absolute, g_openingFailing.folder)) {
            error = g_openingFailing.error;
            g_openingFailing.failed += 1;
        }
    }
    g_insideWatch = false;
    return error;
}

void WaitWhileSearchPathHeld(const char* program) {
    if (!g_anyOpeningHeld.load() || g_insideWatch || program == nullptr || program[0] == '\0' ||
        std::strchr(program, '/') != nullptr)
        return;
    const char* path = std::getenv("PATH");
    for (const char* folder = path; folder != nullptr && *folder != '\0';) {
        const char* end = std::strchr(folder, ':');
        const size_t length = end != nullptr ? static_cast<size_t>(end - folder) : std::strlen(folder);
        char candidate[kPathBytes];
        std::snprintf(candidate, sizeof candidate, "%.*s/%s", static_cast<int>(length), folder, program);
        WaitWhileOpeningHeld(AT_FDCWD, candidate);
        g_insideWatch = true;  // the look itself is the start's, not the program's
        const bool found = ::access(candidate, X_OK) == 0;
        g_insideWatch = false;
        if (found) return;
        folder = end != nullptr ? end + 1 : nullptr;
    }
}

void NoteFdOpened(int fd, bool inEngineerFolders) {
    if (fd >= 0 && fd < kMaxWatchedFd) g_watchedFds[fd].store(inEngineerFolders ? 1 : 0, std::memory_order_relaxed);
}

void NoteFdClosed(int fd) {
    if (fd >= 0 && fd < kMaxWatchedFd) g_watchedFds[fd].store(0, std::memory_order_relaxed);
}

}  // namespace tavrin::testing
