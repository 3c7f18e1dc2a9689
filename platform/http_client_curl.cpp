#include "platform/http_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

#include "platform/message.h"

namespace tavrin::platform {
namespace {

constexpr const char* kUnusableUrl = "The assistant endpoint is not a usable URL.";
constexpr size_t kMaxHostLength = 255;

constexpr const char* kStageOpening = "Opening a connection";
constexpr const char* kStagePreparing = "Preparing the request";
constexpr const char* kStageReaching = "Reaching the assistant provider";
constexpr const char* kStageSending = "Sending the request";
constexpr const char* kStageWaiting = "Waiting for a reply";

std::string StageError(const char* stage, int code) {
    char text[160];
    std::snprintf(text, sizeof text, "%s failed (curl error %d)", stage, code);
    return text;
}

std::string ReplyTooLargeSentence(size_t limit) {
    char text[160];
    if (limit >= (size_t{1} << 20) && limit % (size_t{1} << 20) == 0)
        std::snprintf(text, sizeof text, "The reply was larger than %zu MiB, so reading it stopped there and none of it was used.", limit >> 20);
    else
        std::snprintf(text, sizeof text, "The reply was larger than %zu bytes, so reading it stopped there and none of it was used.", limit);
    return text;
}

// Owners that release libcurl's handles on every way out.
struct EasyHandle {
    CURL* handle = curl_easy_init();
    ~EasyHandle() { curl_easy_cleanup(handle); }
};
struct UrlHandle {
    CURLU* handle = curl_url();
    ~UrlHandle() { curl_url_cleanup(handle); }
};
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    bool Append(const char* line) {
        curl_slist* grown = curl_slist_append(list, line);
        if (!grown) return false;
        list = grown;
        return true;
    }
};

// Where the reply's body goes: kept up to the limit, and the transfer stopped past it so that a
// huge (or endless) reply never grows memory without bound.
struct ReplySink {
    std::string body;
    size_t limit = kMaxHttpReplyBytes;
    bool overflowed = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* context) {
    ReplySink& sink = *static_cast<ReplySink*>(context);
    const size_t bytes = size * count;
    if (bytes > sink.limit - sink.body.size()) {
        sink.overflowed = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    sink.body.append(data, bytes);
    return bytes;
}

// One part of a parsed URL, empty when it is absent.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    std::string result;
    if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text) result = text;
    curl_free(text);
    return result;
}

// Parses the URL into `url`; false when it is not an http or https URL with a usable host name.
bool ParseUrl(const std::string& text, UrlHandle& url) {
    if (!url.handle || curl_url_set(url.handle, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    const std::string scheme = UrlPart(url.handle, CURLUPART_SCHEME);
    const std::string host = UrlPart(url.handle, CURLUPART_HOST);
    return (scheme == "http" || scheme == "https") && !host.empty() && host.size() <= kMaxHostLength;
}

// This computer's own addresses: the whole 127.0.0.0/8 block, ::1 and the name localhost (which
// libcurl resolves to loopback by itself, whatever the resolver says).
bool IsLoopbackHost(const std::string& host) {
    if (curl_strequal(host.c_str(), "localhost")) return true;  // host names ignore letter case
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr address{};
        const std::string inner = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, inner.c_str(), &address) == 1 && IN6_IS_ADDR_LOOPBACK(&address);
    }
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// CheckEndpointUrl on a URL already parsed by ParseUrl.
const char* EndpointRefusal(CURLU* url) {
    if (!UrlPart(url, CURLUPART_USER).empty() || !UrlPart(url, CURLUPART_PASSWORD).empty() ||
        !UrlPart(url, CURLUPART_OPTIONS).empty())
        return kUrlCredentialsRefusedText;
    if (UrlPart(url, CURLUPART_SCHEME) == "http" && !IsLoopbackHost(UrlPart(url, CURLUPART_HOST)))
        return kPlainHttpRefusedText;
    return nullptr;
}

bool HasLineBreakOrZero(const std::string& line) { return line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool HasHeader(const std::vector<std::string>& headers, const char* name) {
    const size_t length = std::char_traits<char>::length(name);
    for (const std::string& line : headers) {
        if (line.size() > length && line[length] == ':' && curl_strnequal(line.c_str(), name, length)) return true;
    }
    return false;
}

// Which stage a failed transfer stopped in, from libcurl's code and how far the request got.
const char* FailedStage(CURL* curl, CURLcode code, size_t bodySize) {
    switch (code) {
        case CURLE_OUT_OF_MEMORY:
        case CURLE_BAD_FUNCTION_ARGUMENT:
            return kStagePreparing;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_PROXY:
            return kStageReaching;
        case CURLE_SEND_ERROR:
            return kStageSending;
        default:
            break;
    }
    curl_off_t readyMicroseconds = 0;  // set once the connection (with TLS) stood
    long requestBytes = 0;
    curl_off_t bodyBytesSent = 0;
    curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &readyMicroseconds);
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &bodyBytesSent);
    if (readyMicroseconds <= 0 && requestBytes <= 0) return kStageReaching;
    if (bodyBytesSent < static_cast<curl_off_t>(bodySize)) return kStageSending;
    return kStageWaiting;
}

