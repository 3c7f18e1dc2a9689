#include "platform/file_dialogs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/text_field.h"
#include "platform/child_process.h"
#include "platform/file_error_reason.h"
#include "platform/folders.h"
#include "platform/native_window.h"
#include "platform/text_convert.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

// A save dialog that keeps being answered "don't replace" is shown again at most this often.
constexpr int kMaxSaveRounds = 16;

const char* OrDefault(const char* text, const char* fallback) { return text && text[0] ? text : fallback; }

// A glob as GTK's file chooser should read it: "*.*" is every file (as on the common dialogs, not
// only names with a dot), and letters match either case, since the globs are written for a file
// system that ignores case ("*.tle" must show "ISS.TLE").
std::string ChooserGlob(const std::string& glob) {
    if (glob == "*.*") return "*";
    std::string out;
    for (const char ch : glob) {
        const bool lower = ch >= 'a' && ch <= 'z';
        const bool upper = ch >= 'A' && ch <= 'Z';
        if (!lower && !upper) {
            out += ch;
            continue;
        }
        const char other = static_cast<char>(lower ? ch - 'a' + 'A' : ch - 'A' + 'a');
        out += '[';
        out += ch;
        out += other;
        out += ']';
    }
    return out;
}

// "--file-filter=NAME | GLOB GLOB": zenity splits at the first "|" and the globs at spaces.
std::string ZenityFilterArgument(const FileFilterPair& filter) {
    std::string name = filter.name;
    for (char& ch : name) {
        if (ch == '|') ch = '/';
    }
    std::string argument = "--file-filter=" + name + " |";
    size_t start = 0;
    while (start <= filter.pattern.size()) {
        size_t end = filter.pattern.find(';', start);
        if (end == std::string::npos) end = filter.pattern.size();
        std::string glob = filter.pattern.substr(start, end - start);
        while (!glob.empty() && glob.front() == ' ') glob.erase(glob.begin());
        while (!glob.empty() && glob.back() == ' ') glob.pop_back();
        if (!glob.empty()) argument += " " + ChooserGlob(glob);
        start = end + 1;
    }
    return argument;
}

void AddOwnerArguments(const FileDialogRequest& request, std::vector<std::string>& args) {
    if (request.parentWindow == 0) return;
    args.push_back("--modal");
    args.push_back("--attach=" + std::to_string(request.parentWindow));
}

bool Ended(ChildStop* stop) { return stop != nullptr && ChildStopped(*stop); }

void Publish(std::atomic<int32_t>* stage, FileChooserStage now) {
    if (stage != nullptr) stage->store(now, std::memory_order_release);
}

// How a run of zenity ended: its answer (status 0: a file, or "yes"), the engineer's cancel (its status
// 1: the chooser closed, or "no"), ended through its stop, or failed (the sentence says how).
// Lost: it ended with its keeper, killed, without an answer.
enum ZenityEnd : int32_t {
    ZenityEnd_Answered = 0, ZenityEnd_Cancelled, ZenityEnd_Stopped, ZenityEnd_Failed, ZenityEnd_Lost
};

