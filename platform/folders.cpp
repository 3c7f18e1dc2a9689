#include "platform/folders.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "engine/core/regular_file.h"
#include "platform/read_beside_frame.h"

namespace tavrin::platform {
namespace {

namespace fs = std::filesystem;

fs::path WorkingFolder() {
    std::error_code error;
    fs::path folder = fs::current_path(error);
    return error ? fs::path(".") : folder;
}

// XDG base directories must be absolute; the XDG Base Directory Specification ignores a relative value.
fs::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    return fs::path(value);
}

fs::path ConfigHome() {
    fs::path config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    if (!config.empty()) return config;
    const fs::path home = HomeFolder();
    return home.empty() ? fs::path() : home / ".config";
}

// The XDG user-folders file is a few lines; anything else under that name is not read.
std::string ReadSmallFile(const fs::path& path) {
    std::string text;
    engine::core::ReadRegularFileText(path.c_str(), 64 * 1024, text);
    return text;
}

fs::path FindDocumentsRoot(const fs::path& home, const fs::path& config, const fs::path& working) {
    if (!config.empty()) {
        fs::path documents = ParseUserDirsDocuments(ReadSmallFile(config / "user-dirs.dirs"), home);
        if (!documents.empty()) return documents;
    }
    return home.empty() ? working : home / "Documents";
}

// The documents folder's name, remembered for the environment it was found in (HOME and
// XDG_CONFIG_HOME: the tests change them between runs); any thread may ask, under the lock. Never torn
// down: a finding hung on the disk may outlive the program's end.
struct DocumentsRootCache {
    std::mutex lock;
    fs::path home, config;  // what it was found for
    bool known = false;
    fs::path root;
    ReadBesideFramePtr<fs::path> finding;  // the read on its way, if any
};

DocumentsRootCache& RememberedDocumentsRoot() {
    static DocumentsRootCache* cache = new DocumentsRootCache();
    return *cache;
}

// Under the cache's lock: forgets a name found for another environment.
void FollowEnvironment(DocumentsRootCache& cache, const fs::path& home, const fs::path& config) {
    if (cache.home == home && cache.config == config) return;
    LeaveRead(cache.finding);
    cache.known = false;
    cache.root.clear();
    cache.home = home;
    cache.config = config;
}

// The remembered name; unless `startFinding`, no finding is started for a name not yet known.
bool KnownDocumentsRoot(fs::path& root, bool startFinding) {
    const fs::path home = HomeFolder(), config = ConfigHome();
    DocumentsRootCache& cache = RememberedDocumentsRoot();
    std::lock_guard<std::mutex> hold(cache.lock);
    FollowEnvironment(cache, home, config);
    if (!cache.known && !cache.finding && startFinding) {
        const fs::path working = WorkingFolder();
        cache.finding = StartReadBesideFrame<fs::path>(
            (config / "user-dirs.dirs").string(),
            [home, config, working](const std::string&) { return FindDocumentsRoot(home, config, working); });
    }
    // A finding landed: its name, unless another caller found it first (the same name); freed either way.
    fs::path found;
    if (cache.finding && TakeFinishedRead(*cache.finding, found)) {
        if (!cache.known) cache.root = found;
        cache.known = true;
        cache.finding.reset();
    }
    if (cache.known) root = cache.root;
    return cache.known;
}

// For a caller that may wait: the remembered name, else found here (the lock is not held meanwhile).
fs::path DocumentsRoot() {
    fs::path root;
    if (KnownDocumentsRoot(root, false)) return root;
    const fs::path home = HomeFolder(), config = ConfigHome();
    root = FindDocumentsRoot(home, config, WorkingFolder());
    DocumentsRootCache& cache = RememberedDocumentsRoot();
    std::lock_guard<std::mutex> hold(cache.lock);
    FollowEnvironment(cache, home, config);
    if (!cache.known) {  // a finding on its way lands the same name, and is then freed
        cache.known = true;
        cache.root = root;
    }
    return root;
}

// Creates what is missing; a failure is left for the caller's later write to report.
fs::path Created(fs::path folder) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

}  // namespace

