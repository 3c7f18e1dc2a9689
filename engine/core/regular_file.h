// Opening outside files for reading: models, images, element sets, gravity fields, reference
// tables, settings. Only a regular file is opened (a FIFO or a device named like a data file would
// block the open or never end), and only when it is no larger than the limit its reader gives for
// its kind of file (so a huge file is never read whole, nor parsed line by line for minutes).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavrin::engine::core {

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

// The same as a binary stdio stream, or null. The caller closes it with std::fclose.
std::FILE* OpenRegularFile(const char* path, uint64_t maxBytes);

// Reads exactly `size` bytes into `out`, going on after interrupted reads; false when the file
// ends or fails first.
bool ReadDescriptorFully(int fd, void* out, uint64_t size);

// The whole file as bytes in `text`; false (and `text` empty) when it cannot be opened as above or
// the read stops short. An empty regular file reads as empty text.
bool ReadRegularFileText(const char* path, uint64_t maxBytes, std::string& text);

}  // namespace tavrin::engine::core
