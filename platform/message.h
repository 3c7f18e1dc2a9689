// The caller's message buffer: every platform operation that can fail writes one English sentence
// into a caller-supplied `char*` of a given size, cut on a whole UTF-8 character.
#pragma once
#include <cstddef>
#include <string_view>

#include "engine/core/text_field.h"

namespace tavrin::platform {

// Writes `text` into `message` (capacity `messageSize`); a null buffer or a size of 0 is allowed.
inline void SetMessage(char* message, size_t messageSize, std::string_view text) {
    if (message && messageSize > 0) engine::core::CopyTextField(message, messageSize, text);
}

}  // namespace tavrin::platform
