// Assistant connection settings from the environment and the nearest ".env".
#include "assist/assist_config.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/ui/dev_switches.h"

namespace tavrin::assist {

namespace {

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimmed(text[begin])) ++begin;
    while (end > begin && IsTrimmed(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

bool ParseDotEnvLine(const std::string& line, std::string& key, std::string& value) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') return false;
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos || equals == 0) return false;
    std::string parsedKey = Trim(trimmed.substr(0, equals));
    std::string parsedValue = Trim(trimmed.substr(equals + 1));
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

DotEnvMap ReadDotEnv(const std::string& path) {
    DotEnvMap map;
    if (path.empty()) return map;
    std::ifstream file(path);
    if (!file) return map;
    std::string line;
    std::string key;
    std::string value;
    while (std::getline(file, line))
        if (ParseDotEnvLine(line, key, value)) map[key] = value;
    return map;
}

std::string FindDotEnvFrom(const std::string& start) {
    namespace fs = std::filesystem;
    if (start.empty()) return {};
    fs::path folder(start);
    for (int visited = 0; visited < kDotEnvSearchFolders; ++visited) {
        const fs::path candidate = folder / ".env";
        std::error_code error;
        // Any entry of that name ends the search, a folder included: it stands for the file here.
        if (fs::symlink_status(candidate, error).type() != fs::file_type::not_found && !error)
            return candidate.string();
        const fs::path parent = folder.parent_path();
        if (parent.empty() || parent == folder) return {};
        folder = parent;
    }
    return {};
}

std::string FindDotEnv() {
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    if (error) return {};
    return FindDotEnvFrom(working.string());
}

std::string LookupSetting(const DotEnvMap& map, const char* name) {
    std::string fromEnvironment = app::GetEnvString(name);
    if (!fromEnvironment.empty()) return fromEnvironment;
    const auto found = map.find(name);
    return found == map.end() ? std::string() : found->second;
}

AssistConfig ReadAssistConfig(const std::string& path) {
    AssistConfig config;
    const DotEnvMap map = ReadDotEnv(path);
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
    if (config.apiKey.empty())
        config.errorText = "No assistant API key is set. Put TAVRIN_ASSIST_API_KEY in your .env file to connect one.";
    else if (config.model.empty())
        config.errorText =
            "No assistant model is set. Put TAVRIN_ASSIST_MODEL in your .env file, naming a model this provider offers.";
    return config;
}

AssistConfig ResolveAssistConfig() { return ReadAssistConfig(FindDotEnv()); }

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