// True when `program` names an entry in one of the search path's folders, as the child's lookup finds it:
// the PATH of `environment`, the child's copied at the ask, where there is one (this thread never reads
// the process's environment, which the asking side may change meanwhile).
bool OnSearchPath(const char* program, const std::vector<std::string>* environment) {
    const char* path = nullptr;
    if (environment != nullptr) {
        for (const std::string& entry : *environment)
            if (entry.rfind("PATH=", 0) == 0) path = entry.c_str() + 5;
    } else {
        path = std::getenv("PATH");
    }
    const std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        if (::access((folder + "/" + program).c_str(), F_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The last line a child wrote on its standard error, as a sentence may go on with it: a GLib message's
// prefix ("(zenity:12): Gtk-WARNING **: 10:00:00.000: ") and trailing colons and blanks left out, control
// characters made blanks, cut on a whole character. Empty when it wrote none.
std::string LastErrorLine(const std::string& errorOutput) {
    size_t end = errorOutput.size();
    std::string line;
    while (end > 0 && line.empty()) {
        const size_t begin = errorOutput.rfind('\n', end - 1);
        const size_t from = begin == std::string::npos ? 0 : begin + 1;
        line = errorOutput.substr(from, end - from);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
        end = begin == std::string::npos ? 0 : begin;
    }
    const size_t tagged = line.find("**: ");
    if (!line.empty() && line[0] == '(' && tagged != std::string::npos) {
        line.erase(0, tagged + 4);
        // The message's time, "HH:MM:SS.mmm: ".
        const size_t stamp = line.find(": ");
        if (stamp != std::string::npos && stamp > 0 && line.find_first_not_of("0123456789:.") == stamp + 1)
            line.erase(0, stamp + 2);
    }
    for (size_t at = 0; at < line.size(); ++at) {
        const int control = engine::core::ControlCharacterAt(line, at);
        if (control < 0) continue;
        const size_t width = control >= 0x80 ? 2 : 1;
        line.replace(at, width, " ");
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ':')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(line.begin());
    constexpr size_t kMostBytes = 200;
    if (line.size() > kMostBytes) line = line.substr(0, engine::core::Utf8CutLength(line, kMostBytes)) + "...";
    return line;
}

// Runs zenity with `args`, its standard output then in `output`. Ending it through `stop` ends whatever it
// started too, as its process group. A failure is said in `failed`, and in the log.
ZenityEnd RunZenity(const std::vector<std::string>& args, const FileDialogRequest& request, ChildStop* stop,
                    std::string& output, std::string& failed) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    ChildProcessOptions options{};
    options.ownProcessGroup = true;
    options.captureOutput = true;
    options.captureErrors = true;  // GTK's warnings are not ours to show; the last line says a failure
    options.stop = stop;
    options.environment = request.environment.get();
    ChildProcessResult result;
    char message[256];
    const bool answered = RunChildProcess(argv.data(), options, result, message, sizeof message);
    output = result.output;
    if (answered) return ZenityEnd_Answered;
    if (result.stopped || Ended(stop)) return ZenityEnd_Stopped;
    if (result.lost && !result.timedOut) return ZenityEnd_Lost;
    failed = ChooserFailedSentence(result, result.started || OnSearchPath(argv[0], options.environment),
                                   result.errorOutput);
    if (failed.empty()) return ZenityEnd_Cancelled;
    std::fprintf(stderr, "[Files] %s\n", failed.c_str());
    return ZenityEnd_Failed;
}

// `unknown`: the disk did not answer whether the name is taken.
ZenityEnd ConfirmReplace(const FileDialogRequest& request, const std::string& path, bool unknown, ChildStop* stop,
                         std::string& failed) {
    std::vector<std::string> args = {"zenity", "--question", "--no-markup"};
    if (!request.title.empty()) args.push_back("--title=" + request.title);
    args.push_back("--text=" + fs::path(path).filename().string() +
                   (unknown ? " could not be looked at: a file of that name may be there.\nDo you want to replace it?"
                            : " already exists.\nDo you want to replace it?"));
    AddOwnerArguments(request, args);
    std::string ignored;
    return RunZenity(args, request, stop, ignored, failed);
}

// Cuts UTF-8 text to at most `units` UTF-16 units without splitting a character.
std::string CutToWideUnits(const char* text, size_t units) {
    const std::string whole = text ? text : "";
    if (whole.size() <= units) return whole;  // never more UTF-16 units than bytes
    std::u16string wide = Utf8ToWide(whole);
    if (wide.size() <= units) return whole;
    size_t cut = units;
    if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) --cut;  // keep surrogate pairs whole
    return WideToUtf8(std::u16string_view(wide).substr(0, cut));
}

// The chooser's keeper was killed, and the chooser with it: no answer came, and none was the engineer's.
FileChooserAnswer ChooserLost() {
    FileChooserAnswer answer;
    answer.dropped = "The file chooser was lost: it was ended before it answered, so no file was chosen.";
    return answer;
}

}  // namespace

std::vector<FileFilterPair> FileFilterPairs(const char* name, const char* pattern) {
    return {{OrDefault(name, "All Files"), OrDefault(pattern, "*.*")}, {"All Files (*.*)", "*.*"}};
}

std::u16string BuildFileFilter(const char* name, const char* pattern) {
    std::u16string filter;
    for (const FileFilterPair& pair : FileFilterPairs(name, pattern)) {
        filter += Utf8ToWide(pair.name);
        filter += u'\0';
        filter += Utf8ToWide(pair.pattern);
        filter += u'\0';
    }
    filter += u'\0';
    return filter;
}

