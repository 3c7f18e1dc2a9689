#include "files/text_file.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/message.h"

namespace tavrin::files {

bool WriteTextFile(const char* path, std::string_view text, char* message, size_t messageSize) {
    if (!path || !*path) {
        platform::SetMessage(message, messageSize, "The file could not be opened for writing.");
        return false;
    }
    const std::string target = path;
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        platform::SetMessage(message, messageSize, "The file could not be opened for writing.");
        return false;
    }
    char writeMessage[256];
    if (!platform::WriteFileAtomically(target, text, writeMessage, sizeof writeMessage)) {
        platform::SetMessage(message, messageSize, writeMessage);  // says why after the sentence
        return false;
    }
    return true;
}

}  // namespace tavrin::files
