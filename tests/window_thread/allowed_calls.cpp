// The two short lists of file calls the window's thread may still make in the engineer's folders.
// Every other such call fails the test it happens in (window_thread_watch.h).
#include <array>
#include <cstring>

#include "tests/window_thread/window_thread_watch.h"

namespace tavrin::testing {

namespace {

struct AllowedEntry {
    const char* where;  // a shared library's file name, or a source file and function of the program
    const char* why;
    const char* folder = nullptr;  // when set, only a path with a part that begins so (a folder's name)
};

// A library's own call the program cannot move: made inside the library while the program asks it for
// something else, on the thread the library must be called on ("where" names the library's file), and
// the one call of the program's that stays on its frame by design ("where" names its place).
const AllowedEntry kLibraryCalls[] = {
    // As the interface's back end makes its mouse cursors (glfwCreateStandardCursor, at the window's
    // set-up), the X cursor library looks for the engineer's cursor theme under ~/.icons. GLFW must make
    // them on the thread that owns the window; the program never names the file.
    {"libXcursor.so", "the X cursor library reads the cursor theme under ~/.icons as the cursors are made"},
    // Mesa's GL driver keeps the shader programs it compiled in a cache of its own under the cache folder
    // (XDG_CACHE_HOME, else ~/.cache), and looks there as a program is compiled and linked: at the first
    // frame, and as each mission builds its renderer. The driver runs on the thread that holds the GL
    // context, the window's; the program never names the file. Only that folder is allowed (and the
    // single-file cache later versions keep beside it, "mesa_shader_cache_db"): anything else the driver
    // opened in the engineer's folders would still fail.
    {"_dri.so", "Mesa's GL driver reads and writes its shader cache as programs are compiled", "mesa_shader_cache"},
    // Not a library's, and not to be moved: the developer capture (TAVRIN_DEV_CAPTURE) writes the frame it
    // shows where the developer named, on that frame, and the program then ends. No engineer's run makes it.
    {"ui/dev_switches.cpp tavrin::ui::CaptureDevFrame", "the developer capture writes its picture on its frame"},
};

// NOT YET MOVED: calls of the program's own that still run on the window's thread, each until the
// change named moves it beside the frame. An entry matches when the place ("file function", as the
// report names it) is among the program's frames the call came from. Remove an entry once its change
// has landed: the call then fails the test that makes it.
// None at present.
const std::array<AllowedEntry, 0> kNotYetMoved{};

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
        // The function as written, or with what the report adds after its name ("[abi:cxx11]", "<T>").
        const char* after = name != nullptr ? name + 1 + functionLength : nullptr;
        if (std::strncmp(frame, where, fileLength) == 0 && frame[fileLength] == ':' && name != nullptr &&
            after <= end && std::strncmp(name + 1, function, functionLength) == 0 &&
            (after == end || *after == '[' || *after == '<'))
            return true;
        frame = next != nullptr ? next + 4 : nullptr;
    }
    return false;
}

// Whether a part of `path` begins with `folder` ("/home/e/.cache/mesa_shader_cache/0c/..." has
// "mesa_shader_cache").
bool HasFolder(const char* path, const char* folder) {
    for (const char* at = std::strstr(path, folder); at != nullptr; at = std::strstr(at + 1, folder))
        if (at > path && at[-1] == '/') return true;
    return false;
}

}  // namespace

const char* AllowedLibraryCall(const CallOrigin& origin, const char* path) {
    for (const AllowedEntry& entry : kLibraryCalls) {
        const bool place = std::strchr(entry.where, ' ') != nullptr;
        if (entry.folder != nullptr && (path == nullptr || !HasFolder(path, entry.folder))) continue;
        if (place ? MatchesPlace(origin.text, entry.where) : std::strstr(origin.library, entry.where) != nullptr)
            return entry.where;
    }
    return nullptr;
}

const char* NotYetMovedCall(const CallOrigin& origin) {
    for (const AllowedEntry& entry : kNotYetMoved)
        if (MatchesPlace(origin.text, entry.where)) return entry.where;
    return nullptr;
}

}  // namespace tavrin::testing
