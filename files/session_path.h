// Where a mission's session file lies, and the files that belong with it.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::files {

// "<slug>-<fnv1a32 of the lower-cased key, 8 hex digits>.session.json": the slug keeps ASCII letters
// and digits (lower-cased) and turns every other byte into "-", at most its last 48 characters.
std::string SessionFileName(const char* missionKey);
// SessionFileName joined to the "Sessions" documents folder (created when missing), UTF-8.
std::string SessionPath(const char* missionKey);
// The session path with ".session.json" replaced by ".scenario.json" (appended when it has no such end).
std::string ScenarioPathForSession(std::string_view sessionPath);

}  // namespace tavrin::files
