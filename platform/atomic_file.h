// Whole-file writes that never leave a half-written target behind.
// The bytes go to a temporary file in the target's folder, are flushed to disk, and the temporary
// file is renamed over the target; on any failure the previous file stays as it was. A symbolic link
// is written through (the file it points at is replaced); a path naming a device, a pipe or a folder
// is refused. See platform/atomic_target.h for the temporary files.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/atomic_target.h"

namespace tavrin::platform {

// Writes `bytes` to `path` atomically. On failure writes "The file could not be written." followed by
// the reason ("The disk is full.", ...) into `message` and returns false; false too, with "The file
// was written, but the disk did not confirm it is kept." and the reason, when the new file is in
// place but the disk did not confirm its folder's flush.
// `note`, when given, is told what stood there and each step as it is made (atomic_target.h).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, char* message, size_t messageSize,
                         AtomicWriteNote* note = nullptr);

// The same for callers with a sentence of their own: on failure `reason` holds only the reason.
// A file put in place whose folder the disk did not confirm counts as not written here.
// `note`, when given, is told what stood there and each step as it is made (atomic_target.h).
bool TryWriteFileAtomically(const std::string& path, std::string_view bytes, std::string& reason,
                            AtomicWriteNote* note = nullptr);

// The same, telling the two apart: for a caller that must know what the file holds now (a shared
// file merged before each write), Unconfirmed means the new bytes are in place. AtomicFlush_None for a
// file the program makes again when it is missing or unfit (atomic_target.h): nothing is flushed.
AtomicWriteResult ReplaceFileAtomically(const std::string& path, std::string_view bytes, std::string& reason,
                                        AtomicFlush flush = AtomicFlush_Disk, AtomicWriteNote* note = nullptr);

// What a write that took no byte is said as: no errno tells it, and asking again would never end.
inline constexpr const char* kDiskTookNoBytes = "The disk took no more bytes.";

// Writes all of `bytes` to the open descriptor, again after an interrupted write; false when a write
// fails, with `reason` saying why and errno set (EIO for a write that took no byte: it fails at once,
// as a full disk does). The one write loop of the program's writers of files.
bool WriteAll(int fd, std::string_view bytes, std::string& reason);

// Tests only: asked before each write with the bytes it is about to hand the disk; the write hands it
// no more than the number returned, so a test makes a disk that takes fewer bytes than asked, or none
// (a write of 0 bytes really returns 0). Null: all of them. Set it from one thread while no save runs.
using WriteSizeObserver = size_t (*)(int fd, size_t wanted);
void SetWriteSizeObserver(WriteSizeObserver observer);

}  // namespace tavrin::platform