using Clock = std::chrono::steady_clock;

// What may end a transfer early besides libcurl's own errors: the caller's cancel signal and the
// deadline of the whole exchange. Which one did is remembered for the error text.
struct TransferWatch {
    const CancelSignal* cancel = nullptr;
    bool hasDeadline = false;
    Clock::time_point deadline{};
    bool cancelled = false;
    bool pastDeadline = false;

    bool ShouldStop() {
        if (cancel && cancel->IsRaised()) cancelled = true;
        else if (hasDeadline && Clock::now() >= deadline) pastDeadline = true;
        return cancelled || pastDeadline;
    }
};

// libcurl calls this while the transfer runs, connecting included; non-zero aborts it.
int CheckTransfer(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<TransferWatch*>(context)->ShouldStop() ? 1 : 0;
}

// Sets every option of the request; false when libcurl refuses one.
bool SetOptions(CURL* curl, CURLU* url, const curl_slist* headers, const std::string& body, long timeoutSeconds,
                ReplySink& received, TransferWatch& watch) {
    bool ok = true;
    const auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(curl, CURLOPT_CURLU, url));
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L));
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));  // worker threads: no SIGALRM for name look-ups
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tavrin"));
    set(curl_easy_setopt(curl, CURLOPT_POST, 1L));
    set(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data()));
    set(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())));
    set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));
    // Resolving and connecting (TLS included) must finish within the time-out; the waits after
    // that are watched by RunTransfer.
    set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeoutSeconds));
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received));
    set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckTransfer));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch));
    return ok;
}

struct MultiHandle {
    CURLM* handle = curl_multi_init();
    CURL* added = nullptr;
    ~MultiHandle() {
        if (added) curl_multi_remove_handle(handle, added);
        curl_multi_cleanup(handle);
    }
};

// Bytes moved so far in either direction, response headers included.
curl_off_t BytesMoved(CURL* curl) {
    curl_off_t sent = 0;
    curl_off_t received = 0;
    long headerBytes = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headerBytes);
    return sent + received + headerBytes;
}

// Runs the transfer, ending it when nothing moves for `timeoutSeconds` (a time-out for each wait
// while sending or receiving), when the watch says stop (cancelled, or the whole exchange's deadline
// passed). libcurl's own low-speed check only looks once a second and would overshoot a 1 s
// time-out by up to two seconds, so the watch is kept here, in steps of at most 50 ms; the same
// steps bound how late a cancel is noticed.
CURLcode RunTransfer(CURL* curl, long timeoutSeconds, TransferWatch& watch) {
    MultiHandle multi;
    if (!multi.handle || curl_multi_add_handle(multi.handle, curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    multi.added = curl;
    const auto limit = std::chrono::seconds(timeoutSeconds);
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastMoved = 0;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.handle, &running) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
        if (running == 0) break;
        if (watch.ShouldStop()) return CURLE_ABORTED_BY_CALLBACK;
        const curl_off_t moved = BytesMoved(curl);
        const Clock::time_point now = Clock::now();
        if (moved != lastMoved) {
            lastMoved = moved;
            lastActivity = now;
        } else if (now - lastActivity >= limit) {
            return CURLE_OPERATION_TIMEDOUT;
        }
        curl_multi_poll(multi.handle, nullptr, 0, 50, nullptr);
    }
    int left = 0;
    while (CURLMsg* done = curl_multi_info_read(multi.handle, &left)) {
        if (done->msg == CURLMSG_DONE && done->easy_handle == curl) return done->data.result;
    }
    return CURLE_OK;
}

}  // namespace

