// Composed missions once kept their runs under their name ("custom-" and the scenario's name), a
// folder every mission of that name shared. A mission now keeps its runs with its scenario file; the
// first mission of that name to open takes up the runs kept under the name, so they stay readable and
// are never shown to a second mission as its own.
#pragma once
#include <string>

namespace tavrin::files {

// The key composed missions' runs were kept under before they were kept with their file.
std::string NamedRunsKey(const char* scenarioName);

// Moves "runs.json" of `namedFolder` into `ownFolder` when the own folder has no runs file yet and the
// named one holds a regular file (a link is never followed). True when it moved; anything else leaves
// both as they are (a second window racing for it finds the own file there and keeps it). Any thread.
bool AdoptNamedRuns(const std::string& namedFolder, const std::string& ownFolder);

}  // namespace tavrin::files
