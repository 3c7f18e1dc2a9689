// HTTP POST requests: the assistant's way to its language-model provider.
//
// HttpClient is the seam: the assistant is given one by reference and tests give it another.
// CurlHttpClient is the real one, over libcurl: one synchronous POST per call, a time-out for each
// stage of the exchange (resolving and connecting, then every wait while sending or receiving), a
// deadline for the whole exchange, a cap on the reply's size and a cancel signal another thread may
// raise; only https (plain http only to this computer's loopback addresses), no credentials in the
// URL, no redirects followed, TLS peer and host always verified, the system's proxy variables
// honoured, nothing logged (headers carry the API key).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cancel_signal.h"

namespace tavrin::platform {

// A time-out below 1 second means this many seconds.
constexpr int32_t kDefaultHttpTimeoutSeconds = 30;
// Reply bodies beyond this are not read: the transfer stops and the reply counts as failed.
constexpr size_t kMaxHttpReplyBytes = size_t{8} << 20;

// What bounds one Post. Only the stage time-out must be given; zeros take the defaults.
struct HttpPostLimits {
    int32_t timeoutSeconds;      // each stage; below 1 means kDefaultHttpTimeoutSeconds
    int32_t deadlineSeconds;     // the whole exchange, from the call on; below 1 means none
    size_t maxReplyBytes;        // 0 means kMaxHttpReplyBytes
    const CancelSignal* cancel;  // may be null; when raised the call returns within a tenth of a second
};

// Returned by value. A status other than 2xx is no client error: the caller reads status and body.
struct HttpResponse {
    int32_t status = 0;  // HTTP status of the reply; 0 when no reply was received
    std::string body;    // the reply's body exactly as received (not decoded); may be cut short when the
                         // connection dropped while it was read
    std::string error;   // empty when a reply arrived; else one sentence: "The assistant endpoint is not a
                         // usable URL.", a refused endpoint's sentence (see CheckEndpointUrl),
                         // "<stage> failed (curl error N)", kHttpCancelledText or the size sentence
    bool cancelled = false;  // the cancel signal ended the call (error is kHttpCancelledText)
    bool tooLarge = false;   // the body passed maxReplyBytes: reading stopped, body is empty, status kept
};

inline constexpr const char kHttpCancelledText[] = "The request was stopped before it finished.";

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Posts `body` to `url` with the header lines ("Name: value", no line ending) and waits for the
    // reply within `limits`. Never throws; blocks its thread.
    virtual HttpResponse Post(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                              const HttpPostLimits& limits) = 0;
    // The short form: only a stage time-out.
    HttpResponse Post(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                      int32_t timeoutSeconds) {
        return Post(url, headers, body, HttpPostLimits{timeoutSeconds, 0, 0, nullptr});
    }
};

// The libcurl client. Holds nothing: each call opens and closes its own connection, so calls from
// several threads are independent. Stage texts: "Opening a connection", "Preparing the request"
// (also for a header line holding a line break or a zero byte, which would smuggle in headers of
// its own), "Reaching the assistant provider" (name resolution, connection, TLS), "Sending the
// request", "Waiting for a reply".
class CurlHttpClient final : public HttpClient {
public:
    using HttpClient::Post;
    HttpResponse Post(const std::string& url, const std::vector<std::string>& headers, const std::string& body,
                      const HttpPostLimits& limits) override;
};

// Sets libcurl up for the process. Call once at start-up, before any thread may post; later calls
// do nothing. False with a sentence when libcurl cannot start (requests then fail at their first stage).
bool InitHttpClientLibrary(char* message, size_t messageSize);

// True when `url` parses as http or https with a host name of 1 to 255 characters.
bool IsUsableHttpUrl(const std::string& url);

// True when the client will post to `url`: usable (above), https or else http to a loopback address
// (127.0.0.0/8, [::1], localhost), and no user name or password inside it. False with one sentence:
// "The assistant endpoint is not a usable URL.", kPlainHttpRefusedText or kUrlCredentialsRefusedText.
bool CheckEndpointUrl(const std::string& url, char* message, size_t messageSize);

// The endpoint's host as shown beside the provider ("api.groq.com", "127.0.0.1", "[::1]"); empty when
// the URL does not parse.
std::string EndpointHost(const std::string& url);

inline constexpr const char kPlainHttpRefusedText[] =
    "The assistant endpoint must use https; plain http is allowed only to this computer (127.0.0.1, [::1] or "
    "localhost).";
inline constexpr const char kUrlCredentialsRefusedText[] =
    "The assistant endpoint must not hold a user name or password; put the key in TAVRIN_ASSIST_API_KEY.";

}  // namespace tavrin::platform
