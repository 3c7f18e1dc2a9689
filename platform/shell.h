// Handing files to the desktop: open one with its associated program, or show it in the file
// manager. Both go through desktop helper programs started with an argument vector (never a shell),
// and both accept only an existing regular file given as an absolute path, so no text that merely
// looks like a path (a URL, an option, a command) is ever handed over.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/child_process.h"

namespace tavrin::platform {

// Opens the file with its associated program through xdg-open, without waiting for that program.
// Only the kinds of file the program writes itself are opened (".html", ".htm", ".pdf", ".csv",
// ".oem", ".txt", ".png", ".json", any letter case), and folders: a path that came from a recent
// list or a shared file must never make the desktop run a script or a launcher. False when the path
// is not an absolute path of an existing folder or regular file of those kinds, or xdg-open cannot
// start.
bool OpenWithShell(const std::filesystem::path& path);
// The same, with the reason in `message` when it fails: one sentence that names what failed.
bool OpenWithShell(const std::filesystem::path& path, char* message, size_t messageSize);
// The same, and `opener` watches xdg-open once it started: the desktop may find no program for the
// file, or its program may fail, after this returned (DetachedChildEnded, ChildEndSentence).
bool OpenWithShell(const std::filesystem::path& path, char* message, size_t messageSize,
                   DetachedChildWatchPtr& opener);

// Shows the file selected in the file manager: the D-Bus call org.freedesktop.FileManager1.ShowItems
// (through dbus-send) when a session bus is there, else xdg-open on the file's folder. False when the
// path is not an absolute path of an existing regular file or neither way could start.
bool RevealInExplorer(const std::filesystem::path& path);
// Tests only: how long RevealInExplorer waits for dbus-send before it ends it (5 s; 0 puts that back),
// so a test's stand-in for it is given longer than a loaded machine takes to run it. Set it from one
// thread while nothing is revealed.
void SetRevealHelperTimeoutSeconds(int32_t seconds);

// What the desktop's opener (xdg-open) was given: a file of the program's, or a web page.
enum DesktopOpened : int32_t { DesktopOpened_File = 0, DesktopOpened_WebPage = 1 };

// Why the desktop's opener did not open what it was given, in words the engineer knows: its exit
// status 2 (the file is gone), 3 (a program it needs is not installed) and 4 (no program, or for a web
// page no browser, is set up to open it, or the one set up failed) as plain sentences; any other ending
// as ChildEndSentence says it. Empty when it ended with status 0.
std::string DesktopOpenerEndSentence(const ChildProcessResult& ending, int32_t opened);
// The sentence for a web page when the desktop's opener could not even be started.
const char* WebOpenerMissingSentence();

// "file://" URI of an absolute path: every byte but unreserved characters and "/" percent-encoded
// (so a comma, which dbus-send reads as an array separator, can never split it).
std::string FileUriFromPath(const std::filesystem::path& path);

}  // namespace tavrin::platform
