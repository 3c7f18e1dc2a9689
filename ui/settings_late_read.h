// A window whose settings file could not be read at start-up (a read error, or a folder, a FIFO or a
// link in its place: what the file holds is unknown) began from the defaults. Before its first write
// over that file, the file is read in: what it holds goes to the library as at start-up, except what
// the window changed since it began, which stays the window's. So the engineer's window places and preferences in the file
// are not written over with defaults, and what was changed meanwhile is not lost either.
//
// A change is told by key: in each section the window's settings held at its start, a key whose lines
// now differ from those it had then ("Theme=1" where the start said "Theme=0", another set of
// "Popout=" lines) is the window's change, and the file's lines of that key are left out of what is
// read in. A section the window did not hold at its start (a window opened since) is the file's.
//
//   const std::string start = SettingsTextNow();          // when the start-up read fails
//   ...                                                    // later, the file reads again
//   LoadIniSettingsFromMemory(FileTextBesideChanges(fileText, start, SettingsTextNow(), "TavrinLauncher"));
#pragma once
#include <string>
#include <string_view>

namespace tavrin::ui {

// The current context's settings as the library would write them.
std::string SettingsTextNow();

// `fileText` (already cut to what the program uses, ui/settings_sections.h) without the lines of keys
// the window changed between `startText` and `nowText`, and without the sections of `sharedType`,
// which their own merge takes in (empty: none left out).
std::string FileTextBesideChanges(std::string_view fileText, std::string_view startText, std::string_view nowText,
                                  std::string_view sharedType);

}  // namespace tavrin::ui