bool IsUsableHttpUrl(const std::string& url) {
    UrlHandle parsed;
    return ParseUrl(url, parsed);
}

bool CheckEndpointUrl(const std::string& url, char* message, size_t messageSize) {
    UrlHandle parsed;
    const char* refusal = ParseUrl(url, parsed) ? EndpointRefusal(parsed.handle) : kUnusableUrl;
    SetMessage(message, messageSize, refusal ? refusal : "");
    return refusal == nullptr;
}

std::string EndpointHost(const std::string& url) {
    UrlHandle parsed;
    return ParseUrl(url, parsed) ? UrlPart(parsed.handle, CURLUPART_HOST) : std::string();
}

bool InitHttpClientLibrary(char* message, size_t messageSize) {
    // libcurl's own global set-up, done once for the process before any worker thread posts.
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result == CURLE_OK) return true;
    SetMessage(message, messageSize, "The HTTP library could not be started.");
    return false;
}

HttpResponse CurlHttpClient::Post(const std::string& url, const std::vector<std::string>& headers,
                                  const std::string& body, const HttpPostLimits& limits) {
    HttpResponse response;
    TransferWatch watch;
    watch.cancel = limits.cancel;
    watch.hasDeadline = limits.deadlineSeconds > 0;
    watch.deadline = Clock::now() + std::chrono::seconds(watch.hasDeadline ? limits.deadlineSeconds : 0);
    UrlHandle parsed;
    if (!ParseUrl(url, parsed)) {
        response.error = kUnusableUrl;
        return response;
    }
    // The key rides in a header: never over plain text to another machine, never inside the URL.
    if (const char* refusal = EndpointRefusal(parsed.handle)) {
        response.error = refusal;
        return response;
    }
    EasyHandle curl;
    if (!curl.handle) {
        response.error = StageError(kStageOpening, CURLE_FAILED_INIT);
        return response;
    }
    HeaderList list;
    bool headersOk = true;
    for (const std::string& line : headers) {
        if (HasLineBreakOrZero(line)) {
            response.error = StageError(kStagePreparing, CURLE_BAD_FUNCTION_ARGUMENT);
            return response;
        }
        headersOk = headersOk && list.Append(line.c_str());
    }
    // No "Expect: 100-continue" pause before large bodies, and no form content type the caller did
    // not ask for.
    headersOk = headersOk && list.Append("Expect:");
    if (!HasHeader(headers, "Content-Type")) headersOk = headersOk && list.Append("Content-Type:");
    const long timeout = limits.timeoutSeconds < 1 ? kDefaultHttpTimeoutSeconds : limits.timeoutSeconds;
    ReplySink received;
    if (limits.maxReplyBytes > 0) received.limit = limits.maxReplyBytes;
    if (!headersOk || !SetOptions(curl.handle, parsed.handle, list.list, body, timeout, received, watch)) {
        response.error = StageError(kStagePreparing, headersOk ? CURLE_UNKNOWN_OPTION : CURLE_OUT_OF_MEMORY);
        return response;
    }

    const CURLcode code = watch.ShouldStop() ? CURLE_ABORTED_BY_CALLBACK : RunTransfer(curl.handle, timeout, watch);
    long status = 0;
    curl_easy_getinfo(curl.handle, CURLINFO_RESPONSE_CODE, &status);
    if (watch.cancelled) {
        response.cancelled = true;
        response.error = kHttpCancelledText;
        return response;
    }
    if (received.overflowed) {
        response.tooLarge = true;
        response.status = status > 0 && status < 1000 ? static_cast<int32_t>(status) : 0;
        response.error = ReplyTooLargeSentence(received.limit);
        return response;
    }
    const bool stoppedByUs = watch.pastDeadline || code == CURLE_OPERATION_TIMEDOUT;
    if (code != CURLE_OK && (status == 0 || stoppedByUs)) {
        // A reply whose body stalled or outlived the deadline is as unusable as no reply.
        const CURLcode reported = watch.pastDeadline ? CURLE_OPERATION_TIMEDOUT : code;
        response.error = StageError(FailedStage(curl.handle, reported, body.size()), static_cast<int>(reported));
        return response;
    }
    // A reply arrived; when the connection dropped while its body was read, what came is returned.
    response.status = status > 0 && status < 1000 ? static_cast<int32_t>(status) : 0;
    response.body = std::move(received.body);
    return response;
}

}  // namespace tavrin::platform
