// libFuzzer entry: the recent missions' section of the settings file, line by line as the settings
// reader hands it over. The list stays within its twelve entries, and what it holds writes a section
// that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "screens/recent/recent_missions.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tavrin::screens;

namespace {

std::unique_ptr<LauncherState> Read(const std::string& text) {
    auto state = std::make_unique<LauncherState>();
    InitLauncherState(*state);
    bool continuation = false;
    if (!OpenRecentSection(*state, continuation, "Recent")) std::abort();
    tavrin::fuzz::ForEachSettingsLine(text, [&](const char* line) { ReadRecentLine(*state, continuation, line); });
    if (state->entryCount < 0 || state->entryCount > kMaxRecentMissions) std::abort();
    return state;
}

bool CouldBeTemplateId(const char* key) {
    if (std::string(key) == "-") return false;
    for (; *key != '\0'; ++key) {
        const unsigned char c = static_cast<unsigned char>(*key);
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::string Write(const LauncherState& state) {
    std::string text;
    AppendRecentSection(state, "TavrinLauncher", text);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto state = Read(std::string(reinterpret_cast<const char*>(data), size));
    for (int32_t i = 0; i < state->entryCount; ++i) {
        RecentTitle(state->entries[i]);
        RecentSubtitle(state->entries[i]);
        RecentStartDateText(state->entries[i]);
        // The older one-line form's key "-" is written as the current form's "no key", so it cannot
        // come back whole; no template id is like that. (A key holding a blank, a bar or a control
        // character is refused by the reader in either form.)
        if (!CouldBeTemplateId(state->entries[i].key)) return 0;
    }
    const std::string written = Write(*state);
    if (Write(*Read(written)) != written) std::abort();
    return 0;
}
