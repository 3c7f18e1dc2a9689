// Streamed whole-file writes that never leave a half-written target behind: the same temporary file in
// the target's folder, flush, fsync and rename as WriteFileAtomically (links written through, devices
// refused), for texts too large to build in memory first (a full telemetry recording is hundreds of
// megabytes).
//
//   AtomicStream stream{};
//   if (!OpenAtomicStream(stream, path)) ...;          // nothing touched yet; stream.reason says why
//   AppendAtomicStream(stream, text);                  // any number of times; errors are remembered
//   if (!CommitAtomicStream(stream)) ...;              // renamed over the target, or removed
// A stream that is opened must be committed or abandoned.
#pragma once
#include <string>
#include <string_view>

#include "platform/atomic_target.h"

namespace tavrin::platform {

struct AtomicStream {
    bool open;                      // the temporary file is open, on `descriptor`
    int descriptor;
    AtomicTemporary temporary;      // while open: the temporary file and its folder
    AtomicTarget target;            // where the rename lands
    bool failed;                    // a write failed; the commit will refuse
    std::string reason;             // why opening, a write or the commit failed ("The disk is full.")
    AtomicWriteNote* note;          // told what stood there and each step; may be null
};

// Creates the temporary file beside `path`; false when the folder cannot be written to or the path
// is not a regular file. `note`, when given, is told what stood there and how far the write goes
// (atomic_target.h).
bool OpenAtomicStream(AtomicStream& stream, const std::string& path, AtomicWriteNote* note = nullptr);
// Hands the bytes to the disk at once (callers gather them in blocks of their own); a write that fails
// or takes no byte is remembered, and the bytes after it are not written.
void AppendAtomicStream(AtomicStream& stream, std::string_view bytes);
// Flushes, syncs, renames over the target and closes. False, with the temporary file removed and the
// target untouched, when any write, the flush, the sync or the rename failed; false too, the new file
// in place, when the disk did not confirm the folder's flush after the rename (`reason` says so).
bool CommitAtomicStream(AtomicStream& stream);
// Closes and removes the temporary file; the target is untouched.
void AbandonAtomicStream(AtomicStream& stream);

}  // namespace tavrin::platform
