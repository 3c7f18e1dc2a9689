// Transcript: a fixed ring-less list that drops its oldest entry when full.
#include "assist/transcript.h"

#include <cstring>

#include "engine/core/text_field.h"

namespace tavrin::assist {

namespace {

// Zeroes the whole text, not just its first byte, so nothing of an earlier entry stays behind the
// terminator when the record is copied whole.
void ClearEntry(TranscriptEntry& entry) {
    entry.role = TranscriptRole_Notice;
    std::memset(entry.text, 0, sizeof entry.text);
}

}  // namespace

void InitTranscript(Transcript& transcript) {
    for (TranscriptEntry& entry : transcript.entries) ClearEntry(entry);
    transcript.count = 0;
}

void AppendTranscriptEntry(Transcript& transcript, uint8_t role, const char* text) {
    // A count outside 0..24 would index past the array, so the list starts over from empty.
    if (transcript.count < 0 || transcript.count > kTranscriptCapacity) transcript.count = 0;
    if (transcript.count == kTranscriptCapacity) {
        // Source and target overlap, hence memmove: entries 1..23 move to 0..22, and slot 23 takes
        // the new one.
        std::memmove(&transcript.entries[0], &transcript.entries[1],
                     sizeof(TranscriptEntry) * (kTranscriptCapacity - 1));
        transcript.count = kTranscriptCapacity - 1;
    }
    TranscriptEntry& slot = transcript.entries[transcript.count];
    ClearEntry(slot);
    transcript.count += 1;
    slot.role = role;
    engine::core::CopyTextField(slot.text, sizeof slot.text, text ? text : "");
}

}  // namespace tavrin::assist
