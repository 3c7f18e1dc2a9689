// libFuzzer entry: the session reader on arbitrary bytes; whatever it accepts must write and read back.
#include "files/session_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tavrin::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SavedMissionState state;
    InitSavedMissionState(state);
    std::string message;
    if (!ParseSessionText(std::string_view(reinterpret_cast<const char*>(data), size), state, message)) {
        if (message.empty()) std::abort();  // every refusal says why
        return 0;
    }
    SavedMissionState again;
    InitSavedMissionState(again);
    if (!ParseSessionText(BuildSessionText(state), again, message)) std::abort();
    if (BuildSessionText(again) != BuildSessionText(state)) std::abort();
    return 0;
}
