// Reading a whole file into memory, the one way the file layer does it.
#pragma once
#include <string>

namespace tavrin::files {

enum WholeFileResult {
    WholeFileResult_Read = 0,       // `bytes` holds the whole file
    WholeFileResult_Missing = 1,    // there is no such file
    WholeFileResult_Unreadable = 2, // it exists but could not be opened or read through
};

// Appends the file's bytes to `bytes` (binary, no conversion).
WholeFileResult ReadWholeFile(const char* path, std::string& bytes);

}  // namespace tavrin::files
