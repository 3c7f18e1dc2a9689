// The two short lists of file calls the window's thread may still make in the engineer's folders.
// Every other such call fails the test it happens in (window_thread_watch.h).
#include <cstring>

#include "tests/window_thread/window_thread_watch.h"

namespace tavrin::testing {

namespace {

struct AllowedEntry {
    const char* where;  // a shared library's file name, or a source file and function of the program
    const char* why;
};

// A library's own call the program cannot move: made inside the library while the program asks it for
// something else, on the thread the library must be called on.
const AllowedEntry kLibraryCalls[] = {
    {"", ""},
};

// NOT YET MOVED: calls of the program's own that still run on the window's thread, each until the
// change named moves it beside the frame. An entry matches when the place ("file function", as the
// report names it) is among the program's frames the call came from. Remove an entry once its change
// has landed: the call then fails the test that makes it.
const AllowedEntry kNotYetMoved[] = {
    {"", ""},
};

// Whether one of the frames of `text` ("file:line function <- file:line function ...") is `where`
// ("file function").
bool MatchesPlace(const char* text, const char* where) {
    const char* space = std::strchr(where, ' ');
    if (space == nullptr) return false;
    const size_t fileLength = static_cast<size_t>(space - where);
    const char* function = space + 1;
    const size_t functionLength = std::strlen(function);
    for (const char* frame = text; frame != nullptr && *frame != '\0';) {
        const char* next = std::strstr(frame, " <- ");
        const char* end = next != nullptr ? next : frame + std::strlen(frame);
        const char* name = std::strchr(frame, ' ');
        if (std::strncmp(frame, where, fileLength) == 0 && frame[fileLength] == ':' && name != nullptr && name < end &&
            static_cast<size_t>(end - name - 1) == functionLength && std::strncmp(name + 1, function, functionLength) == 0)
            return true;
        frame = next != nullptr ? next + 4 : nullptr;
    }
    return false;
}

}  // namespace

const char* AllowedLibraryCall(const CallOrigin& origin) {
    for (const AllowedEntry& entry : kLibraryCalls)
        if (entry.where[0] != '\0' && std::strstr(origin.library, entry.where) != nullptr) return entry.where;
    return nullptr;
}

const char* NotYetMovedCall(const CallOrigin& origin) {
    for (const AllowedEntry& entry : kNotYetMoved)
        if (MatchesPlace(origin.text, entry.where)) return entry.where;
    return nullptr;
}

}  // namespace tavrin::testing
