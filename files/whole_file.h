// Reading a whole file into memory, the one way the file layer does it. Only a regular file is read
// (a FIFO would hang the reader, /dev/zero would fill the memory), and never more than a limit that
// fits the kind of file.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/regular_file.h"

namespace tavrin::files {

enum WholeFileResult {
    WholeFileResult_Read = 0,       // `bytes` holds the whole file
    WholeFileResult_Missing = 1,    // there is no such file
    WholeFileResult_Unreadable = 2, // it exists but could not be opened or read through
    WholeFileResult_NotRegular = 3, // a folder, a device, a pipe or a socket: nothing is read
    WholeFileResult_TooLarge = 4,   // larger than the limit: nothing is kept
};

// Limits by kind of file: far above what the program writes, far below what memory holds.
constexpr uint64_t kWholeFileDefaultLimit = 256ull << 20;
constexpr uint64_t kMaxScenarioFileBytes = 16ull << 20;
constexpr uint64_t kMaxSessionFileBytes = 16ull << 20;
constexpr uint64_t kMaxRunsFileBytes = 64ull << 20;
constexpr uint64_t kMaxSettingsFileBytes = 16ull << 20;

// Appends the file's bytes to `bytes` (binary, no conversion); on any result but Read, `bytes` is as
// it was. After Unreadable, errno holds the cause.
WholeFileResult ReadWholeFile(const char* path, std::string& bytes, uint64_t maxBytes = kWholeFileDefaultLimit);
// The same, with the stamp of the very file that was read (size and times from its own descriptor once
// its bytes were read; sizeBytes -1 on any result but Read): a reader that must tell a file another
// program is still writing looks at what it opened, not at whatever its path names a moment later.
WholeFileResult ReadWholeFile(const char* path, std::string& bytes, uint64_t maxBytes,
                              engine::core::RegularFileStamp& stamp);
// The same for the file at `path` itself: a symbolic link there is not followed (Unreadable, errno ELOOP).
WholeFileResult ReadWholeFileNoFollow(const char* path, std::string& bytes, uint64_t maxBytes);

// True when `path` is a regular file this process can open for reading; never waits (a FIFO is no
// such file).
bool RegularFileOpensForReading(const char* path);

// Where `path` is a symbolic link, it said as the start of a sentence: "It is a symbolic link to
// "<target>"" (the target quoted as outside text), or "It is a symbolic link" when the target cannot
// be read; empty where `path` is no link. For a reader that found no file through a link: the file it
// guards is where the link was meant to lead, so it is said as such, never taken for missing.
std::string SymbolicLinkSaid(const char* path);

// The reason, as a sentence, for a result other than Read ("It is not a regular file.", ...). Called
// right after ReadWholeFile, since an unreadable file's reason is taken from errno.
std::string WholeFileProblem(WholeFileResult result, uint64_t maxBytes);

// Tests only: called with the path after each ReadWholeFile has read a file whole; a value other than 0
// is taken as the errno of a read that failed there (the bytes are dropped and the result is
// Unreadable), as a network or FUSE home folder fails one read now and then (EIO). So a test meets the
// failed read on the reader's real road. Null: nothing is called. Set it from one thread while no read
// runs.
using WholeFileReadObserver = int (*)(const char* path);
void SetWholeFileReadObserver(WholeFileReadObserver observer);

}  // namespace tavrin::files
