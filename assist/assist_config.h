// The assistant's connection settings: which language-model provider Mission Assist talks to, with
// which key, model and endpoint. Each of the four settings comes from the process environment when
// set there to a non-empty text, else from a ".env" file in the folder the engineer started the
// program in, else from one in the application's configuration folder. Resolved afresh for every
// mission.
//
// Whoever can write a ".env" the program reads can point the key at a server of their choosing, so
// only those two folders are looked in (never the folders above), and a file is read only when it is
// a regular file owned by this user that no one else may write; any other is ignored with one log
// line saying why. The endpoint must be https (plain http only to this computer) and must not hold
// credentials; otherwise the settings carry the refusal as their error text.
//
// The API key is a secret: it only ever goes into a request header line. Nothing here logs, shows
// or writes it, and no error text contains it.
#pragma once
#include <cstdint>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace tavrin::assist {

enum AssistProvider : int32_t {
    AssistProvider_None = 0,
    AssistProvider_Groq = 1,       // chat-completions form
    AssistProvider_Anthropic = 2,  // Messages form
};

// A ".env" larger than this is not a settings file: ignored.
constexpr size_t kMaxDotEnvBytes = 64 * 1024;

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

// ResolveAssistConfigFrom with DotEnvFolders, each log line written to standard error. What the
// shell calls at mission set-up.
AssistConfig ResolveAssistConfig();
// The settings from the environment and the ".env" files in `folders` (for each key, the first
// folder that sets it wins). One line per file that exists but was ignored goes into `logLines`.
AssistConfig ResolveAssistConfigFrom(const std::vector<std::string>& folders, std::vector<std::string>& logLines);
// The folders looked in: the start folder, then the application's configuration folder.
std::vector<std::string> DotEnvFolders();
// Fills the record from the environment and an already read ".env" map.
AssistConfig BuildAssistConfig(const DotEnvMap& map);
// Reads the ".env" at `path` into `map` when it is safe to (above). True when read. False with an
// empty message when there is no such file, else with the log line: "Ignored the settings file
// <path>: it is not a regular file." (also: "it is not owned by you.", "others may write to it.",
// "it is larger than 64 KiB.", "it could not be read.").
bool ReadTrustedDotEnv(const std::string& path, DotEnvMap& map, char* message, size_t messageSize);
// The map of a file's text: its lines through ParseDotEnvLine, a later key replacing an earlier one.
DotEnvMap ParseDotEnvText(const std::string& text);
// Splits one line into key and value; true for a line that defines a setting.
bool ParseDotEnvLine(const std::string& line, std::string& key, std::string& value);
// The environment variable when set and not empty (unchanged), else the map's value, else empty.
std::string LookupSetting(const DotEnvMap& map, const char* name);
// "Groq", "Anthropic" or "None".
const char* AssistProviderName(int32_t provider);
// True when the shell should build the remote back end from this record.
bool AssistConfigIsComplete(const AssistConfig& config);

}  // namespace tavrin::assist
