#include "platform/atomic_stream.h"

#include <unistd.h>

#include "platform/atomic_file.h"

namespace tavrin::platform {

bool OpenAtomicStream(AtomicStream& stream, const std::string& path, AtomicWriteNote* note) {
    stream = {};
    stream.note = note;
    if (!ResolveAtomicTarget(path, stream.target, stream.reason)) {
        NoteWriteStep(note, AtomicStep_Failed);
        return false;
    }
    NoteFileBefore(note, stream.target.exists ? AtomicBefore_Stood : AtomicBefore_Missing);
    NoteWriteStep(note, AtomicStep_Begun);
    const int fd = CreateAtomicTemporary(stream.target, stream.temporary, stream.reason);
    if (fd < 0) {
        NoteWriteStep(note, AtomicStep_Failed);
        return false;
    }
    stream.descriptor = fd;
    stream.open = true;
    return true;
}

// The bytes go straight to the descriptor through the one write loop (no stdio buffer: the C library's
// own loop asks again for ever when a write takes no byte).
void AppendAtomicStream(AtomicStream& stream, std::string_view bytes) {
    if (!stream.open || stream.failed || bytes.empty()) return;
    if (!WriteAll(stream.descriptor, bytes, stream.reason)) stream.failed = true;
}

bool CommitAtomicStream(AtomicStream& stream) {
    if (!stream.open) return false;
    bool ok = !stream.failed;
    if (ok) {
        ok = ReplaceWithTemporary(stream.descriptor, stream.temporary, stream.target, stream.reason, AtomicFlush_Disk,
                                  stream.note) == AtomicWrite_Done;
    } else {
        RemoveAtomicTemporary(stream.temporary);
        NoteWriteStep(stream.note, AtomicStep_Failed);
    }
    ::close(stream.descriptor);
    stream.open = false;
    return ok;
}

void AbandonAtomicStream(AtomicStream& stream) {
    if (stream.open) {
        ::close(stream.descriptor);
        NoteWriteStep(stream.note, AtomicStep_Failed);
    }
    stream.open = false;
    RemoveAtomicTemporary(stream.temporary);
}

}  // namespace tavrin::platform
