#include "platform/shell.h"

#include <atomic>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/child_process.h"
#include "platform/message.h"
#include "platform/percent_encode.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

// The D-Bus reply is awaited this long; the helper program is ended a little later if it hangs.
constexpr int kDbusReplyTimeoutMs = 3000;
constexpr int kDbusProgramTimeoutSeconds = 5;
std::atomic<int32_t> g_dbusProgramTimeoutSeconds{0};  // tests only (SetRevealHelperTimeoutSeconds); 0: the above

bool IsOpenableFile(const fs::path& path) {
    if (!path.is_absolute()) return false;
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A session bus is there when its address is known or its usual socket exists; without one,
// dbus-send would try to autolaunch a bus of its own.
bool HasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && address[0]) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return false;
    struct stat info {};
    return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool ShowItemsOverDbus(const fs::path& path) {
    const std::string item = "array:string:" + FileUriFromPath(path);
    const std::string replyTimeout = "--reply-timeout=" + std::to_string(kDbusReplyTimeoutMs);
    const char* args[] = {"dbus-send", "--session", "--print-reply", replyTimeout.c_str(),
                          "--dest=org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                          "org.freedesktop.FileManager1.ShowItems", item.c_str(), "string:", nullptr};
    ChildProcessOptions options{};
    const int32_t given = g_dbusProgramTimeoutSeconds.load();
    options.timeoutSeconds = given > 0 ? given : kDbusProgramTimeoutSeconds;
    options.discardOutput = true;
    options.discardErrors = true;
    ChildProcessResult result;
    char message[256];
    return RunChildProcess(args, options, result, message, sizeof message);
}

bool OpenWithXdgOpen(const fs::path& target, char* message, size_t messageSize, DetachedChildWatchPtr& opener) {
    const std::string text = target.string();
    const char* args[] = {"xdg-open", text.c_str(), nullptr};
    char started[256];
    const bool ok = StartDetachedChildProcess(args, started, sizeof started, opener);
    SetMessage(message, messageSize, started);
    return ok;
}

bool IsWrittenKind(const fs::path& path) {
    static const char* const kKinds[] = {".html", ".htm", ".pdf", ".csv", ".oem", ".txt", ".png", ".json"};
    std::string extension = path.extension().string();
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* kind : kKinds)
        if (extension == kind) return true;
    return false;
}

bool IsOpenableFolder(const fs::path& path) {
    if (!path.is_absolute()) return false;
    std::error_code error;
    return fs::is_directory(path, error);
}

}  // namespace

std::string FileUriFromPath(const fs::path& path) { return "file://" + PercentEncode(path.string(), "-._~/"); }

std::string DesktopOpenerEndSentence(const ChildProcessResult& ending, int32_t opened) {
    const bool webPage = opened == DesktopOpened_WebPage;
    if (ending.exited) {
        // xdg-open's own statuses: 2 a file that is not there, 3 a tool it needs not found, 4 the
        // opening failed (no program is set up for it, or the one set up did not start).
        switch (ending.exitCode) {
        case 0: return std::string();
        case 2:
            if (!webPage) return "The file is not there any more.";
            break;
        case 3:
            return webPage ? "A program the desktop needs to open web pages is not installed."
                           : "A program the desktop needs to open files is not installed.";
        case 4:
            return webPage ? "No web browser is set up to open it, or the browser could not start."
                           : "No program is set up to open this kind of file, or the program could not start.";
        default: break;
        }
    }
    return ChildEndSentence("xdg-open", ending);
}

const char* WebOpenerMissingSentence() {
    return "No web browser is set up to open it: xdg-open is not installed.";
}

bool OpenWithShell(const fs::path& path) { return OpenWithShell(path, nullptr, 0); }

bool OpenWithShell(const fs::path& path, char* message, size_t messageSize) {
    DetachedChildWatchPtr unwatched;
    return OpenWithShell(path, message, messageSize, unwatched);
}

bool OpenWithShell(const fs::path& path, char* message, size_t messageSize, DetachedChildWatchPtr& opener) {
    opener.reset();
    SetMessage(message, messageSize, "");
    if (IsOpenableFolder(path)) return OpenWithXdgOpen(path, message, messageSize, opener);
    if (!IsOpenableFile(path)) {
        // A look the disk failed says nothing of the file: it is not said to be gone.
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        const bool gone = !error || status.type() == fs::file_type::not_found;
        SetMessage(message, messageSize,
                   gone ? "There is no file at that path."
                        : ("The file could not be looked at: " + error.message() + ".").c_str());
        return false;
    }
    if (!IsWrittenKind(path)) {
        SetMessage(message, messageSize, "It is not a kind of file this program writes, so it is not handed on.");
        return false;
    }
    return OpenWithXdgOpen(path, message, messageSize, opener);
}

bool RevealInExplorer(const fs::path& path) {
    if (!IsOpenableFile(path)) return false;
    if (HasSessionBus() && ShowItemsOverDbus(path)) return true;
    DetachedChildWatchPtr unwatched;
    return OpenWithXdgOpen(path.parent_path(), nullptr, 0, unwatched);
}

void SetRevealHelperTimeoutSeconds(int32_t seconds) { g_dbusProgramTimeoutSeconds.store(seconds); }

}  // namespace tavrin::platform
