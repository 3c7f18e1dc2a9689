// Opening and reading outside files: models, images, manifests, element sets, gravity fields,
// reference tables, scenarios, sessions, runs, settings, ".env" files. Only a regular file is opened
// (a FIFO or a device named like a data file would block the open or never end), and only when it
// is no larger than the limit its reader gives for its kind of file. The size a file reports is not
// trusted while reading: files of /proc and /sys say they are empty and then give bytes without end
// (/proc/self/pagemap gives hundreds of gigabytes), so every read counts what it got and stops one
// byte past the limit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::engine::core {

// What a regular file said of itself through the descriptor it was read from, as that read ended: a
// write beside the read moves its change time (which no program can set back) and mostly its size.
struct RegularFileStamp {
    int64_t sizeBytes = -1;  // -1: nothing was read, or the file could not be looked at after its read
    int64_t modifiedNanoseconds = 0;
    int64_t changedNanoseconds = 0;
};

// Why a file did not open.
enum RegularFileRefusal : int32_t {
    RegularFileRefusal_None = 0,        // opened
    RegularFileRefusal_Missing = 1,     // no such file, or no path; errno is ENOENT
    RegularFileRefusal_NotRegular = 2,  // a folder, a device, a pipe or a socket
    RegularFileRefusal_TooLarge = 3,    // larger than the limit
    RegularFileRefusal_Unreadable = 4,  // it exists but could not be opened; errno holds the cause
};

// A file descriptor open for reading, or -1 when the path is missing, not a regular file, or larger
// than `maxBytes`. `size` receives the file's size. The caller closes the descriptor.
int OpenRegularFileDescriptor(const char* path, uint64_t maxBytes, uint64_t& size);
// The same, saying in `refusal` why it returned -1 (None when it opened).
int OpenRegularFileDescriptor(const char* path, uint64_t maxBytes, uint64_t& size, RegularFileRefusal& refusal);

// Reads an open descriptor to its end into `bytes` (replacing them), going on after interrupted
// reads, and stops as soon as it holds more than `maxBytes`: TooLarge then, whatever size the file
// reported. Unreadable (errno set) on a read error. `bytes` is empty on any result but None. The
// one loop every reader of outside files goes through.
RegularFileRefusal ReadDescriptorUpTo(int fd, uint64_t maxBytes, std::string& bytes);
// The same into a byte vector (models, which their readers take so).
RegularFileRefusal ReadDescriptorUpTo(int fd, uint64_t maxBytes, std::vector<unsigned char>& bytes);

// Opens as above and reads the whole file through ReadDescriptorUpTo. `bytes` is empty on any
// result but None; after Unreadable errno holds the cause.
RegularFileRefusal ReadRegularFile(const char* path, uint64_t maxBytes, std::string& bytes);
// The same, with the stamp of the file that was read, taken from its own descriptor after the read.
RegularFileRefusal ReadRegularFile(const char* path, uint64_t maxBytes, std::string& bytes, RegularFileStamp& stamp);
// The same into a byte vector (models and pictures, which their decoders take so).
RegularFileRefusal ReadRegularFile(const char* path, uint64_t maxBytes, std::vector<unsigned char>& bytes);
// ReadRegularFile of the file at `path` itself: a symbolic link there is not followed, whatever it points
// at (Unreadable, errno ELOOP). The one open is what is checked and read.
RegularFileRefusal ReadRegularFileNoFollow(const char* path, uint64_t maxBytes, std::string& bytes);

// True when `path`, its links followed, lies in /proc, /sys or /dev, or on a proc or sysfs file
// system mounted elsewhere: files made up by the kernel, some of them secrets of this process
// (/proc/self/environ), none of them anything the engineer made. Nothing is copied from there.
bool NamesSystemFile(const char* path);
// The same for a file already open: true when the descriptor's file lies on a file system the kernel
// makes up (proc, sysfs, debugfs, tracefs, securityfs, configfs, cgroups, bpf, efivarfs, pstore, devpts)
// or, by the path the kernel keeps for it, in /proc, /sys or /dev. This asks about the file that was
// opened, not about whatever a path names a moment later.
bool DescriptorIsSystemFile(int fd);

// ReadRegularFile as a yes or no: the whole file in `text`, or false with `text` empty. An empty
// regular file reads as empty text.
bool ReadRegularFileText(const char* path, uint64_t maxBytes, std::string& text);

}  // namespace tavrin::engine::core
