// Connection settings from the environment and ".env" files in a scratch folder tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "assist/assist_config.h"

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

// An empty path means no file is read. Key and model are both missing here, and the sentence about
// the key comes first.
TEST_F(AssistConfigTest, NothingSetGivesGroqAndTheKeySentence) {
    const AssistConfig config = ReadAssistConfig("");
    EXPECT_EQ(config.provider, AssistProvider_Groq);
    EXPECT_EQ(config.endpoint, kGroqDefaultEndpoint);
    EXPECT_EQ(config.model, "");
    EXPECT_EQ(config.errorText,
              "No assistant API key is set. Put TAVRIN_ASSIST_API_KEY in your .env file to connect one.");
    EXPECT_FALSE(AssistConfigIsComplete(config));
}

// The provider name is matched without regard to case, but a leading space makes it unknown. An
// unknown provider also empties the model, endpoint and key, even when they were set. Anthropic
// has a default model, whereas Groq without one is an error.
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
        // Clearing inside the loop keeps one row's values from reaching the next; a nullptr in a
        // row leaves that variable unset.
        for (const char* name : kVariables) unsetenv(name);
        if (c.provider) setenv("TAVRIN_ASSIST_PROVIDER", c.provider, 1);
        if (c.key) setenv("TAVRIN_ASSIST_API_KEY", c.key, 1);
        if (c.model) setenv("TAVRIN_ASSIST_MODEL", c.model, 1);
        const AssistConfig config = ReadAssistConfig("");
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

TEST_F(AssistConfigTest, FileSuppliesWhatTheEnvironmentLeavesEmpty) {
    // The later of two equal keys wins, giving "second". The "export" line defines a differently
    // named key, so the endpoint keeps its default.
    const std::string path = Write(root_,
                                   "# settings\n"
                                   "TAVRIN_ASSIST_PROVIDER =  groq \n"
                                   "TAVRIN_ASSIST_MODEL=first\n"
                                   "TAVRIN_ASSIST_MODEL=second\n"
                                   "tavrin_assist_api_key=lower-case-is-not-read\n"
                                   "export TAVRIN_ASSIST_ENDPOINT=https://ignored.example/\n"
                                   "TAVRIN_ASSIST_API_KEY=from-file");  // no final line feed
    setenv("TAVRIN_ASSIST_MODEL", "", 1);  // set but empty: does not hide the file
    AssistConfig config = ReadAssistConfig(path);
    EXPECT_EQ(config.provider, AssistProvider_Groq);
    EXPECT_EQ(config.model, "second");
    EXPECT_EQ(config.apiKey, "from-file");
    EXPECT_EQ(config.endpoint, kGroqDefaultEndpoint);
    EXPECT_TRUE(config.errorText.empty());
    EXPECT_TRUE(AssistConfigIsComplete(config));

    // Each setting is decided separately: key and endpoint now come from the environment, while
    // the model is still empty there and comes from the file.
    setenv("TAVRIN_ASSIST_API_KEY", "from-environment", 1);
    setenv("TAVRIN_ASSIST_ENDPOINT", "http://localhost:9/x", 1);
    config = ReadAssistConfig(path);
    EXPECT_EQ(config.apiKey, "from-environment");
    EXPECT_EQ(config.model, "second");
    EXPECT_EQ(config.endpoint, "http://localhost:9/x");
}

TEST_F(AssistConfigTest, SearchCoversTheWorkingFolderAndSevenAbove) {
    fs::path deep = root_;
    // The start is d9, so seven folders above is d2 and eight above is d1. The search therefore
    // never reaches root_ or the shared temporary folder, where a stray file could upset the
    // result.
    for (int i = 1; i <= 9; ++i) deep /= "d" + std::to_string(i);
    fs::create_directories(deep);
    EXPECT_EQ(FindDotEnvFrom(deep.string()), "");

    // Eight folders above the start: out of reach.
    Write(root_ / "d1", "A=1");
    EXPECT_EQ(FindDotEnvFrom(deep.string()), "");
    // Seven above: the last folder searched.
    const std::string seven = Write(root_ / "d1" / "d2", "A=2");
    EXPECT_EQ(FindDotEnvFrom(deep.string()), seven);
    // Two above wins over anything further up.
    const std::string two = Write(root_ / "d1" / "d2" / "d3" / "d4" / "d5" / "d6" / "d7", "A=3");
    EXPECT_EQ(FindDotEnvFrom(deep.string()), two);
    EXPECT_EQ(ReadDotEnv(two).at("A"), "3");

    // A folder named ".env" ends the search, and reading it gives nothing.
    fs::create_directories(deep / ".env");
    EXPECT_EQ(FindDotEnvFrom(deep.string()), (deep / ".env").string());
    EXPECT_TRUE(ReadDotEnv((deep / ".env").string()).empty());
    EXPECT_TRUE(ReadDotEnv("").empty());
    EXPECT_TRUE(ReadDotEnv((root_ / "missing").string()).empty());
}

TEST_F(AssistConfigTest, ResolveStartsAtTheWorkingFolder) {
    Write(root_, "TAVRIN_ASSIST_PROVIDER=anthropic\nTAVRIN_ASSIST_API_KEY=abc\n");
    fs::create_directories(root_ / "bin");
    const fs::path previous = fs::current_path();
    // The working folder is moved back before the expectations run, because a failed one could
    // otherwise leave the process inside a tree that TearDown deletes. Starting in bin makes the
    // search climb one folder to find the file.
    fs::current_path(root_ / "bin");
    const AssistConfig config = ResolveAssistConfig();
    fs::current_path(previous);
    EXPECT_EQ(config.provider, AssistProvider_Anthropic);
    EXPECT_EQ(config.model, "claude-opus-5");
    EXPECT_EQ(config.apiKey, "abc");
    EXPECT_TRUE(config.errorText.empty());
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
