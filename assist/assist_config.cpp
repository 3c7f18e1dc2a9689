// Assistant connection settings from the environment and the nearest ".env".
#include "assist/assist_config.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/ascii_text.h"
#include "engine/core/regular_file.h"
#include "engine/core/text_field.h"
#include "platform/folders.h"
#include "platform/http_client.h"
#include "platform/message.h"
#include "ui/dev_switches.h"

namespace tavrin::assist {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text

using engine::core::LowerAscii;
using engine::core::TrimWhitespace;

// Finds the assistant's connection settings and turns them into one AssistConfig.
// ResolveAssistConfig runs ResolveAssistConfigFrom, which tries the environment and then the
// ".env" of each folder in order; ReadTrustedDotEnv checks and reads a file, and the parsers here
// turn its lines into a map. The first map that holds a key goes alone to BuildAssistConfig, which
// fills in defaults and puts a problem into errorText instead of failing. No state is kept between
// calls, so each call looks at the environment and files again. The last functions word a finished
// record for display.
bool ParseDotEnvLine(const std::string& line, std::string& key, std::string& value) {
    const std::string trimmed(TrimWhitespace(line));
    if (trimmed.empty() || trimmed[0] == '#') return false;
    const size_t equals = trimmed.find('=');
    // The first '=' splits the line, so a value may hold more of them: "A=b=c" gives "A" and
    // "b=c".
    if (equals == std::string::npos || equals == 0) return false;
    std::string parsedKey(TrimWhitespace(std::string_view(trimmed).substr(0, equals)));
    std::string parsedValue(TrimWhitespace(std::string_view(trimmed).substr(equals + 1)));
    // Two characters are needed so that a lone quote is not taken as both ends of a pair. Trimming
    // came earlier, so spaces inside the quotes stay.
    if (parsedValue.size() >= 2) {
        const char first = parsedValue.front();
        const char last = parsedValue.back();
        if ((first == '"' && last == '"') || (first == '\'' && last == '\''))
            parsedValue = parsedValue.substr(1, parsedValue.size() - 2);
    }
    if (parsedKey.empty()) return false;
    // The outputs are written only here; a rejected line leaves both as they were.
    key = std::move(parsedKey);
    value = std::move(parsedValue);
    return true;
}

DotEnvMap ParseDotEnvText(const std::string& text) {
    DotEnvMap map;
    std::string key;
    std::string value;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // "KEY=" counts as a definition and stores an empty text, which also replaces an earlier
        // value of that key.
        if (ParseDotEnvLine(text.substr(start, end - start), key, value)) map[key] = value;
        start = end + 1;
    }
    return map;
}

namespace {

void IgnoredFile(const std::string& path, const char* why, char* message, size_t messageSize) {
    char line[1024];
    std::snprintf(line, sizeof line, "Ignored the settings file %s: %s", QuotedForSentence(path).c_str(), why);
    platform::SetMessage(message, messageSize, line);
}

// Closes the file on every way out of ReadTrustedDotEnv; -1 means nothing to close. Keep one
// owner, since a copy would close the same number twice.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The only names EnvironmentSettings asks for. A setting added to BuildAssistConfig but not here
// would work from a ".env" and be ignored in the environment.
const char* const kSettingNames[] = {"TAVRIN_ASSIST_PROVIDER", "TAVRIN_ASSIST_API_KEY", "TAVRIN_ASSIST_MODEL",
                                     "TAVRIN_ASSIST_ENDPOINT"};

bool HoldsKey(const DotEnvMap& map) {
    const auto found = map.find("TAVRIN_ASSIST_API_KEY");
    return found != map.end() && !found->second.empty();
}

}  // namespace

