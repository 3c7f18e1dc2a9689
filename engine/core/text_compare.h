// Searching text the way people type it: ASCII letters compared without case, other bytes (and so
// every UTF-8 character outside ASCII) compared exactly.
#pragma once

namespace tavrin::engine::core {

// True when the query is empty or appears in the text, ASCII letters compared without case; a null
// text holds nothing.
bool ContainsIgnoringCase(const char* text, const char* query);

}  // namespace tavrin::engine::core
