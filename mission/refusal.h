// The one way the composition rules write a refusal: the whole sentence into the caller's buffer,
// cut on a whole UTF-8 character; nothing for a null or empty buffer.
#pragma once
#include <cstddef>
#include <string_view>

#include "engine/core/text_field.h"

namespace tavrin::mission {

inline void SetRefusal(char* message, size_t messageSize, std::string_view sentence) {
    if (message != nullptr && messageSize > 0) engine::core::CopyTextField(message, messageSize, sentence);
}

}  // namespace tavrin::mission