std::vector<std::string> ZenityFileSelectionArguments(const FileDialogRequest& request) {
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (request.save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (!request.title.empty()) args.push_back("--title=" + request.title);
    // A trailing "/" makes zenity open the folder itself rather than select it.
    std::string start;
    if (!request.initialFolder.empty()) {
        start = request.initialFolder;
        if (start.back() != '/') start += '/';
    }
    if (request.save) start += request.defaultFileName;
    if (!start.empty()) args.push_back("--filename=" + start);
    for (const FileFilterPair& filter : request.filters) args.push_back(ZenityFilterArgument(filter));
    AddOwnerArguments(request, args);
    return args;
}

bool FileNameHasExtension(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::string ChooserFailedSentence(const ChildProcessResult& result, bool found, const std::string& errorOutput) {
    if (result.stopped) return std::string();
    if (result.started && result.exited && (result.exitCode == 0 || result.exitCode == 1)) return std::string();
    // The keeper's start of a program not on the path ends as a shell's would, with status 127.
    if (!found && (!result.started || (result.exited && result.exitCode == 127)))
        return "The file chooser could not open: the program \"zenity\" was not found.";
    if (!result.started) return "The file chooser could not open: the program \"zenity\" could not be started.";
    const std::string line = LastErrorLine(errorOutput);
    const bool signalled = !result.exited;
    std::string said = signalled ? "The file chooser ended without an answer: " : "The file chooser could not open: ";
    if (!line.empty()) {
        said += engine::core::SentenceAfterColon(line);
        const char last = said.back();
        if (last != '.' && last != '!' && last != '?') said += '.';
        return said;
    }
    return said + (signalled ? "it was ended by signal " + std::to_string(result.signalNumber) + "."
                             : "it ended with exit status " + std::to_string(result.exitCode) + ".");
}

namespace {

// What a file of this kind is, said as why it is not a file; empty for a regular file.
std::string KindReason(mode_t mode) {
    if (S_ISREG(mode)) return std::string();
    if (S_ISDIR(mode)) return "It is a folder, not a file.";
    if (S_ISFIFO(mode)) return "It is a pipe, not a file.";
    if (S_ISSOCK(mode)) return "It is a socket, not a file.";
    return "It is a device, not a file.";
}

}  // namespace

std::string NotAFileReason(const std::string& path) {
    // Non-blocking: a FIFO with no writer would hold the open until one comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM) return "The file cannot be read: permission is denied.";
        if (error == ENOENT) return "The file is no longer there.";
        // A socket cannot be opened at all (ENXIO): what is there is said by its kind.
        struct stat status{};
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return KindReason(status.st_mode);
        return FileErrorReason(error);
    }
    struct stat status{};
    const bool looked = ::fstat(fd, &status) == 0;
    const int lookError = errno;
    ::close(fd);
    if (!looked) return FileErrorReason(lookError);
    return KindReason(status.st_mode);
}

FileChooserAnswer RunFileChooser(const FileDialogRequest& request, ChildStop* stop, std::atomic<int32_t>* stage) {
    FileChooserAnswer answer;
    FileDialogRequest current = request;
    // The folder the program names for the file, made where it is missing: on a fresh home the chooser
    // would otherwise start elsewhere, and the name it proposes would land outside it.
    if (!request.documentsFolder.empty()) {
        Publish(stage, FileChooserStage_Folder);
        current.initialFolder = DocumentsFolder(request.documentsFolder.c_str()).string();
    }
    for (int round = 0; round < kMaxSaveRounds && !Ended(stop); ++round) {
        std::string chosen;
        Publish(stage, FileChooserStage_Window);
        // Cancelled, stopped or failed: not chosen, a failure said as one.
        const ZenityEnd end = RunZenity(ZenityFileSelectionArguments(current), current, stop, chosen, answer.failed);
        if (end == ZenityEnd_Lost) return ChooserLost();
        if (end != ZenityEnd_Answered) return answer;
        if (!chosen.empty() && chosen.back() == '\n') chosen.pop_back();
        if (chosen.empty() || Ended(stop)) return answer;
        Publish(stage, FileChooserStage_Looking);
        if (!request.save) {
            std::string reason = NotAFileReason(chosen);
            if (Ended(stop)) return answer;
            answer.path = chosen;
            answer.chosen = reason.empty();
            answer.notOpened = std::move(reason);
            return answer;
        }
        if (!request.defaultExtension.empty() && !FileNameHasExtension(chosen)) {
            // The chooser confirmed the name as typed; the name we will really write gets its own
            // question when it exists.
            chosen += "." + request.defaultExtension;
            std::error_code error;
            // A name the disk could not be asked about may be a file: it is not written over unasked.
            if (fs::exists(chosen, error) || error) {
                Publish(stage, FileChooserStage_Window);
                const ZenityEnd replace = ConfirmReplace(request, chosen, bool(error), stop, answer.failed);
                if (replace == ZenityEnd_Lost) return ChooserLost();
                if (replace == ZenityEnd_Stopped || replace == ZenityEnd_Failed) return answer;
                if (replace == ZenityEnd_Cancelled) {
                    current.initialFolder = fs::path(chosen).parent_path().string();
                    current.defaultFileName = fs::path(chosen).filename().string();
                    continue;
                }
            }
        }
        if (Ended(stop)) return answer;
        answer.chosen = true;
        answer.path = chosen;
        return answer;
    }
    return answer;
}

FileDialogRequest OpenFileRequest(GLFWwindow* window, const char* title, const char* filterName,
                                  const char* filterPattern, const char* initialFolder) {
    FileDialogRequest request{};
    request.title = OrDefault(title, "");
    request.filters = FileFilterPairs(filterName, filterPattern);
    request.initialFolder = OrDefault(initialFolder, "");
    request.parentWindow = X11WindowId(window);
    return request;
}

FileDialogRequest SaveFileRequest(GLFWwindow* window, const char* title, const char* filterName,
                                  const char* filterPattern, const char* defaultExtension, const char* initialFolder,
                                  const char* defaultFileName) {
    FileDialogRequest request = OpenFileRequest(window, title, filterName, filterPattern, initialFolder);
    request.save = true;
    request.defaultExtension = OrDefault(defaultExtension, "");
    request.defaultFileName = CutToWideUnits(defaultFileName, kMaxDialogFileNameUnits);
    return request;
}

}  // namespace tavrin::platform
