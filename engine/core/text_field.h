// UTF-8 text in fixed-size character fields.
// Every fixed field in the application's records is filled through CopyTextField so that a cut never
// splits a multi-byte character and the field is always zero-terminated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::engine::core {

// The room a record keeps for one sentence the program says (a status line, a save's message, a
// notice): two paths of the system's longest (4096 bytes each) and the words around them, so a
// sentence is cut only past what any real one holds.
constexpr size_t kSentenceBytes = 2 * 4096 + 1024;

// Longest prefix of `text` of at most `maxBytes` bytes that ends on a whole UTF-8 character.
size_t Utf8CutLength(std::string_view text, size_t maxBytes);

// Copies `text` into `field` (capacity `fieldSize` bytes including the terminator), cut at the last
// whole character that fits, and zero-fills the rest. Returns false when the text had to be cut.
bool CopyTextField(char* field, size_t fieldSize, std::string_view text);

// The same for a fixed array field; a null `text` leaves the field empty.
template <size_t N>
bool CopyTextField(char (&field)[N], const char* text) {
    return CopyTextField(field, N, text != nullptr ? std::string_view(text) : std::string_view());
}

// The same, but a text that does not fit ends in "…" within the field, so a cut title reads as cut
// (cut on a whole character, with no space left before the mark). Every title that goes into a
// fixed field, whatever it comes from, is copied through this. Returns false when the text had to be cut.
bool CopyTextFieldMarkingCut(char* field, size_t fieldSize, std::string_view text);

template <size_t N>
bool CopyTextFieldMarkingCut(char (&field)[N], const char* text) {
    return CopyTextFieldMarkingCut(field, N, text != nullptr ? std::string_view(text) : std::string_view());
}

// The control character that starts at `at` (C0, DEL, or C1: U+0080 to U+009F, the bytes C2 80 to
// C2 9F), as its code point; -1 for any other character and at the end.
int ControlCharacterAt(std::string_view text, size_t at);
// True when `text` holds a control character of any of those kinds.
bool HoldsControlCharacter(std::string_view text);

// `text` as a sentence quotes it, between double quotes: every control character written as its
// escape ("\u001b", "\u009b"), so no text from outside moves a terminal's cursor or hides what the
// sentence says, in the log or in the window; cut on a whole character once more than `maxBytes` of
// it were shown, and `cutMark` put after it then (whole by default). Every sentence that quotes outside
// text (a name a file gives, a file's name, a link's target) quotes it so.
std::string QuotedForSentence(std::string_view text, size_t maxBytes = SIZE_MAX, std::string_view cutMark = "...");

// A sentence as it goes on after a colon ("... could not be opened: it is a device, not a file."): its
// first word in lower case when it is an ordinary capitalised word ("It" → "it", "A folder" → "a folder");
// a word in capitals ("PDF", "X11") and anything else are kept as they are.
std::string SentenceAfterColon(std::string_view sentence);

// A time that passed as a sentence says it: "2.5 seconds", tenths below ten seconds, whole ones above.
std::string SecondsInWords(double seconds);

// Length of a fixed field's text: up to the first zero byte, never past the field.
size_t TextFieldLength(const char* field, size_t fieldSize);

// Copies the line of `text` that starts at `cursor` into `line` as fgets would (with its '\n', cut to
// `lineSize` - 1 bytes and zero-terminated) and moves `cursor` past the whole line; the rest of a
// line too long for `line` is dropped. False when `cursor` is at the end. Line-based readers parse
// a file read whole through the bounded reader (engine/core/regular_file.h) with it.
bool NextTextLine(std::string_view text, size_t& cursor, char* line, size_t lineSize);

}  // namespace tavrin::engine::core
