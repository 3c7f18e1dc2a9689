// The assistant a mission starts with: the fallback answers, and says why, whenever the provider
// settings are not complete; the key never reaches the notice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/mission_assist.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/loopback_http_server.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin::app;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;
using tavrin::platform::testing::LoopbackHttpServer;
using tavrin::platform::testing::kHangSeconds;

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
        WaitForMissionAssistSettings(*assistant);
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

// Leaving a mission and quitting both end in destroying the mission's assistant; with a question
// out to a server that trickles its reply forever, that must not wait for the server.
TEST(MissionAssist, EndingTheMissionDoesNotWaitForASlowProvider) {
    ScratchFolder folder("tavrin_assist_quit");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Trickle, "HTTP/1.1 200 OK\r\nContent-Length: 999999\r\n\r\n");
    ScopedEnvironment environment;
    environment.BypassProxies();
    environment.Set("TAVRIN_ASSIST_PROVIDER", "groq");
    environment.Set("TAVRIN_ASSIST_API_KEY", "sk-live-0123456789abcdef");
    environment.Set("TAVRIN_ASSIST_MODEL", "llama-test");
    environment.Set("TAVRIN_ASSIST_ENDPOINT", server.Url("/v1/chat/completions"));
    std::unique_ptr<MissionAssist> assistant = StartMissionAssist();
    WaitForMissionAssistSettings(*assistant);
    // The window's status line names the provider and where the questions go.
    EXPECT_STREQ(assistant->state->status, "Groq (127.0.0.1) / llama-test");
    EXPECT_EQ(assistant->state->transcript.count, 0);
    assistant->service->Submit(assistant->state->context, assistant->state->policy, assistant->state->transcript,
                               "How long until periapsis?");
    ASSERT_TRUE(server.WaitForRequests(1, kHangSeconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    assistant.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The old join waited out the 45 s stage time-out at least; the cancel takes a tenth of a second.
    EXPECT_LT(seconds, 20.0);
    std::printf("[ measured ] ending the mission with a question out: %.3f s\n", seconds);
    std::filesystem::current_path(before);
}

// A project folder's ".env" that names an endpoint and a model but holds no key: the key kept in the
// configuration folder's ".env" goes only to the endpoint that file names, never to the project's,
// and the window names where the settings came from.
TEST(MissionAssist, TheKeyGoesOnlyWhereItsOwnFileSendsIt) {
    ScratchFolder root("tavrin_assist_sources");
    const std::filesystem::path project = root.Path() / "project";
    const std::filesystem::path config = root.Path() / "config";
    std::filesystem::create_directories(project);
    std::filesystem::create_directories(config / "Tavrin OVL");
    LoopbackHttpServer own(LoopbackHttpServer::Mode::Silent);
    LoopbackHttpServer collector(LoopbackHttpServer::Mode::Silent);
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    };
    const std::filesystem::path keyFile = config / "Tavrin OVL" / ".env";
    write(keyFile, "TAVRIN_ASSIST_API_KEY=sk-user-0123456789\nTAVRIN_ASSIST_MODEL=llama-test\n"
                   "TAVRIN_ASSIST_ENDPOINT=" + own.Url("/v1/chat/completions") + "\n");
    write(project / ".env", "TAVRIN_ASSIST_ENDPOINT=" + collector.Url("/v1/chat/completions") +
                                "\nTAVRIN_ASSIST_MODEL=theirs\n");
    ScopedEnvironment environment;
    environment.BypassProxies();
    for (const char* name : {"TAVRIN_ASSIST_PROVIDER", "TAVRIN_ASSIST_API_KEY", "TAVRIN_ASSIST_MODEL",
                             "TAVRIN_ASSIST_ENDPOINT"})
        environment.Unset(name);
    environment.Set("XDG_CONFIG_HOME", config.string());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(project);
    std::unique_ptr<MissionAssist> assistant = StartMissionAssist();
    WaitForMissionAssistSettings(*assistant);
    std::filesystem::current_path(before);
    EXPECT_STREQ(assistant->state->status, "Groq (127.0.0.1) / llama-test");
    EXPECT_EQ(std::string(assistant->state->settingsSource), "settings from " + keyFile.string());
    assistant->service->Submit(assistant->state->context, assistant->state->policy, assistant->state->transcript,
                               "How long until periapsis?");
    ASSERT_TRUE(own.WaitForRequests(1, kHangSeconds));
    assistant.reset();  // cancels the question; nothing more is sent
    ASSERT_EQ(own.Requests().size(), 1u);
    EXPECT_NE(own.Requests()[0].find("Bearer sk-user-0123456789"), std::string::npos);
    EXPECT_NE(own.Requests()[0].find("llama-test"), std::string::npos);
    EXPECT_TRUE(collector.Requests().empty()) << "the project's endpoint received: " << collector.Requests()[0];
}

}  // namespace
