// Assistant connection settings from the environment and the nearest ".env".
#include "assist/assist_config.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/ascii_text.h"
#include "platform/folders.h"
#include "platform/http_client.h"
#include "platform/message.h"
#include "ui/dev_switches.h"

namespace tavrin::assist {

using engine::core::LowerAscii;
using engine::core::TrimWhitespace;

bool ParseDotEnvLine(const std::string& line, std::string& key, std::string& value) {
    const std::string trimmed(TrimWhitespace(line));
    if (trimmed.empty() || trimmed[0] == '#') return false;
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    std::string parsedKey(TrimWhitespace(std::string_view(trimmed).substr(0, equals)));
    std::string parsedValue(TrimWhitespace(std::string_view(trimmed).substr(equals + 1)));
    if (parsedValue.size() >= 2) {
        const char first = parsedValue.front();
        const char last = parsedValue.back();
        if ((first == '"' && last == '"') || (first == '\'' && last == '\''))
            parsedValue = parsedValue.substr(1, parsedValue.size() - 2);
    }
    if (parsedKey.empty()) return false;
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
        if (ParseDotEnvLine(text.substr(start, end - start), key, value)) map[key] = value;
        start = end + 1;
    }
    return map;
}

namespace {

void IgnoredFile(const std::string& path, const char* why, char* message, size_t messageSize) {
    char line[1024];
    std::snprintf(line, sizeof line, "Ignored the settings file %s: %s", path.c_str(), why);
    platform::SetMessage(message, messageSize, line);
}

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool ReadTrustedDotEnv(const std::string& path, DotEnvMap& map, char* message, size_t messageSize) {
    platform::SetMessage(message, messageSize, "");
    if (path.empty()) return false;
    // Opened first and checked through the open descriptor, so what is checked is what is read. Not
    // blocking: a FIFO of that name must not hang mission set-up.
    FileDescriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return false;
        IgnoredFile(path, "it could not be read.", message, messageSize);
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        IgnoredFile(path, "it could not be read.", message, messageSize);
        return false;
    }
    const char* refusal = nullptr;
    if (!S_ISREG(info.st_mode)) refusal = "it is not a regular file.";
    else if (info.st_uid != ::geteuid()) refusal = "it is not owned by you.";
    else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) refusal = "others may write to it.";
    else if (static_cast<size_t>(info.st_size) > kMaxDotEnvBytes) refusal = "it is larger than 64 KiB.";
    if (refusal) {
        IgnoredFile(path, refusal, message, messageSize);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + static_cast<size_t>(n) > kMaxDotEnvBytes) {
            IgnoredFile(path, n < 0 ? "it could not be read." : "it is larger than 64 KiB.", message, messageSize);
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    map = ParseDotEnvText(text);
    return true;
}

std::vector<std::string> DotEnvFolders() {
    return {platform::StartFolder().string(), platform::AppDataFolder().string()};
}

std::string LookupSetting(const DotEnvMap& map, const char* name) {
    std::string fromEnvironment = ui::GetEnvString(name);
    if (!fromEnvironment.empty()) return fromEnvironment;
    const auto found = map.find(name);
    return found == map.end() ? std::string() : found->second;
}

AssistConfig BuildAssistConfig(const DotEnvMap& map) {
    AssistConfig config;
    const std::string providerText = LowerAscii(LookupSetting(map, "TAVRIN_ASSIST_PROVIDER"));
    if (providerText.empty() || providerText == "groq") {
        config.provider = AssistProvider_Groq;
    } else if (providerText == "anthropic") {
        config.provider = AssistProvider_Anthropic;
    } else {
        config.errorText = "TAVRIN_ASSIST_PROVIDER is set to something I do not recognise. Use groq or anthropic.";
        return config;
    }
    config.apiKey = LookupSetting(map, "TAVRIN_ASSIST_API_KEY");
    config.model = LookupSetting(map, "TAVRIN_ASSIST_MODEL");
    config.endpoint = LookupSetting(map, "TAVRIN_ASSIST_ENDPOINT");
    if (config.endpoint.empty())
        config.endpoint = config.provider == AssistProvider_Anthropic ? kAnthropicDefaultEndpoint : kGroqDefaultEndpoint;
    if (config.model.empty() && config.provider == AssistProvider_Anthropic) config.model = kAnthropicDefaultModel;
    char refusal[256] = "";
    // A URL that does not parse at all is left to the first request's own sentence; one that parses
    // but would send the key in clear text, or carries credentials, is refused before anything is sent.
    const bool endpointRefused = platform::IsUsableHttpUrl(config.endpoint) &&
                                 !platform::CheckEndpointUrl(config.endpoint, refusal, sizeof refusal);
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
    DotEnvMap merged;
    std::vector<std::string> seen;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const std::string path = (std::filesystem::path(folder) / ".env").string();
        bool repeated = false;
        for (const std::string& earlier : seen) repeated = repeated || earlier == path;
        if (repeated) continue;  // started in the configuration folder: one file, read once
        seen.push_back(path);
        DotEnvMap map;
        char message[1024];
        if (ReadTrustedDotEnv(path, map, message, sizeof message)) {
            merged.insert(map.begin(), map.end());  // keys an earlier folder set stay as they are
        } else if (message[0] != '\0') {
            logLines.push_back(message);
        }
    }
    return BuildAssistConfig(merged);
}

AssistConfig ResolveAssistConfig() {
    std::vector<std::string> logLines;
    AssistConfig config = ResolveAssistConfigFrom(DotEnvFolders(), logLines);
    for (const std::string& line : logLines) std::fprintf(stderr, "[Tavrin] %s\n", line.c_str());
    return config;
}


const char* AssistProviderName(int32_t provider) {
    switch (provider) {
    case AssistProvider_Groq: return "Groq";
    case AssistProvider_Anthropic: return "Anthropic";
    default: return "None";
    }
}

bool AssistConfigIsComplete(const AssistConfig& config) {
    return config.provider != AssistProvider_None && !config.apiKey.empty() && !config.model.empty() &&
           config.errorText.empty();
}

}  // namespace tavrin::assist
