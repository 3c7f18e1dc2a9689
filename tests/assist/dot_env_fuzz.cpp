// libFuzzer entry: a ".env" file through the assistant's settings reader. The key it reads never shows
// in the sentence it gives, and a record it calls complete names a provider, a model and an endpoint.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assist/assist_config.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tavrin::assist;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file alone decides: the process's own settings would hide it.
    static const bool cleared = [] {
        for (const char* name : {"TAVRIN_ASSIST_PROVIDER", "TAVRIN_ASSIST_MODEL", "TAVRIN_ASSIST_API_KEY",
                                 "TAVRIN_ASSIST_ENDPOINT"})
            unsetenv(name);
        return true;
    }();
    (void)cleared;
    const std::string path = tavrin::fuzz::WriteFuzzInput(data, size, ".env");
    if (path.empty()) return 0;
    DotEnvMap map;
    ReadTrustedDotEnv(path, map, nullptr, 0);
    const AssistConfig config = BuildAssistConfig(map, path);
    // A key that shows in the sentence was leaked into it only if it goes when the key is another of the
    // same length: the same letters may stand in the sentence's own words ("this computer (127.0.0.1")
    // or in another value it quotes (the endpoint).
    if (config.apiKey.size() >= 6 && config.errorText.find(config.apiKey) != std::string::npos) {
        std::string otherKey = config.apiKey;
        for (char& c : otherKey) c = c == 'Q' ? 'R' : 'Q';  // differs at every place
        DotEnvMap other = map;
        other["TAVRIN_ASSIST_API_KEY"] = otherKey;
        if (BuildAssistConfig(other, path).errorText.find(config.apiKey) == std::string::npos) std::abort();
    }
    if (AssistConfigIsComplete(config) && (config.model.empty() || config.endpoint.empty())) std::abort();
    return 0;
}
