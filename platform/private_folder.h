// Folders of the program's own in the user's temporary folder, for what a child it runs writes (the
// PDF's page, the browser's profile and its print): made private (0700) under a name of their kind
// ("tavrin-pdf-XXXXXX", as mkdtemp makes it), and held while their maker uses them (an exclusive flock on
// the folder itself), so that the sweep at a later start takes only what a program that ended (killed,
// or never back from a disk that hung) left behind, never another running window's.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::platform {

struct PrivateFolder {
    std::string path;     // "<temporary folder>/<kind>-XXXXXX"; empty: none
    int descriptor = -1;  // the folder, open and locked while it is used
};

// TMPDIR when it names an absolute path, else "/tmp".
std::string TemporaryFolder();

// Makes, opens and locks a new private folder of `kind` in the temporary folder. False (nothing made)
// when it cannot be.
bool MakePrivateFolder(std::string_view kind, PrivateFolder& folder);
// Removes the folder and all it holds (never through a link), then lets it go.
void RemovePrivateFolder(PrivateFolder& folder);

// True for a name MakePrivateFolder gives a folder of `kind`.
bool IsPrivateFolderName(std::string_view kind, std::string_view name);

// Removes the folders of `kind` in the temporary folder that are this user's, no link, held by no one
// and untouched for at least `minimumAgeSeconds`, with all they hold. The number removed.
int RemoveStalePrivateFolders(std::string_view kind, double minimumAgeSeconds);

}  // namespace tavrin::platform
