// HTTP POST requests: the assistant's way to its language-model provider.
//
// HttpClient is the seam: the assistant is given one by reference and tests give it another.
// CurlHttpClient is the real one, over libcurl: one synchronous POST per call, a time-out for each
// stage of the exchange (resolving and connecting, then every wait while sending or receiving) and
// none for the whole, only http and https, no redirects followed, TLS peer and host always
// verified, the system's proxy variables honoured, nothing logged (headers carry the API key).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::platform {

// A time-out below 1 second means this many seconds.
constexpr int32_t kDefaultHttpTimeoutSeconds = 30;

// Returned by value. A status other than 2xx is no client error: the caller reads status and body.
struct HttpResponse {
    int32_t status = 0;  // HTTP status of the reply; 0 when no reply was received
    std::string body;    // the reply's body exactly as received (not decoded); may be cut short when the
                         // connection dropped while it was read
    std::string error;   // empty when a reply arrived; else one sentence naming the stage that failed:
                         // "The assistant endpoint is not a usable URL." or "<stage> failed (curl error N)"
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Posts `body` to `url` with the header lines ("Name: value", no line ending) and waits for the
    // reply. `timeoutSeconds` bounds each stage; below 1 means 30. Never throws; blocks its thread.
    virtual HttpResponse Post(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                              int32_t timeoutSeconds) = 0;
};

// The libcurl client. Holds nothing: each call opens and closes its own connection, so calls from
// several threads are independent. Stage texts: "Opening a connection", "Preparing the request"
// (also for a header line holding a line break or a zero byte, which would smuggle in headers of
// its own), "Reaching the assistant provider" (name resolution, connection, TLS), "Sending the
// request", "Waiting for a reply".
class CurlHttpClient final : public HttpClient {
public:
    HttpResponse Post(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                      int32_t timeoutSeconds) override;
};

// Sets libcurl up for the process. Call once at start-up, before any thread may post; later calls
// do nothing. False with a sentence when libcurl cannot start (requests then fail at their first stage).
bool InitHttpClientLibrary(char* message, size_t messageSize);

// True when `url` is one the client will post to: http or https, a host name of 1 to 255 characters.
bool IsUsableHttpUrl(const std::string& url);

}  // namespace tavrin::platform