bool ReadTrustedDotEnv(const std::string& path, DotEnvMap& map, char* message, size_t messageSize) {
    // Cleared first because the caller tells a missing file from an ignored one by whether the
    // message is empty.
    platform::SetMessage(message, messageSize, "");
    if (path.empty()) return false;
    // Opened first and checked through the open descriptor, so what is checked is what is read. Not
    // blocking: a FIFO of that name must not hang mission set-up.
    FileDescriptor file;
    uint64_t size = 0;
    engine::core::RegularFileRefusal refusal = engine::core::RegularFileRefusal_None;
    file.fd = engine::core::OpenRegularFileDescriptor(path.c_str(), kMaxDotEnvBytes, size, refusal);
    struct stat info {};
    // fstat runs only when the open succeeded; its failure joins the unreadable case below.
    if (refusal == engine::core::RegularFileRefusal_None && ::fstat(file.fd, &info) != 0)
        refusal = engine::core::RegularFileRefusal_Unreadable;
    const char* why = nullptr;
    switch (refusal) {
    case engine::core::RegularFileRefusal_None: break;
    case engine::core::RegularFileRefusal_Missing: return false;
    case engine::core::RegularFileRefusal_NotRegular: why = "it is not a regular file."; break;
    case engine::core::RegularFileRefusal_TooLarge: why = "it is larger than 64 KiB."; break;
    case engine::core::RegularFileRefusal_Unreadable:
        // ENOTDIR means part of the path is not a folder, so there is no such file and nothing to
        // report. Put no call that may change errno before this test.
        if (errno == ENOTDIR) return false;
        why = "it could not be read.";
        break;
    }
    // The first reason found is the one reported. For the write bits, mode 0644 passes, while 0664
    // is refused for its group bit.
    if (why == nullptr && info.st_uid != ::geteuid()) why = "it is not owned by you.";
    else if (why == nullptr && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) why = "others may write to it.";
    std::string text;
    if (why == nullptr) {
        // The limit is applied again while reading, because the file may have grown since its size
        // was checked.
        refusal = engine::core::ReadDescriptorUpTo(file.fd, kMaxDotEnvBytes, text);
        if (refusal == engine::core::RegularFileRefusal_TooLarge) why = "it is larger than 64 KiB.";
        else if (refusal != engine::core::RegularFileRefusal_None) why = "it could not be read.";
    }
    if (why != nullptr) {
        IgnoredFile(path, why, message, messageSize);
        return false;
    }
    // The caller's map is replaced only after every check has passed.
    map = ParseDotEnvText(text);
    return true;
}

std::vector<std::string> DotEnvFolders() {
    return {platform::StartFolder().string(), platform::AppDataFolder().string()};
}

DotEnvMap EnvironmentSettings() {
    DotEnvMap map;
    for (const char* name : kSettingNames) {
        std::string value = ui::GetEnvString(name);
        if (!value.empty()) map[name] = std::move(value);
    }
    return map;
}

// Later checks depend on earlier choices: the provider decides the default endpoint and model, and
// only then is the record tested for what is lacking.
AssistConfig BuildAssistConfig(const DotEnvMap& map, const std::string& source) {
    AssistConfig config;
    config.source = source;
    const auto setting = [&map](const char* name) {
        const auto found = map.find(name);
        return found == map.end() ? std::string() : found->second;
    };
    const std::string providerText = LowerAscii(setting("TAVRIN_ASSIST_PROVIDER"));
    if (providerText.empty() || providerText == "groq") {
        config.provider = AssistProvider_Groq;
    } else if (providerText == "anthropic") {
        config.provider = AssistProvider_Anthropic;
    } else {
        // Returns with the provider still AssistProvider_None and the key not copied, so
        // AssistConfigIsComplete is false.
        config.errorText = "TAVRIN_ASSIST_PROVIDER is set to something I do not recognise. Use groq or anthropic.";
        return config;
    }
    config.apiKey = setting("TAVRIN_ASSIST_API_KEY");
    config.model = setting("TAVRIN_ASSIST_MODEL");
    config.endpoint = setting("TAVRIN_ASSIST_ENDPOINT");
    if (config.endpoint.empty())
        config.endpoint = config.provider == AssistProvider_Anthropic ? kAnthropicDefaultEndpoint : kGroqDefaultEndpoint;
    // Only Anthropic has a default model. With Groq an empty model stays empty and becomes the "No
    // assistant model" sentence below.
    if (config.model.empty() && config.provider == AssistProvider_Anthropic) config.model = kAnthropicDefaultModel;
    char refusal[256] = "";
    // A URL that does not parse at all is left to the first request's own sentence; one that parses
    // but would send the key in clear text, or carries credentials, is refused before anything is sent.
    const bool endpointRefused = platform::IsUsableHttpUrl(config.endpoint) &&
                                 !platform::CheckEndpointUrl(config.endpoint, refusal, sizeof refusal);
    // One sentence is kept, in this order: key, model, endpoint. With both key and model absent,
    // the engineer is told about the key first.
    if (config.apiKey.empty())
        config.errorText = "No assistant API key is set. Put TAVRIN_ASSIST_API_KEY in your .env file to connect one.";
    else if (config.model.empty())
        config.errorText =
            "No assistant model is set. Put TAVRIN_ASSIST_MODEL in your .env file, naming a model this provider offers.";
    else if (endpointRefused)
        config.errorText = refusal;
    return config;
}

