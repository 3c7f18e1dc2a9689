#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/platform/bounded_wait.h"
#include "tests/platform/loopback_http_server.h"
#include "tests/platform/scoped_environment.h"

using namespace tavrin::platform;
using tavrin::platform::testing::kHangSeconds;
using tavrin::platform::testing::LoopbackHttpServer;
using tavrin::platform::testing::ScopedEnvironment;
using Mode = LoopbackHttpServer::Mode;

namespace {

// Requests go straight to the loopback server whatever proxy the machine has.
struct HttpFixture : ::testing::Test {
    ScopedEnvironment environment;
    CurlHttpClient client;
    void SetUp() override {
        environment.BypassProxies();
        char message[128];
        ASSERT_TRUE(InitHttpClientLibrary(message, sizeof message)) << message;
    }
};

struct ParsedRequest {
    std::string requestLine;
    std::vector<std::string> headers;
    std::string body;
};

ParsedRequest Parse(const std::string& raw) {
    ParsedRequest parsed;
    const size_t headerEnd = raw.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return parsed;
    parsed.body = raw.substr(headerEnd + 4);
    size_t start = 0;
    while (start < headerEnd) {
        size_t end = raw.find("\r\n", start);
        if (end == std::string::npos || end > headerEnd) end = headerEnd;
        const std::string line = raw.substr(start, end - start);
        if (parsed.requestLine.empty()) parsed.requestLine = line;
        else parsed.headers.push_back(line);
        start = end + 2;
    }
    return parsed;
}

bool HasLine(const ParsedRequest& request, const std::string& line) {
    for (const std::string& header : request.headers)
        if (header == line) return true;
    return false;
}

bool HasHeaderNamed(const ParsedRequest& request, const std::string& name) {
    for (const std::string& header : request.headers)
        if (header.compare(0, name.size() + 1, name + ":") == 0) return true;
    return false;
}

TEST_F(HttpFixture, PostArrivesWithItsHeadersAndExactBody) {
    LoopbackHttpServer server(Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 11\r\nConnection: close\r\n\r\n{\"ok\":true}");
    // Past 1 KiB (where a client may otherwise pause for "100 Continue"), with a zero byte and UTF-8.
    std::string body = "{\"messages\":[{\"content\":\"Gr\xC3\xBC\xC3\x9F" "e\"}]}";
    body += std::string(1, '\0');
    body += std::string(200000, 'x');
    const std::vector<std::string> headers = {"Content-Type: application/json", "x-api-key: test-key",
                                              "anthropic-version: 2023-06-01"};
    const HttpResponse response = client.Post(server.Url("/v1/messages?beta=1"), headers, body, 10);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{\"ok\":true}");
    EXPECT_EQ(response.error, "");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ParsedRequest request = Parse(requests[0]);
    EXPECT_EQ(request.requestLine, "POST /v1/messages?beta=1 HTTP/1.1");
    EXPECT_TRUE(HasLine(request, "User-Agent: Tavrin"));
    for (const std::string& header : headers) EXPECT_TRUE(HasLine(request, header)) << header;
    EXPECT_TRUE(HasLine(request, "Content-Length: " + std::to_string(body.size())));
    EXPECT_FALSE(HasHeaderNamed(request, "Expect"));
    EXPECT_EQ(request.body, body);
}

TEST_F(HttpFixture, RepliesComeBackWhateverTheirStatus) {
    struct Case {
        const char* name;
        std::string reply;
        std::vector<std::string> headers;
        std::string body;
        int status;
        std::string replyBody;
    };
    const Case kCases[] = {
        {"server error with JSON body",
         "HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/json\r\nContent-Length: 27\r\n\r\n"
         "{\"error\":{\"type\":\"server\"}}",
         {"Content-Type: application/json"}, "{}", 500, "{\"error\":{\"type\":\"server\"}}"},
        {"redirect is not followed",
         "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 5\r\n\r\nmoved",
         {}, "{}", 302, "moved"},
        {"rate limited", "HTTP/1.1 429 Too Many Requests\r\nContent-Length: 4\r\n\r\nslow", {}, "{}", 429, "slow"},
        {"body cut short by a dropped connection",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"partial\":", {}, "{}", 200, "{\"partial\":"},
        {"empty headers and body", "HTTP/1.1 204 No Content\r\n\r\n", {}, "", 204, ""},
    };
    for (const Case& c : kCases) {
        LoopbackHttpServer server(Mode::Reply, c.reply);
        const HttpResponse response = client.Post(server.Url("/chat"), c.headers, c.body, 10);
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(response.body, c.replyBody) << c.name;
        EXPECT_EQ(response.error, "") << c.name;
        EXPECT_EQ(server.Requests().size(), 1u) << c.name;
    }
    // With no headers and no body: a length of 0 and no content type we did not ask for.
    LoopbackHttpServer server(Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    client.Post(server.Url("/"), {}, "", 10);
    const ParsedRequest request = Parse(server.Requests().at(0));
    EXPECT_TRUE(HasLine(request, "Content-Length: 0"));
    EXPECT_FALSE(HasHeaderNamed(request, "Content-Type"));
}

TEST_F(HttpFixture, EndpointRulesKeepTheKeyOffPlainTextAndOutOfTheUrl) {
    struct Case {
        const char* url;
        const char* refusal;  // nullptr: accepted
        const char* host;
    };
    const Case kCases[] = {
        {"https://api.groq.com/openai/v1/chat/completions", nullptr, "api.groq.com"},
        {"https://api.anthropic.com:8443/v1/messages", nullptr, "api.anthropic.com"},
        {"http://127.0.0.1:8080/v1", nullptr, "127.0.0.1"},
        {"http://127.3.4.5/v1", nullptr, "127.3.4.5"},
        {"http://[::1]:9000/v1", nullptr, "[::1]"},
        {"http://localhost:11434/v1", nullptr, "localhost"},
        {"HTTP://LOCALHOST/v1", nullptr, "LOCALHOST"},
        {"http://api.groq.com/openai/v1/chat/completions", kPlainHttpRefusedText, "api.groq.com"},
        {"http://192.168.1.10/v1", kPlainHttpRefusedText, "192.168.1.10"},
        {"http://128.0.0.1/v1", kPlainHttpRefusedText, "128.0.0.1"},
        {"http://127.0.0.1.example.com/v1", kPlainHttpRefusedText, "127.0.0.1.example.com"},
        {"http://localhost.example.com/v1", kPlainHttpRefusedText, "localhost.example.com"},
        {"http://[::2]/v1", kPlainHttpRefusedText, "[::2]"},
        {"http://[::ffff:127.0.0.1]/v1", kPlainHttpRefusedText, nullptr},
        {"https://user:sk-secret@api.groq.com/v1", kUrlCredentialsRefusedText, "api.groq.com"},
        {"https://sk-secret@api.groq.com/v1", kUrlCredentialsRefusedText, "api.groq.com"},
        {"http://user:pw@127.0.0.1/v1", kUrlCredentialsRefusedText, "127.0.0.1"},
        {"ftp://127.0.0.1/v1", "The assistant endpoint is not a usable URL.", ""},
    };
    for (const Case& c : kCases) {
        char message[256] = "stale";
        EXPECT_EQ(CheckEndpointUrl(c.url, message, sizeof message), c.refusal == nullptr) << c.url;
        EXPECT_STREQ(message, c.refusal ? c.refusal : "") << c.url;
        if (c.host) { EXPECT_EQ(EndpointHost(c.url), c.host) << c.url; }
        if (c.refusal) {
            // The client itself refuses too, before any connection, whoever handed it the URL.
            const HttpResponse response = client.Post(c.url, {}, "{}", 1);
            EXPECT_EQ(response.status, 0) << c.url;
            EXPECT_EQ(response.error, c.refusal) << c.url;
        }
    }
}

// A server that never finishes: stalled before the reply, trickling a reply, flooding a huge one.
// Each call ends by its own bound (cancel, deadline or size) long before the server would stop.
TEST_F(HttpFixture, EndlessRepliesEndByCancelDeadlineOrSize) {
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\n";
    LoopbackHttpServer silent(Mode::Silent);
    LoopbackHttpServer trickle(Mode::Trickle, head);
    LoopbackHttpServer flood(Mode::Flood, head);
    struct Case {
        const char* name;
        LoopbackHttpServer* server;
        bool cancel;           // raise the cancel signal 300 ms after the call starts
        int32_t deadline;      // whole-request limit
        size_t maxReplyBytes;  // 0: the default
        std::string error;
    };
    const Case kCases[] = {
        {"silent, cancelled", &silent, true, 0, 0, kHttpCancelledText},
        {"trickling, cancelled", &trickle, true, 0, 0, kHttpCancelledText},
        {"flooding, cancelled", &flood, true, 0, size_t{1} << 40, kHttpCancelledText},
        {"silent, past the deadline", &silent, false, 1, 0, "Waiting for a reply failed (curl error 28)"},
        {"trickling, past the deadline", &trickle, false, 1, 0, "Waiting for a reply failed (curl error 28)"},
        {"flooding, past the size", &flood, false, 0, 0,
         "The reply was larger than 8 MiB, so reading it stopped there and none of it was used."},
        {"flooding, past a small size", &flood, false, 0, 1000,
         "The reply was larger than 1000 bytes, so reading it stopped there and none of it was used."},
    };
    for (const Case& c : kCases) {
        CancelSignal cancel;
        std::thread canceller([&] {
            if (c.cancel && !cancel.WaitFor(0.3)) cancel.Raise();
        });
        const auto start = std::chrono::steady_clock::now();
        // The stage time-out is out of reach: only the bound under test can end the call in time.
        const HttpResponse response =
            client.Post(c.server->Url("/v1"), {}, "{}", HttpPostLimits{600, c.deadline, c.maxReplyBytes, &cancel});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cancel.Raise();  // lets the canceller go when the call ended first
        canceller.join();
        // Generous: the stage time-out (600 s) and the servers' own ends (120 s) are beyond it, and the
        // error says which bound ended the call.
        EXPECT_LT(seconds, 100.0) << c.name;
        EXPECT_EQ(response.error, c.error) << c.name;
        EXPECT_EQ(response.body, "") << c.name;
        EXPECT_EQ(response.cancelled, c.cancel) << c.name;
        EXPECT_EQ(response.tooLarge, !c.cancel && c.deadline == 0) << c.name;
        std::printf("[ measured ] %s: returned after %.3f s\n", c.name, seconds);
    }
}

TEST_F(HttpFixture, RaisedSignalStopsThePostBeforeItConnects) {
    LoopbackHttpServer server(Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
    CancelSignal cancel;
    cancel.Raise();
    const HttpResponse response = client.Post(server.Url("/"), {}, "{}", HttpPostLimits{5, 0, 0, &cancel});
    EXPECT_TRUE(response.cancelled);
    EXPECT_EQ(response.error, kHttpCancelledText);
    EXPECT_TRUE(server.Requests().empty());
    // A reply within every bound is untouched by them.
    cancel.Clear();
    const HttpResponse fine = client.Post(server.Url("/"), {}, "{}", HttpPostLimits{5, 5, 2, &cancel});
    EXPECT_EQ(fine.status, 200);
    EXPECT_EQ(fine.body, "{}");
    EXPECT_EQ(fine.error, "");
}

TEST_F(HttpFixture, UnusableUrlsAreRefusedBeforeAnyConnection) {
    const std::string longHost = "http://" + std::string(256, 'a') + ".com/";
    const char* kUrls[] = {"not a url", "", "127.0.0.1:8080/v1", "ftp://127.0.0.1/file", "file:///etc/passwd",
                           "gopher://127.0.0.1/", "http://", "http://exa mple.com/"};
    for (const char* url : kUrls) {
        const HttpResponse response = client.Post(url, {}, "{}", 5);
        EXPECT_EQ(response.status, 0) << url;
        EXPECT_EQ(response.error, "The assistant endpoint is not a usable URL.") << url;
    }
    EXPECT_EQ(client.Post(longHost, {}, "{}", 5).error, "The assistant endpoint is not a usable URL.");
    EXPECT_TRUE(IsUsableHttpUrl("https://api.anthropic.com/v1/messages"));
    EXPECT_TRUE(IsUsableHttpUrl("http://" + std::string(251, 'a') + ".com/"));
}

TEST_F(HttpFixture, SilentServerFailsAtWaitingWithinItsTimeOut) {
    LoopbackHttpServer server(Mode::Silent);
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse response = client.Post(server.Url("/v1/chat/completions"), {}, "{}", 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The 1 s time-out applied, not the default, which ends no call this soon.
    EXPECT_LT(seconds, kDefaultHttpTimeoutSeconds);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(response.error, "Waiting for a reply failed (curl error 28)");
}

TEST_F(HttpFixture, FailuresNameTheirStage) {
    // A port nobody listens on: bind one, note it, let it go.
    int freePort = 0;
    { LoopbackHttpServer closed(Mode::Silent); freePort = closed.Port(); }
    LoopbackHttpServer silent(Mode::Silent);
    LoopbackHttpServer plain(Mode::Blurt, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    LoopbackHttpServer ignoring(Mode::Ignore);
    // A failure that comes by itself is given time enough for a loaded machine (the server's thread may
    // wait seconds for a core); only the stages meant to time out have the one second.
    const int32_t kUntilItAnswers = static_cast<int32_t>(kHangSeconds);
    struct Case {
        const char* name; std::string url; std::vector<std::string> headers; std::string body; int32_t timeoutSeconds;
        std::string error;
    };
    const Case kCases[] = {
        {"connection refused", "http://127.0.0.1:" + std::to_string(freePort) + "/", {}, "{}", kUntilItAnswers,
         "Reaching the assistant provider failed (curl error 7)"},
        {"TLS to a plain HTTP server", "https://127.0.0.1:" + std::to_string(plain.Port()) + "/", {}, "{}",
         kUntilItAnswers, "Reaching the assistant provider failed (curl error 35)"},
        {"TLS handshake never answered", "https://127.0.0.1:" + std::to_string(silent.Port()) + "/", {}, "{}", 1,
         "Reaching the assistant provider failed (curl error 28)"},
        {"header smuggling a second header", ignoring.Url("/"), {"x-api-key: a\r\nX-Injected: 1"}, "{}",
         kUntilItAnswers, "Preparing the request failed (curl error 43)"},
        {"server that never reads a large body", ignoring.Url("/"), {}, std::string(64 << 20, 'b'), 1,
         "Sending the request failed (curl error 28)"},
    };
    for (const Case& c : kCases) {
        const HttpResponse response = client.Post(c.url, c.headers, c.body, c.timeoutSeconds);
        EXPECT_EQ(response.status, 0) << c.name;
        EXPECT_EQ(response.error, c.error) << c.name;
    }
}

}  // namespace
