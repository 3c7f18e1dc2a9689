// The folders the application works in.
//   - the executable's folder, made the working directory at start-up so that "assets/" and "data/"
//     resolve beside the program;
//   - "Tavrin OVL" in the engineer's documents folder (the XDG documents folder, else ~/Documents),
//     with one sub-folder per kind of output, each created when first asked for;
//   - "Tavrin OVL" in $XDG_CONFIG_HOME (else ~/.config), which holds the settings file, made by the
//     settings' first save.
// Folder lookups never fail: a folder that cannot be found falls back to the working directory, and a
// folder that cannot be created is returned all the same (the caller's write then reports it).
// Main thread only: SetWorkingFolderToExecutable changes the process-wide working directory.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin::platform {

// The application's folder name in the documents and configuration folders.
constexpr const char* kAppFolderName = "Tavrin OVL";

// Sub-folders of the documents folder that callers ask for.
constexpr const char* kScenariosFolder = "Scenarios";
constexpr const char* kSessionsFolder = "Sessions";
constexpr const char* kRunsFolder = "Runs";
constexpr const char* kReportsFolder = "Reports";
constexpr const char* kTelemetryFolder = "Telemetry";
constexpr const char* kPicturesFolder = "Pictures";
constexpr const char* kValidationReportsFolder = "Validation Reports";

// The folder holding the running executable (from /proc/self/exe), without a trailing separator;
// the working directory when that cannot be read.
std::filesystem::path ExecutableFolder();

// Makes ExecutableFolder the working directory; a failure leaves the directory as it was. The
// working directory it replaces is kept first, as the start folder.
void SetWorkingFolderToExecutable();

// The working directory the engineer started the program in: what SetWorkingFolderToExecutable
// found before it moved; the current working directory when it has not run.
std::filesystem::path StartFolder();

// "<documents>/Tavrin OVL/<subfolder>" ("<documents>/Tavrin OVL" when subfolder is null or empty),
// every missing folder on the way created. subfolder is UTF-8, one of the names above as a rule.
// It waits for the disk: a writer beside the frame asks it for the folder it writes into.
std::filesystem::path DocumentsFolder(const char* subfolder);

// The same folder's name, made nowhere: for a writer that makes its own folder. It waits for the disk
// only while the documents folder's name is not yet known (see KnownDocumentsFolder).
std::filesystem::path DocumentsFolderName(const char* subfolder);

// The same folder's name for the window's thread, which never waits for the disk and makes nothing:
// the documents folder's name is read from the XDG user-folders file under the configuration folder,
// which a home on a server that went away would never answer. It is found once, beside the frame, and
// remembered (found again only when HOME or XDG_CONFIG_HOME names another place). False while it is
// being found; the first call starts the finding.
bool KnownDocumentsFolder(const char* subfolder, std::filesystem::path& folder);
// The same without starting a finding: for the window's thread when what it names is handed to a
// thread beside the frame of its own, which finds the name itself while it is not known
// (DocumentsFolderName there) and leaves it remembered.
bool RememberedDocumentsFolder(const char* subfolder, std::filesystem::path& folder);

// Makes the folder the file `filePath` is to be written into, and every missing folder above it, as
// every writer of the engineer's files does before it writes: the folder the program named to the
// engineer may not have been made yet. Waits for the disk: beside the frame only. A folder that cannot
// be made is left for the write to say why.
void MakeFolderOf(const std::string& filePath);

// "$XDG_CONFIG_HOME/Tavrin OVL" (default "~/.config/Tavrin OVL"), named only: the disk is not asked
// (the window's thread asks for it at start-up, where a home folder that does not answer must not hold
// it). What saves there makes it, beside the frame.
std::filesystem::path AppDataFolder();

// "$XDG_CACHE_HOME/Tavrin OVL" (default "~/.cache/Tavrin OVL"), created when missing: files the
// program can always make again, such as decoded textures.
std::filesystem::path CacheFolder();

// The engineer's home folder: $HOME, else the password database; empty when neither gives one.
std::filesystem::path HomeFolder();

// The documents folder named by the text of a user-dirs.dirs file ("XDG_DOCUMENTS_DIR="$HOME/..."" or
// an absolute path, as the xdg-user-dirs tool writes it); empty when the text names none.
std::filesystem::path ParseUserDirsDocuments(std::string_view fileText, const std::filesystem::path& home);

}  // namespace tavrin::platform