AssistConfig ResolveAssistConfigFrom(const std::vector<std::string>& folders, std::vector<std::string>& logLines) {
    // The key and the settings it goes with come from one place: a file that only names an endpoint
    // must never receive a key kept somewhere else.
    const DotEnvMap environment = EnvironmentSettings();
    if (HoldsKey(environment)) return BuildAssistConfig(environment, kEnvironmentSource);
    std::vector<std::string> seen;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string path = (std::filesystem::path(folder) / ".env").string();
        bool repeated = false;
        // Paths are compared as text, so two spellings of one folder count as two files.
        for (const std::string& earlier : seen) repeated = repeated || earlier == path;
        if (repeated) continue;  // started in the configuration folder: one file, read once
        seen.push_back(path);
        DotEnvMap map;
        char message[1024];
        if (ReadTrustedDotEnv(path, map, message, sizeof message)) {
            // A file without a key is passed over whole: its provider, model and endpoint are
            // dropped and the search goes on.
            if (HoldsKey(map)) return BuildAssistConfig(map, path);
        } else if (message[0] != '\0') {
            logLines.push_back(message);
        }
    }
    // No key anywhere: what the environment says still picks the provider and its sentence.
    return BuildAssistConfig(environment, kEnvironmentSource);
}

AssistConfig ResolveAssistConfig(const std::vector<std::string>& folders) {
    std::vector<std::string> logLines;
    AssistConfig config = ResolveAssistConfigFrom(folders, logLines);
    for (const std::string& line : logLines) std::fprintf(stderr, "[Tavrin] %s\n", line.c_str());
    return config;
}

// With home "/home/user", the source "/home/user/x/.env" becomes "~/x/.env"; the slash after the
// home folder is kept from the source. An empty source reads as the environment.
std::string SourceName(const std::string& source) {
    if (source.empty() || source == kEnvironmentSource) return kEnvironmentSource;
    std::string home = platform::HomeFolder().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();  // HOME=/home/user/ is the same folder
    // Only a path inside the home folder is shortened: /home/user2 is a sibling of /home/user.
    if (!home.empty() && home != "/" && source.size() > home.size() && source.compare(0, home.size(), home) == 0 &&
        source[home.size()] == '/')
        return "~" + source.substr(home.size());
    return source;
}

std::string AssistSettingsSourceText(const AssistConfig& config) { return "settings from " + SourceName(config.source); }

const char* AssistProviderName(int32_t provider) {
    switch (provider) {
    case AssistProvider_Groq: return "Groq";
    case AssistProvider_Anthropic: return "Anthropic";
    default: return "None";
    }
}

// The endpoint is not tested itself: BuildAssistConfig fills an empty one, and a refused one shows
// in errorText.
bool AssistConfigIsComplete(const AssistConfig& config) {
    return config.provider != AssistProvider_None && !config.apiKey.empty() && !config.model.empty() &&
           config.errorText.empty();
}

}  // namespace tavrin::assist
