// The assistant a mission starts with: the fallback answers, and says why, whenever the provider
// settings are not complete; the key never reaches the notice.
#include <gtest/gtest.h>

#include <cstring>

#include "app/mission_assist.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin::app;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;

namespace {

TEST(MissionAssist, FallbackAnswersWithANotice) {
    // No ".env" above a scratch working folder.
    ScratchFolder folder("tavrin_assist_start");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    struct Case { const char* name; const char* provider; const char* key; const char* model; bool notice; };
    const Case kCases[] = {
        {"nothing configured", "", "", "", true},
        {"unknown provider", "carrier-pigeon", "sk-live-0123456789abcdef", "m", true},
        {"groq without a model", "groq", "sk-live-0123456789abcdef", "", true},
    };
    for (const Case& c : kCases) {
        ScopedEnvironment environment;
        environment.Set("TAVRIN_ASSIST_PROVIDER", c.provider);
        environment.Set("TAVRIN_ASSIST_API_KEY", c.key);
        environment.Set("TAVRIN_ASSIST_MODEL", c.model);
        environment.Unset("TAVRIN_ASSIST_ENDPOINT");
        std::unique_ptr<MissionAssist> assistant = StartMissionAssist();
        ASSERT_TRUE(assistant->service) << c.name;
        const tavrin::assist::Transcript& transcript = assistant->state->transcript;
        ASSERT_EQ(transcript.count, 1) << c.name;
        EXPECT_EQ(transcript.entries[0].role, tavrin::assist::TranscriptRole_Notice) << c.name;
        EXPECT_GT(std::strlen(transcript.entries[0].text), 10u) << c.name;
        if (*c.key) {
            EXPECT_EQ(std::strstr(transcript.entries[0].text, c.key), nullptr) << c.name;
        }
        assistant.reset();  // joins the worker
    }
    std::filesystem::current_path(before);
}

}  // namespace
