// The assistant's connection settings: which language-model provider Mission Assist talks to, with
// which key, model and endpoint. Each of the four settings comes from the process environment when
// set there to a non-empty text, else from the nearest ".env" file (the working folder and up to
// seven folders above it). Resolved afresh for every mission.
//
// The API key is a secret: it only ever goes into a request header line. Nothing here logs, shows
// or writes it, and no error text contains it.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace tavrin::assist {

enum AssistProvider : int32_t {
    AssistProvider_None = 0,
    AssistProvider_Groq = 1,       // chat-completions form
    AssistProvider_Anthropic = 2,  // Messages form
};

constexpr int kDotEnvSearchFolders = 8;  // the working folder and seven above it

inline constexpr const char kGroqDefaultEndpoint[] = "https://api.groq.com/openai/v1/chat/completions";
inline constexpr const char kAnthropicDefaultEndpoint[] = "https://api.anthropic.com/v1/messages";
inline constexpr const char kAnthropicDefaultModel[] = "claude-opus-5";

struct AssistConfig {
    int32_t provider = AssistProvider_None;  // AssistProvider
    std::string model;
    std::string apiKey;     // secret: request header only
    std::string endpoint;
    std::string errorText;  // empty when usable; else one sentence for the engineer
};

// Ordered map of a ".env" file; keys compared byte by byte; a later line replaces an earlier one.
using DotEnvMap = std::map<std::string, std::string>;

// FindDotEnv, then ReadAssistConfig with what it found. What the shell calls at mission set-up.
AssistConfig ResolveAssistConfig();
// Fills the record from the environment and the ".env" at `path` (empty: no file).
AssistConfig ReadAssistConfig(const std::string& path);
// Path of the nearest ".env" (a file or anything else of that name), empty when there is none.
std::string FindDotEnv();
// Same search from a given folder; FindDotEnv starts at the working folder.
std::string FindDotEnvFrom(const std::string& folder);
// The map of the file; empty when the path is empty or the file cannot be read.
DotEnvMap ReadDotEnv(const std::string& path);
// Splits one line into key and value; true for a line that defines a setting.
bool ParseDotEnvLine(const std::string& line, std::string& key, std::string& value);
// The environment variable when set and not empty (unchanged), else the map's value, else empty.
std::string LookupSetting(const DotEnvMap& map, const char* name);
// "Groq", "Anthropic" or "None".
const char* AssistProviderName(int32_t provider);
// True when the shell should build the remote back end from this record.
bool AssistConfigIsComplete(const AssistConfig& config);

}  // namespace tavrin::assist
