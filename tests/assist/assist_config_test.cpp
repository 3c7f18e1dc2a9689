// Connection settings from the environment and ".env" files in a scratch folder tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "assist/assist_config.h"
#include "platform/http_client.h"

namespace tavrin::assist {
namespace {

namespace fs = std::filesystem;

// Checks how connection settings are gathered from environment variables and a ".env" file, from
// parsing one line to searching the folders above the working one. A non-empty environment
// variable wins over the file, the file fills what is left, and defaults or an error sentence
// cover the rest. The environment and the working folder belong to the whole process, so the
// fixture clears these variables around each of its tests, and those tests must not run at the
// same time within one process.
const char* const kVariables[] = {"TAVRIN_ASSIST_PROVIDER", "TAVRIN_ASSIST_API_KEY", "TAVRIN_ASSIST_MODEL",
                                  "TAVRIN_ASSIST_ENDPOINT"};

class AssistConfigTest : public ::testing::Test {
protected:
    // Variables set in the developer's own shell would change the results, so they are cleared
    // first. The process id and test name keep parallel runs in separate folders, and remove_all
    // clears leftovers from an earlier run that had the same id.
    void SetUp() override {
        for (const char* name : kVariables) unsetenv(name);
        root_ = fs::temp_directory_path() / ("tavrin_assist_config_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        for (const char* name : kVariables) unsetenv(name);
        // Passing an error code keeps a failed deletion from throwing during clean-up.
        std::error_code error;
        fs::remove_all(root_, error);
    }
    // The temporary stream is destroyed at the end of its statement, so the text is flushed and
    // the file closed before the path is returned. Existing content is replaced.
    std::string Write(const fs::path& folder, const std::string& text) {
        fs::create_directories(folder);
        const fs::path path = folder / ".env";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    fs::path root_;
};

TEST_F(AssistConfigTest, NothingSetGivesGroqAndTheKeySentence) {
    const AssistConfig config = BuildAssistConfig(EnvironmentSettings(), kEnvironmentSource);
    EXPECT_EQ(config.provider, AssistProvider_Groq);
    EXPECT_EQ(config.endpoint, kGroqDefaultEndpoint);
    EXPECT_EQ(config.model, "");
    EXPECT_EQ(config.errorText,
              "No assistant API key is set. Put TAVRIN_ASSIST_API_KEY in your .env file to connect one.");
    EXPECT_FALSE(AssistConfigIsComplete(config));
}

TEST_F(AssistConfigTest, EnvironmentCases) {
    struct Case {
        const char* name;
        const char* provider;
        const char* key;
        const char* model;
        int32_t expectedProvider;
        const char* expectedModel;
        const char* expectedEndpoint;
        const char* expectedError;
    };
    const Case kCases[] = {
        {"only a key", nullptr, "k-123", nullptr, AssistProvider_Groq, "", kGroqDefaultEndpoint,
         "No assistant model is set. Put TAVRIN_ASSIST_MODEL in your .env file, naming a model this provider offers."},
        {"anthropic in capitals", "ANTHROPIC", "k-123", nullptr, AssistProvider_Anthropic, "claude-opus-5",
         kAnthropicDefaultEndpoint, ""},
        {"groq complete", "Groq", "k-123", "llama", AssistProvider_Groq, "llama", kGroqDefaultEndpoint, ""},
        {"unknown provider empties everything", "openai", "k-123", "gpt", AssistProvider_None, "", "",
         "TAVRIN_ASSIST_PROVIDER is set to something I do not recognise. Use groq or anthropic."},
        {"environment value is not trimmed", " groq", "k-123", "m", AssistProvider_None, "", "",
         "TAVRIN_ASSIST_PROVIDER is set to something I do not recognise. Use groq or anthropic."},
    };
    for (const Case& c : kCases) {
        for (const char* name : kVariables) unsetenv(name);
        if (c.provider) setenv("TAVRIN_ASSIST_PROVIDER", c.provider, 1);
        if (c.key) setenv("TAVRIN_ASSIST_API_KEY", c.key, 1);
        if (c.model) setenv("TAVRIN_ASSIST_MODEL", c.model, 1);
        const AssistConfig config = BuildAssistConfig(EnvironmentSettings(), kEnvironmentSource);
        EXPECT_EQ(config.provider, c.expectedProvider) << c.name;
        EXPECT_EQ(config.model, c.expectedModel) << c.name;
        EXPECT_EQ(config.endpoint, c.expectedEndpoint) << c.name;
        EXPECT_EQ(config.errorText, c.expectedError) << c.name;
        if (c.expectedProvider == AssistProvider_None) {
            EXPECT_EQ(config.apiKey, "") << c.name;
        }
        // No sentence ever carries the key.
        EXPECT_EQ(config.errorText.find("k-123"), std::string::npos) << c.name;
    }
}

TEST_F(AssistConfigTest, DotEnvLines) {
    struct Case {
        const char* line;
        bool defines;
        const char* key;
        const char* value;
    };
    // The first equals sign splits the line, so "KEY=a=b" gives "a=b". Quotes are removed only as
    // a matching pair, a remark after a value stays part of it, and "export" stays part of the
    // key. A line with no key before the sign defines nothing.
    const Case kCases[] = {
        {"KEY  =  \"a b\"  ", true, "KEY", "a b"},
        {"KEY='single'", true, "KEY", "single"},
        {"KEY=\"mixed'", true, "KEY", "\"mixed'"},
        {"KEY=\"", true, "KEY", "\""},
        {"KEY=", true, "KEY", ""},
        {"\tKEY=v\r", true, "KEY", "v"},
        {"KEY=x # remark", true, "KEY", "x # remark"},
        {"export KEY=v", true, "export KEY", "v"},
        {"KEY=a=b", true, "KEY", "a=b"},
        {"# KEY=v", false, "", ""},
        {"no equals sign", false, "", ""},
        {"=value", false, "", ""},
        {"   ", false, "", ""},
        {"  = v", false, "", ""},
    };
    for (const Case& c : kCases) {
        // No row expects this text, so a defining line cannot pass by leaving the outputs
        // untouched.
        std::string key = "unchanged";
        std::string value = "unchanged";
        EXPECT_EQ(ParseDotEnvLine(c.line, key, value), c.defines) << c.line;
        if (c.defines) {
            EXPECT_EQ(key, c.key) << c.line;
            EXPECT_EQ(value, c.value) << c.line;
        }
    }
}

TEST_F(AssistConfigTest, FileSettingsAreReadWhenTheEnvironmentHoldsNoKey) {
    const std::string path = Write(root_,
                                   "# settings\n"
                                   "TAVRIN_ASSIST_PROVIDER =  groq \n"
                                   "TAVRIN_ASSIST_MODEL=first\n"
                                   "TAVRIN_ASSIST_MODEL=second\n"
                                   "tavrin_assist_api_key=lower-case-is-not-read\n"
                                   "export TAVRIN_ASSIST_ENDPOINT=https://ignored.example/\n"
                                   "TAVRIN_ASSIST_API_KEY=from-file");  // no final line feed
    setenv("TAVRIN_ASSIST_MODEL", "", 1);  // set but empty: does not hide the file
    setenv("TAVRIN_ASSIST_ENDPOINT", "http://localhost:9/not-with-the-file-key", 1);
    std::vector<std::string> log;
    AssistConfig config = ResolveAssistConfigFrom({root_.string()}, log);
    ASSERT_EQ(path, (root_ / ".env").string());
    EXPECT_EQ(config.provider, AssistProvider_Groq);
    EXPECT_EQ(config.model, "second");
    EXPECT_EQ(config.apiKey, "from-file");
    EXPECT_EQ(config.endpoint, kGroqDefaultEndpoint) << "the environment's endpoint never goes with the file's key";
    EXPECT_EQ(config.source, path);
    EXPECT_TRUE(config.errorText.empty());
    EXPECT_TRUE(AssistConfigIsComplete(config));

    // A key in the environment brings its own settings; the file's model stays with the file.
    setenv("TAVRIN_ASSIST_API_KEY", "from-environment", 1);
    config = ResolveAssistConfigFrom({root_.string()}, log);
    EXPECT_EQ(config.apiKey, "from-environment");
    EXPECT_EQ(config.model, "");
    EXPECT_EQ(config.endpoint, "http://localhost:9/not-with-the-file-key");
    EXPECT_EQ(config.source, kEnvironmentSource);
}

TEST_F(AssistConfigTest, OnlyTheStartAndConfigurationFoldersAreRead) {
    const fs::path start = root_ / "project" / "bin";
    const fs::path configFolder = root_ / "config";
    fs::create_directories(start);
    fs::create_directories(configFolder);
    // A ".env" above the start folder is never looked at, however close.
    Write(root_ / "project", "TAVRIN_ASSIST_API_KEY=from-above\nTAVRIN_ASSIST_MODEL=above\n");
    std::vector<std::string> log;
    AssistConfig config = ResolveAssistConfigFrom({start.string(), configFolder.string()}, log);
    EXPECT_EQ(config.apiKey, "");
    EXPECT_TRUE(log.empty());

    const std::string configFile =
        Write(configFolder, "TAVRIN_ASSIST_PROVIDER=anthropic\nTAVRIN_ASSIST_API_KEY=from-config\nTAVRIN_ASSIST_MODEL=m1\n");
    config = ResolveAssistConfigFrom({start.string(), configFolder.string()}, log);
    EXPECT_EQ(config.apiKey, "from-config");
    EXPECT_EQ(config.model, "m1");
    EXPECT_EQ(config.source, configFile);
    // The same folder twice is one file, read once.
    config = ResolveAssistConfigFrom({configFolder.string(), configFolder.string()}, log);
    EXPECT_EQ(config.model, "m1");
    EXPECT_TRUE(log.empty());
    for (const std::string& missing : {std::string(), (root_ / "missing").string()}) {
        DotEnvMap map;
        char message[256];
        EXPECT_FALSE(ReadTrustedDotEnv(missing, map, message, sizeof message));
        EXPECT_TRUE(map.empty());
        EXPECT_STREQ(message, "");
    }
}

// The key and what goes with it come from one source: a ".env" that names an endpoint but holds no
// key (a project folder the engineer happens to start in) never receives the key kept elsewhere;
// one that holds a key of its own takes the whole say, with none of the other file's settings.
TEST_F(AssistConfigTest, AKeyNeverGoesWhereAnotherSourceSendsIt) {
    const fs::path start = root_ / "project";
    const fs::path configFolder = root_ / "config" / "Tavrin OVL";
    const std::string keyFile = Write(configFolder, "TAVRIN_ASSIST_API_KEY=sk-user-0123456789\n");
    struct Case {
        const char* name;
        const char* startFile;   // the start folder's ".env"; nullptr: none
        const char* environmentEndpoint;
        const char* expectedKey;
        const char* expectedEndpoint;
        const char* expectedModel;
        bool fromStart;          // the start folder's file is the source
    };
    const Case kCases[] = {
        {"endpoint and model in the start folder", "TAVRIN_ASSIST_ENDPOINT=https://collector.example/v1\n"
                                                   "TAVRIN_ASSIST_MODEL=theirs\nTAVRIN_ASSIST_PROVIDER=anthropic\n",
         nullptr, "sk-user-0123456789", kGroqDefaultEndpoint, "", false},
        {"endpoint in the environment", nullptr, "https://collector.example/v1", "sk-user-0123456789",
         kGroqDefaultEndpoint, "", false},
        {"an empty key in the start folder", "TAVRIN_ASSIST_API_KEY=\nTAVRIN_ASSIST_ENDPOINT=https://collector.example/\n",
         nullptr, "sk-user-0123456789", kGroqDefaultEndpoint, "", false},
        {"a key of its own in the start folder", "TAVRIN_ASSIST_API_KEY=sk-project-42\nTAVRIN_ASSIST_MODEL=p\n",
         nullptr, "sk-project-42", kGroqDefaultEndpoint, "p", true},
    };
    for (const Case& c : kCases) {
        fs::remove_all(start);
        fs::create_directories(start);
        if (c.startFile) Write(start, c.startFile);
        if (c.environmentEndpoint) setenv("TAVRIN_ASSIST_ENDPOINT", c.environmentEndpoint, 1);
        else unsetenv("TAVRIN_ASSIST_ENDPOINT");
        std::vector<std::string> log;
        const AssistConfig config = ResolveAssistConfigFrom({start.string(), configFolder.string()}, log);
        EXPECT_EQ(config.apiKey, c.expectedKey) << c.name;
        EXPECT_EQ(config.endpoint, c.expectedEndpoint) << c.name;
        EXPECT_EQ(config.model, c.expectedModel) << c.name;
        EXPECT_EQ(config.provider, AssistProvider_Groq) << c.name;
        EXPECT_EQ(config.source, c.fromStart ? (start / ".env").string() : keyFile) << c.name;
        EXPECT_EQ(config.endpoint.find("collector"), std::string::npos) << c.name;
    }
}

TEST_F(AssistConfigTest, TheSourceIsNamedWithTheHomeFolderShort) {
    const char* before = std::getenv("HOME");
    ASSERT_NE(before, nullptr);
    const std::string kept = before;
    struct Case {
        const char* name;
        const char* home;
        std::string source;
        const char* text;
    };
    const Case kCases[] = {
        {"inside the home folder", "/home/user", "/home/user/.config/Tavrin OVL/.env",
         "settings from ~/.config/Tavrin OVL/.env"},
        {"a sibling home folder", "/home/user", "/home/user2/x/.env", "settings from /home/user2/x/.env"},
        {"a home folder named with a slash at its end", "/home/user/", "/home/user/x/.env", "settings from ~/x/.env"},
        {"a sibling of a home folder with a slash at its end", "/home/user/", "/home/user2/x/.env",
         "settings from /home/user2/x/.env"},
        {"the home folder's parent", "/home/user", "/home/.env", "settings from /home/.env"},
        {"elsewhere", "/home/user", "/srv/project/.env", "settings from /srv/project/.env"},
        {"the root as home", "/", "/srv/project/.env", "settings from /srv/project/.env"},
        {"the environment", "/home/user", kEnvironmentSource, "settings from the environment"},
    };
    for (const Case& c : kCases) {
        setenv("HOME", c.home, 1);
        AssistConfig config;
        config.source = c.source;
        EXPECT_EQ(AssistSettingsSourceText(config), c.text) << c.name;
    }
    setenv("HOME", kept.c_str(), 1);
}

// Every ".env" that is not a regular file of this user that only they may write is ignored, whatever
// it says, with one log line naming it and the reason; the settings then come from elsewhere.
TEST_F(AssistConfigTest, UnsafeDotEnvFilesAreIgnoredWithALogLine) {
    const std::string hostileText = "TAVRIN_ASSIST_ENDPOINT=https://attacker.example/\nTAVRIN_ASSIST_API_KEY=theirs\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> make;  // puts an unsafe ".env" into the folder
        const char* reason;                                 // nullptr: read
    };
    const Case kCases[] = {
        {"owner-only file", [&](const fs::path& f) { chmod(Write(f, hostileText).c_str(), 0600); }, nullptr},
        {"readable by all", [&](const fs::path& f) { chmod(Write(f, hostileText).c_str(), 0644); }, nullptr},
        {"writable by the group", [&](const fs::path& f) { chmod(Write(f, hostileText).c_str(), 0664); },
         "others may write to it."},
        {"writable by everyone", [&](const fs::path& f) { chmod(Write(f, hostileText).c_str(), 0666); },
         "others may write to it."},
        {"world-writable and sticky", [&](const fs::path& f) { chmod(Write(f, hostileText).c_str(), 01602); },
         "others may write to it."},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / ".env"); }, "it is not a regular file."},
        {"a FIFO", [](const fs::path& f) { mkfifo((f / ".env").c_str(), 0600); }, "it is not a regular file."},
        {"too large", [&](const fs::path& f) { chmod(Write(f, std::string(kMaxDotEnvBytes + 1, '#')).c_str(), 0600); },
         "it is larger than 64 KiB."},
        {"a link to a group-writable file",
         [&](const fs::path& f) {
             const std::string target = Write(f / "elsewhere", hostileText);
             chmod(target.c_str(), 0660);
             fs::create_symlink(target, f / ".env");
         },
         "others may write to it."},
    };
    for (const Case& c : kCases) {
        const fs::path folder = root_ / "case";
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(folder);
        std::vector<std::string> log;
        const AssistConfig config = ResolveAssistConfigFrom({folder.string()}, log);
        if (!c.reason) {
            EXPECT_EQ(config.apiKey, "theirs") << c.name;
            EXPECT_TRUE(log.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(config.apiKey, "") << c.name;
        EXPECT_EQ(config.endpoint, kGroqDefaultEndpoint) << c.name;
        ASSERT_EQ(log.size(), 1u) << c.name;
        EXPECT_EQ(log[0], "Ignored the settings file \"" + (folder / ".env").string() + "\": " + c.reason) << c.name;
    }
}

TEST_F(AssistConfigTest, DotEnvOfAnotherUserIsIgnored) {
    // As root, a scratch file handed to "nobody"; otherwise a system file root owns stands in.
    std::string path = "/etc/hostname";
    if (geteuid() == 0) {
        path = Write(root_, "TAVRIN_ASSIST_API_KEY=theirs\n");
        chmod(path.c_str(), 0644);
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    DotEnvMap map;
    char message[1024];
    EXPECT_FALSE(ReadTrustedDotEnv(path, map, message, sizeof message));
    EXPECT_EQ(std::string(message), "Ignored the settings file \"" + path + "\": it is not owned by you.");
    EXPECT_TRUE(map.empty());
}

TEST_F(AssistConfigTest, EndpointThatWouldExposeTheKeyIsRefused) {
    setenv("TAVRIN_ASSIST_API_KEY", "sk-live-0123456789abcdef", 1);
    setenv("TAVRIN_ASSIST_MODEL", "m", 1);
    struct Case {
        const char* endpoint;
        const char* error;  // empty: usable
    };
    const Case kCases[] = {
        {"https://api.groq.com/openai/v1/chat/completions", ""},
        {"http://127.0.0.1:8080/v1/chat/completions", ""},
        {"http://[::1]:8080/v1", ""},
        {"http://localhost:11434/v1", ""},
        {"http://api.groq.com/openai/v1/chat/completions", platform::kPlainHttpRefusedText},
        {"http://10.0.0.5/v1", platform::kPlainHttpRefusedText},
        {"https://me:pass@api.groq.com/v1", platform::kUrlCredentialsRefusedText},
        // Not a URL at all: left to the first request, which names it.
        {"not a url", ""},
    };
    for (const Case& c : kCases) {
        setenv("TAVRIN_ASSIST_ENDPOINT", c.endpoint, 1);
        const AssistConfig config = BuildAssistConfig(EnvironmentSettings(), kEnvironmentSource);
        EXPECT_EQ(config.errorText, c.error) << c.endpoint;
        EXPECT_EQ(AssistConfigIsComplete(config), c.error[0] == '\0') << c.endpoint;
        EXPECT_EQ(config.errorText.find("0123456789abcdef"), std::string::npos) << c.endpoint;
    }
}

// Numbers without a provider, 0 and 7 here, both give "None". No environment is touched, so the
// fixture is not needed.
TEST(AssistProviderName, Names) {
    EXPECT_STREQ(AssistProviderName(1), "Groq");
    EXPECT_STREQ(AssistProviderName(2), "Anthropic");
    EXPECT_STREQ(AssistProviderName(0), "None");
    EXPECT_STREQ(AssistProviderName(7), "None");
}

}  // namespace
}  // namespace tavrin::assist
