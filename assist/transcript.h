// The conversation of one mission: up to 24 entries, the oldest first, each a role and a text.
// A plain record: the agent service copies it whole into every request.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tavrin::assist {

constexpr int32_t kTranscriptCapacity = 24;
constexpr size_t kTranscriptTextBytes = 2048;  // at most 2,047 bytes of UTF-8 and a terminator

enum TranscriptRole : uint8_t {
    TranscriptRole_User = 0,       // the engineer
    TranscriptRole_Assistant = 1,
    TranscriptRole_Notice = 2,     // the workspace reporting what happened
};

struct TranscriptEntry {
    uint8_t role;                     // TranscriptRole
    char text[kTranscriptTextBytes];  // UTF-8, zero-terminated
};

// Slots beyond `count` carry the role notice and an empty text.
struct Transcript {
    TranscriptEntry entries[kTranscriptCapacity];
    int32_t count;  // 0..24
};

// The count limited to 0..24, for readers of a transcript that came from elsewhere.
inline int32_t TranscriptEntryCount(const Transcript& transcript) {
    return transcript.count < 0 ? 0 : (transcript.count > kTranscriptCapacity ? kTranscriptCapacity : transcript.count);
}

// Every slot a notice with an empty text, count 0.
void InitTranscript(Transcript& transcript);
// Appends one entry; a full transcript drops its oldest entry first. The text (null: empty) is cut at
// 2,047 bytes on a whole UTF-8 character.
void AppendTranscriptEntry(Transcript& transcript, uint8_t role, const char* text);

}  // namespace tavrin::assist
