// The assistant's connection settings: which language-model provider Mission Assist talks to, with
// which key, model and endpoint. The four come together from one source: the process environment
// when it holds a key (TAVRIN_ASSIST_API_KEY set to a non-empty text), else the first ".env" that
// holds one, looked for in the folder the engineer started the program in, then in the
// application's configuration folder. A setting of another source is never paired with that key
// (a project folder's ".env" naming only an endpoint must not receive the key kept in the
// configuration folder). Resolved afresh for every mission; the window names the source.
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

// The source named for settings taken from the process environment.
inline constexpr const char kEnvironmentSource[] = "the environment";

struct AssistConfig {
    int32_t provider = AssistProvider_None;  // AssistProvider
    std::string model;
    std::string apiKey;     // secret: request header only
    std::string endpoint;
    std::string errorText;  // empty when usable; else one sentence for the engineer
    std::string source;     // where all four came from: kEnvironmentSource or the ".env" file's path
};

// Ordered map of a ".env" file; keys compared byte by byte; a later line replaces an earlier one.
using DotEnvMap = std::map<std::string, std::string>;

// ResolveAssistConfigFrom, each log line written to standard error. What the shell calls beside the
// frame at mission set-up, with the DotEnvFolders the frame named.
AssistConfig ResolveAssistConfig(const std::vector<std::string>& folders);
// The settings from the environment when it holds a key, else from the first ".env" in `folders`
// that holds one, all four from that one source; with no key anywhere, from the environment. One
// line per file that exists but was ignored goes into `logLines`.
AssistConfig ResolveAssistConfigFrom(const std::vector<std::string>& folders, std::vector<std::string>& logLines);
// The folders looked in: the start folder, then the application's configuration folder. Named only:
// nothing is asked of the disk.
std::vector<std::string> DotEnvFolders();
// The record from one source's settings alone, `source` naming it.
AssistConfig BuildAssistConfig(const DotEnvMap& map, const std::string& source);
// The four settings as the environment sets them (those set to a non-empty text).
DotEnvMap EnvironmentSettings();
// Reads the ".env" at `path` into `map` when it is safe to (above). True when read. False with an
// empty message when there is no such file, else with the log line: "Ignored the settings file
// <path>: it is not a regular file." (also: "it is not owned by you.", "others may write to it.",
// "it is larger than 64 KiB.", "it could not be read.").
bool ReadTrustedDotEnv(const std::string& path, DotEnvMap& map, char* message, size_t messageSize);
// The map of a file's text: its lines through ParseDotEnvLine, a later key replacing an earlier one.
DotEnvMap ParseDotEnvText(const std::string& text);
// Splits one line into key and value; true for a line that defines a setting.
bool ParseDotEnvLine(const std::string& line, std::string& key, std::string& value);
// The source for the engineer: kEnvironmentSource, or the file's path with the home folder as "~".
std::string SourceName(const std::string& source);
// "settings from ~/.config/Tavrin OVL/.env", "settings from the environment": the window's line.
std::string AssistSettingsSourceText(const AssistConfig& config);
// "Groq", "Anthropic" or "None".
const char* AssistProviderName(int32_t provider);
// True when the shell should build the remote back end from this record.
bool AssistConfigIsComplete(const AssistConfig& config);

}  // namespace tavrin::assist
