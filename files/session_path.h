// Where a mission's session file lies, and the files that belong with it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::files {

// The hexadecimal digits of the key's digest in a file name: 128 bits of SHA-256.
constexpr size_t kKeyDigestHexDigits = 32;

// "<slug>-<SHA-256 of the key's exact bytes, its first 32 hex digits>.session.json": the slug keeps
// ASCII letters and digits (lower-cased) and turns every other byte into "-", at most its last 48
// characters, without the "-" it would start with ("mission" when nothing is left), so no name starts
// with "-": "/home/eng/m.json" gives "home-eng-m-json-...". The slug is for the eye; the digest tells
// the keys apart as the file system does (two paths that differ in case, or in any byte, are two
// missions) and nobody can choose a key of another's name.
std::string SessionFileName(const char* missionKey);
// The name the version before this one gave: the same digest after the slug with its leading "-"
// kept ("-home-eng-m-json-..."); the same as SessionFileName for a key whose slug starts otherwise.
// Only ever read: runs kept under it are read while the mission's own name has none.
std::string PreviousSessionFileName(const char* missionKey);
// The name earlier versions gave: the slug with its leading "-" kept and the 32-bit FNV-1a of the
// lower-cased key as 8 hex digits, so keys differing in case shared it and a key of another's name
// could be found. Only ever read (runs kept under it are read while the mission's own names have none).
// It never meets the others: the stem of an earlier name has "-" 9 bytes from its end, the others a
// hexadecimal digit there.
std::string EarlierSessionFileName(const char* missionKey);
// SessionFileName joined to the "Sessions" documents folder (created when missing), UTF-8.
std::string SessionPath(const char* missionKey);
// The stem of a session file name (".session.json" cut off).
std::string SessionStem(std::string_view sessionFileName);
// The session path with ".session.json" replaced by ".scenario.json" (appended when it has no such end).
std::string ScenarioPathForSession(std::string_view sessionPath);

}  // namespace tavrin::files
