// File open and save dialogs, and the filter text they show.
//
// The dialogs are modal over the main window and return the chosen path as UTF-8. They run through
// a small interface, FileDialogs: the desktop implementation shows zenity's GTK file chooser (as a
// child process with an argument vector); tests and developer routes install a scripted one with
// SetFileDialogs so no window ever needs a person to answer it.
//
// Index:
//   FileFilterPair, FileFilterPairs, BuildFileFilter   the named filter and "All Files (*.*)"
//   FileDialogRequest, FileDialogs                     the seam
//   ZenityFileDialogs                                  the desktop implementation
//   SetFileDialogs, CurrentFileDialogs                 which implementation the two calls use
//   ShowOpenFileDialog, ShowSaveFileDialog             what the screens call
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

namespace tavrin::platform {

// A file name offered in the save dialog is cut to this many UTF-16 units (the dialog's name
// buffer of 260 including the terminator).
constexpr size_t kMaxDialogFileNameUnits = 259;

// [SECTION] Filters

// One filter of a dialog: a display name and a pattern of ";"-separated globs ("*.tle;*.txt").
struct FileFilterPair {
    std::string name;
    std::string pattern;
};

// The two filters every dialog shows: the caller's (name "All Files" and pattern "*.*" where null or
// empty), then always "All Files (*.*)" with "*.*".
std::vector<FileFilterPair> FileFilterPairs(const char* name, const char* pattern);

// The same two pairs in the common-dialog filter format: UTF-16 strings, each ended by a zero unit,
// the whole ended by one more zero unit.
std::u16string BuildFileFilter(const char* name, const char* pattern);

// [SECTION] The seam

// Everything a dialog is asked. Texts are UTF-8; empty means "the dialog's default".
struct FileDialogRequest {
    bool save;                            // save dialog (else open)
    std::string title;
    std::vector<FileFilterPair> filters;  // from FileFilterPairs
    std::string defaultExtension;         // save: appended (with a dot) to a name chosen without one
    std::string initialFolder;
    std::string defaultFileName;          // save: already cut to kMaxDialogFileNameUnits
    uint64_t parentWindow;                // X11 window id of the owner; 0 for none
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Asks the engineer. True with `path` set to the chosen path; false when the engineer cancelled
    // or the dialog could not be shown, `path` then untouched.
    virtual bool Choose(const FileDialogRequest& request, std::string& path) = 0;
};

// The desktop's dialogs through zenity. Open accepts only an existing file; save asks before an
// existing file is replaced (the name with the default extension appended included) and only lets
// the engineer pick a folder that exists. The working directory never changes (zenity is another
// process).
class ZenityFileDialogs final : public FileDialogs {
public:
    bool Choose(const FileDialogRequest& request, std::string& path) override;
};

// The zenity command line of a request (argv without the terminating null), for the dialog itself.
std::vector<std::string> ZenityFileSelectionArguments(const FileDialogRequest& request);

// True when the last component of `path` has an extension ("a.json"; not "a", "a." or ".hidden").
bool FileNameHasExtension(const std::string& path);

// [SECTION] Which dialogs run

// Makes ShowOpenFileDialog and ShowSaveFileDialog use `dialogs` (null: back to zenity). The caller
// keeps `dialogs` alive while it is installed. Main thread only, like the dialogs themselves.
void SetFileDialogs(FileDialogs* dialogs);
FileDialogs& CurrentFileDialogs();

// [SECTION] The calls

// The open dialog over `window` (may be null). True with `path` = the chosen existing file.
bool ShowOpenFileDialog(GLFWwindow* window, const char* title, const char* filterName, const char* filterPattern,
                        const char* initialFolder, std::string& path);

// The save dialog over `window` (may be null), offering `defaultFileName` (cut to 259 UTF-16 units)
// in `initialFolder`. True with `path` = the confirmed target.
bool ShowSaveFileDialog(GLFWwindow* window, const char* title, const char* filterName, const char* filterPattern,
                        const char* defaultExtension, const char* initialFolder, const char* defaultFileName,
                        std::string& path);

}  // namespace tavrin::platform
