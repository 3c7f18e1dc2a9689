// The assistant against a provider that will not finish: a server on loopback that trickles,
// never answers, rate-limits with a long wait, or floods an endless reply. Tearing the service down
// and asking a new question must not wait for that server, and a late answer is never taken.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "assist/agent_service.h"
#include "assist/remote_agent.h"
#include "platform/http_client.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/loopback_http_server.h"
#include "tests/platform/scoped_environment.h"

namespace tavrin::assist {
namespace {

using platform::testing::kHangSeconds;
using platform::testing::LoopbackHttpServer;
using platform::testing::ScopedEnvironment;
using real::agent::AgentReply;
using real::agent::RemoteAgentService;
using real::agent::ThreadedAgentService;
using Mode = LoopbackHttpServer::Mode;
using Clock = std::chrono::steady_clock;

// Far above the tenth of a second the cancel takes, below what the old behaviour took (the 45 s stage
// time-out, the 30 s rate-limit pause), so neither ASan nor a loaded machine flakes it.
constexpr double kPromptSeconds = 20.0;

std::string HttpChatText(const std::string& text) {
    const std::string body = R"({"choices":[{"message":{"content":")" + text + R"("},"finish_reason":"stop"}]})";
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

struct Stubborn {
    const char* name;
    LoopbackHttpServer::Behaviour behaviour;
};

std::vector<Stubborn> StubbornServers() {
    const std::string rateLimited = R"({"error":{"message":"Rate limit reached. Please try again in 30s."}})";
    return {
        {"trickles a reply forever", {Mode::Trickle, "HTTP/1.1 200 OK\r\nContent-Length: 999999\r\n\r\n"}},
        {"never answers", {Mode::Silent, ""}},
        {"rate-limits with a long wait",
         {Mode::Reply, "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 3600\r\nContent-Length: " +
                           std::to_string(rateLimited.size()) + "\r\nConnection: close\r\n\r\n" + rateLimited}},
        {"floods an endless reply", {Mode::Flood, "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n"}},
    };
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Rig {
    explicit Rig(const std::string& endpoint) {
        environment.BypassProxies();
        char message[128];
        EXPECT_TRUE(platform::InitHttpClientLibrary(message, sizeof message)) << message;
        AssistConfig config;
        config.provider = AssistProvider_Groq;
        config.apiKey = "sk-test-0123456789abcdef";
        config.model = "llama-test";
        config.endpoint = endpoint;
        // The shell's own time-out, so nothing here gives up earlier than the application would.
        service = std::make_unique<ThreadedAgentService>(new RemoteAgentService(std::move(config), &http),
                                                         real::agent::kAgentTimeoutSeconds);
        InitAssistContext(context);
        InitTranscript(transcript);
    }
    void Ask(const char* prompt) { service->Submit(context, AssistPolicy{}, transcript, prompt); }
    // Polls until a reply, at most `seconds`.
    bool WaitReply(AgentReply& reply, double seconds) {
        const Clock::time_point start = Clock::now();
        while (SecondsSince(start) < seconds) {
            if (service->Poll(reply)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    ScopedEnvironment environment;
    platform::CurlHttpClient http;  // outlives the service, as in the shell
    std::unique_ptr<ThreadedAgentService> service;
    AssistContext context;
    Transcript transcript;
};

TEST(StubbornProvider, TeardownReturnsPromptlyWhateverTheServerDoes) {
    for (const Stubborn& stubborn : StubbornServers()) {
        LoopbackHttpServer server({stubborn.behaviour});
        Rig rig(server.Url("/v1/chat/completions"));
        rig.Ask("What is my apoapsis?");
        ASSERT_TRUE(server.WaitForRequests(1, kHangSeconds)) << stubborn.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the worker is reading or pausing now
        const Clock::time_point start = Clock::now();
        rig.service.reset();
        const double seconds = SecondsSince(start);
        EXPECT_LT(seconds, kPromptSeconds) << stubborn.name;
        std::printf("[ measured ] teardown, server %s: %.3f s\n", stubborn.name, seconds);
    }
}

TEST(StubbornProvider, NewQuestionGoesOutPromptlyAndOnlyItsAnswerIsTaken) {
    for (const Stubborn& stubborn : StubbornServers()) {
        LoopbackHttpServer server({stubborn.behaviour, {Mode::Reply, HttpChatText("second answer")}});
        Rig rig(server.Url("/v1/chat/completions"));
        rig.Ask("first question");
        ASSERT_TRUE(server.WaitForRequests(1, kHangSeconds)) << stubborn.name;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Clock::time_point start = Clock::now();
        rig.Ask("second question");
        const double askSeconds = SecondsSince(start);
        ASSERT_TRUE(server.WaitForRequests(2, kHangSeconds)) << stubborn.name;
        const double sentSeconds = SecondsSince(start);
        EXPECT_LT(askSeconds, kPromptSeconds) << stubborn.name;
        EXPECT_LT(sentSeconds, kPromptSeconds) << stubborn.name;
        EXPECT_NE(server.Requests()[1].find("second question"), std::string::npos) << stubborn.name;
        auto reply = std::make_unique<AgentReply>();
        ASSERT_TRUE(rig.WaitReply(*reply, kHangSeconds)) << stubborn.name;
        EXPECT_STREQ(reply->text, "second answer") << stubborn.name;
        // Whatever the first request still brings back is never taken.
        EXPECT_FALSE(rig.WaitReply(*reply, 0.3)) << stubborn.name;
        EXPECT_FALSE(rig.service->IsBusy()) << stubborn.name;
        std::printf("[ measured ] new question, server %s: Submit %.3f s, request out after %.3f s\n", stubborn.name,
                    askSeconds, sentSeconds);
    }
}

TEST(StubbornProvider, EndlessReplyStopsAtTheSizeLimitWithASentence) {
    LoopbackHttpServer server(Mode::Flood, "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n");
    Rig rig(server.Url("/v1/chat/completions"));
    rig.Ask("Summarise the mission.");
    auto reply = std::make_unique<AgentReply>();
    ASSERT_TRUE(rig.WaitReply(*reply, 30.0));
    EXPECT_STREQ(reply->text, "The reply was larger than 8 MiB, so reading it stopped there and none of it was used.");
    EXPECT_FALSE(reply->hasProposal);
}

}  // namespace
}  // namespace tavrin::assist
