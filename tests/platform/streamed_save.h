// Test helper: a save through each of the two writers, with the writer's sentence in `reason` when it
// is not done: the whole-file writer, and the streamed writer given the text in two parts as a writer
// of rows gives it.
#pragma once
#include <string>

#include "platform/atomic_file.h"
#include "platform/atomic_stream.h"

namespace tavrin::platform::testing {

inline bool SaveWhole(const std::string& path, const std::string& text, std::string& reason) {
    return TryWriteFileAtomically(path, text, reason);
}

inline bool SaveStreamed(const std::string& path, const std::string& text, std::string& reason) {
    AtomicStream stream{};
    if (!OpenAtomicStream(stream, path)) {
        reason = stream.reason;
        return false;
    }
    AppendAtomicStream(stream, text.substr(0, text.size() / 2));
    AppendAtomicStream(stream, text.substr(text.size() / 2));
    const bool done = CommitAtomicStream(stream);
    reason = stream.reason;
    return done;
}

}  // namespace tavrin::platform::testing
