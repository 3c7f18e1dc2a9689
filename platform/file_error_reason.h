// Why a file operation failed, as one English sentence the engineer can act on: a full disk and a
// read-only folder must not read alike.
#pragma once
#include <string>

namespace tavrin::platform {

// The sentence for an errno value ("The disk is full.", "The folder cannot be written to.", ...);
// the system's own wording for a value without a sentence of its own.
std::string FileErrorReason(int errorNumber);

// Why a file could not be made in `folder`: FileErrorReason, but "no such file" (ENOENT) is said to
// be a missing folder only when the folder is missing. A folder that is there yet makes no file (a
// system folder such as /proc) is said as such, with the system's words; a path that is not a folder,
// as FileErrorReason(ENOTDIR).
std::string FileMakingReason(int errorNumber, const std::string& folder);

// "<lead> <reason>" with the reason of `errorNumber`; `lead` alone when the number is 0.
std::string SentenceWithReason(const std::string& lead, int errorNumber);

}  // namespace tavrin::platform
