// Test helper: a save through the streamed writer, its text given in two parts as a writer of rows
// gives it, with the writer's sentence in `reason` when it is not done.
#pragma once
#include <string>

#include "platform/atomic_stream.h"

namespace tavrin::platform::testing {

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
