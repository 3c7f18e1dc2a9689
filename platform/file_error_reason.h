// Why a file operation failed, as one English sentence the engineer can act on: a full disk and a
// read-only folder must not read alike.
#pragma once
#include <string>

namespace tavrin::platform {

// The sentence for an errno value ("The disk is full.", "The folder cannot be written to.", ...);
// the system's own wording for a value without a sentence of its own.
std::string FileErrorReason(int errorNumber);

}  // namespace tavrin::platform
