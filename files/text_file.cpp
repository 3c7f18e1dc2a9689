#include "files/text_file.h"

#include <string>

#include "engine/core/text_field.h"
#include "platform/atomic_file.h"
#include "platform/atomic_target.h"
#include "platform/message.h"

namespace tavrin::files {

bool WriteTextFile(const char* path, std::string_view text, char* message, size_t messageSize,
                   platform::AtomicWriteNote* note) {
    if (!path || !*path) {
        platform::SetMessage(message, messageSize, "The file could not be opened for writing.");
        return false;
    }
    const std::string target = path;
    std::string reason;
    if (!platform::FolderTakesNewFiles(target, reason)) {
        platform::SetMessage(message, messageSize, "The file could not be opened for writing. " + reason);
        return false;
    }
    char writeMessage[engine::core::kSentenceBytes];
    if (!platform::WriteFileAtomically(target, text, writeMessage, sizeof writeMessage, note)) {
        platform::SetMessage(message, messageSize, writeMessage);  // says why after the sentence
        return false;
    }
    return true;
}

}  // namespace tavrin::files