fs::path ExecutableFolder() {
    std::vector<char> buffer(260);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) return WorkingFolder();
        if (static_cast<size_t>(length) < buffer.size()) {
            return fs::path(std::string(buffer.data(), static_cast<size_t>(length))).parent_path();
        }
        buffer.resize(buffer.size() * 2);  // the name may have been cut: ask again with more room
    }
}

// Written once at start-up on the main thread, before any other thread exists.
fs::path& KeptStartFolder() {
    static fs::path folder;
    return folder;
}

void SetWorkingFolderToExecutable() {
    KeptStartFolder() = WorkingFolder();
    std::error_code ignored;
    fs::current_path(ExecutableFolder(), ignored);
}

fs::path StartFolder() {
    const fs::path& kept = KeptStartFolder();
    return kept.empty() ? WorkingFolder() : kept;
}

fs::path DocumentsFolderName(const char* subfolder) {
    fs::path folder = DocumentsRoot() / kAppFolderName;
    if (subfolder && subfolder[0]) folder /= subfolder;
    return folder;
}

fs::path DocumentsFolder(const char* subfolder) { return Created(DocumentsFolderName(subfolder)); }

bool KnownDocumentsFolder(const char* subfolder, fs::path& folder) {
    fs::path root;
    if (!KnownDocumentsRoot(root, true)) return false;
    folder = root / kAppFolderName;
    if (subfolder && subfolder[0]) folder /= subfolder;
    return true;
}

bool RememberedDocumentsFolder(const char* subfolder, fs::path& folder) {
    fs::path root;
    if (!KnownDocumentsRoot(root, false)) return false;
    folder = root / kAppFolderName;
    if (subfolder && subfolder[0]) folder /= subfolder;
    return true;
}

void MakeFolderOf(const std::string& filePath) {
    const fs::path folder = fs::path(filePath).parent_path();
    if (!folder.empty()) Created(folder);
}

fs::path AppDataFolder() {
    const fs::path config = ConfigHome();
    return (config.empty() ? WorkingFolder() : config) / kAppFolderName;
}

fs::path CacheFolder() {
    fs::path cache = AbsoluteFromEnvironment("XDG_CACHE_HOME");
    if (cache.empty()) {
        const fs::path home = HomeFolder();
        cache = home.empty() ? WorkingFolder() : home / ".cache";
    }
    return Created(cache / kAppFolderName);
}

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return fs::path(home);
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0]) {
        return fs::path(found->pw_dir);
    }
    return {};
}

// Reads the file as GLib does: the last XDG_DOCUMENTS_DIR line wins; its value is quoted, starts
// with "$HOME" (relative to the home folder) or "/", and ends at the line's last quote.
fs::path ParseUserDirsDocuments(std::string_view fileText, const fs::path& home) {
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR";
    fs::path found;
    size_t lineStart = 0;
    while (lineStart < fileText.size()) {
        size_t lineEnd = fileText.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = fileText.size();
        std::string_view line = fileText.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        const auto skipBlanks = [&] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        };
        skipBlanks();
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        skipBlanks();
        if (line.empty() || line.front() != '=') continue;
        line.remove_prefix(1);
        skipBlanks();
        if (line.empty() || line.front() != '"') continue;
        line.remove_prefix(1);
        const size_t close = line.rfind('"');
        if (close == std::string_view::npos) continue;
        std::string_view value = line.substr(0, close);

        std::string path;
        if (value.substr(0, 5) == "$HOME") {
            if (home.empty()) continue;
            value.remove_prefix(5);
            path = home.string() + std::string(value);
        } else if (!value.empty() && value.front() == '/') {
            path = std::string(value);
        } else {
            continue;
        }
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        found = fs::path(path);
    }
    return found;
}

}  // namespace tavrin::platform
