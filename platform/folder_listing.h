// One pass over a folder's entries through the folder opened once, for the sweeps of what killed saves
// and prints left (platform/atomic_target.h, platform/private_folder.h): each entry is looked at through
// the folder's descriptor, so a folder moved meanwhile is still the one listed.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <string>

namespace tavrin::platform {

// Calls `each(folderFd, name, now)` for every entry of `folder` (`now`: the wall clock as the listing
// began); the number of calls that returned true. 0 when the folder cannot be listed.
int CountFolderEntries(const std::string& folder, const std::function<bool(int folderFd, const char* name, std::time_t now)>& each);

// The entry `name` of the folder open as `folderFd`, opened (never through a link) and locked (an
// exclusive flock, not waited for) when it is of `type` (S_IFREG, S_IFDIR), this user's, untouched for
// `minimumAgeSeconds` as of `now`, and still the entry looked at: its descriptor, which the caller closes
// (the lock goes with it), or -1 when it is not such an entry or someone holds it.
int OpenUnheldStaleEntry(int folderFd, const char* name, mode_t type, double minimumAgeSeconds, std::time_t now);

}  // namespace tavrin::platform
