// File open and save dialogs (the desktop's file chooser), and the filter text they show.
//
// The chooser is zenity's GTK file chooser, a child process started with an argument vector and
// owned by the main window. It runs beside the frame (platform/file_chooser.h): RunFileChooser waits
// for the engineer and looks at the chosen file, which only a thread beside the frame may do. Tests put
// a stand-in program first on PATH under zenity's name (tests/platform/stand_in_chooser.h), so the
// code that runs is this very code.
//
// Index:
//   FileFilterPair, FileFilterPairs, BuildFileFilter   the named filter and "All Files (*.*)"
//   FileDialogRequest, OpenFileRequest, SaveFileRequest what a chooser is asked
//   ZenityFileSelectionArguments                       the chooser's command line
//   FileChooserAnswer, RunFileChooser                  one chooser run to its answer, beside the frame
//   ChooserFailedSentence                              a chooser that failed, as its answer says it
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// [SECTION] The request

// Everything a chooser is asked. Texts are UTF-8; empty means "the chooser's default".
struct FileDialogRequest {
    bool save;                            // save chooser (else open)
    std::string title;
    std::vector<FileFilterPair> filters;  // from FileFilterPairs
    std::string defaultExtension;         // save: appended (with a dot) to a name chosen without one
    std::string initialFolder;
    // A sub-folder of the application's documents folder (platform::kScenariosFolder, ...) to start in,
    // in place of initialFolder: named, and made when missing, by the chooser's thread before the
    // chooser is shown, so that the folder the program names is where the engineer starts.
    std::string documentsFolder;
    std::string defaultFileName;          // save: already cut to kMaxDialogFileNameUnits
    uint64_t parentWindow;                // X11 window id of the owner; 0 for none
    // The chooser's environment, copied at the ask on the asking thread (AskFileChooser); null: the
    // process's as the chooser starts.
    std::shared_ptr<const std::vector<std::string>> environment;
};

// The open chooser over `window` (may be null): its filters, starting in `initialFolder` (may be null).
FileDialogRequest OpenFileRequest(GLFWwindow* window, const char* title, const char* filterName,
                                  const char* filterPattern, const char* initialFolder);
// The save chooser over `window` (may be null), offering `defaultFileName` (cut to 259 UTF-16 units)
// in `initialFolder` (may be null).
FileDialogRequest SaveFileRequest(GLFWwindow* window, const char* title, const char* filterName,
                                  const char* filterPattern, const char* defaultExtension, const char* initialFolder,
                                  const char* defaultFileName);

// The zenity command line of a request (argv without the terminating null), for the chooser itself.
std::vector<std::string> ZenityFileSelectionArguments(const FileDialogRequest& request);

// True when the last component of `path` has an extension ("a.json"; not "a", "a." or ".hidden").
bool FileNameHasExtension(const std::string& path);

// [SECTION] The chooser's run

// What a chooser came to.
struct FileChooserAnswer {
    bool chosen = false;  // the engineer chose a file: `path` holds it
    std::string path;     // open: an existing regular file; save: the confirmed target (the default
                          // extension appended to a name chosen without one)
    // Not chosen, yet not the engineer's cancel: why the file chosen (in `path`) cannot be opened as a
    // file ("It is a device, not a file."), said by the screen in its own words for a file not opened.
    std::string notOpened;
    // Not chosen: the chooser was closed for the engineer, and this sentence says why (its answer would
    // have gone to something no longer there), or it was lost (its keeper was killed, and it with it).
    // Empty for the engineer's own cancel.
    std::string dropped;
    // Not chosen, and no cancel: the chooser failed, and this sentence says how ("The file chooser could
    // not open: cannot open display."). It was not found, could not start, was ended by a signal, or
    // ended with a status other than zenity's answer or its cancel (its last error line said when it gave
    // one). Empty when it answered, was cancelled by the engineer, or was ended through its stop.
    std::string failed;
};

// The sentence of a chooser that failed, from how its child ended and what it last wrote on its standard
// error (a GLib message's prefix left out), as FileChooserAnswer::failed says it; empty for a child that
// answered (status 0) or was cancelled (status 1) or stopped. `found`: the program was on the search path.
struct ChildProcessResult;
std::string ChooserFailedSentence(const ChildProcessResult& result, bool found, const std::string& errorOutput);

// What a chooser beside the frame is waiting for, published by its thread for the cover to say.
enum FileChooserStage : int32_t {
    FileChooserStage_Folder = 0,  // the folder it starts in, being made or looked at
    FileChooserStage_Window,      // the chooser's window (or its replace question), open for the engineer
    FileChooserStage_Looking,     // the file chosen, being looked at
};

struct ChildStop;

// Shows the chooser and waits for the engineer: on a thread beside the frame only, since it waits for
// the engineer and looks at the chosen file, on a disk that may not answer. Open accepts only an
// existing regular file; save asks before an existing file is replaced (the name with the default
// extension appended included) and only lets the engineer pick a folder that exists. Not chosen when
// the engineer cancelled, it was ended through `stop` (may be null; StopChild), which ends it with its
// process group, or it failed (the sentence in `failed`, and in the log); an open chooser's file that
// cannot be opened as one (a device, a folder, a FIFO, a socket, a link to one) is not chosen, with the
// reason in `notOpened`. Each stage
// reached is stored in `stage` (may be null) as it begins. The working directory never changes.
FileChooserAnswer RunFileChooser(const FileDialogRequest& request, ChildStop* stop,
                                 std::atomic<int32_t>* stage = nullptr);

// Why the file at `path` cannot be opened to be read as a file, empty when it can: opened once (never
// waiting on a FIFO) and what was opened looked at. "Cannot tell" (EIO, EACCES) gives its own reason.
std::string NotAFileReason(const std::string& path);

}  // namespace tavrin::platform
