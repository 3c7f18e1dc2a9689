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
    // Sentences hold no digits: a key with one that shows in a sentence was leaked into it, while a
    // key of letters alone may be a word of the sentence by chance.
    const bool keyLike = config.apiKey.size() >= 6 && config.apiKey.find_first_of("0123456789") != std::string::npos;
    if (keyLike && config.errorText.find(config.apiKey) != std::string::npos) std::abort();
    if (AssistConfigIsComplete(config) && (config.model.empty() || config.endpoint.empty())) std::abort();
    return 0;
}
