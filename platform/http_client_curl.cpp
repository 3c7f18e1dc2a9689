#include "platform/http_client.h"

#include <chrono>
#include <cstdio>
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

size_t AppendBody(char* data, size_t size, size_t count, void* context) {
    static_cast<std::string*>(context)->append(data, size * count);
    return size * count;
}

// Parses the URL into `url`; false when it is not an http or https URL with a usable host name.
bool ParseUrl(const std::string& text, UrlHandle& url) {
    if (!url.handle || curl_url_set(url.handle, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool usable = curl_url_get(url.handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                  curl_url_get(url.handle, CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (usable) {
        const std::string schemeText = scheme;
        const size_t hostLength = std::char_traits<char>::length(host);
        usable = (schemeText == "http" || schemeText == "https") && hostLength > 0 && hostLength <= kMaxHostLength;
    }
    curl_free(scheme);
    curl_free(host);
    return usable;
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

// Sets every option of the request; false when libcurl refuses one.
bool SetOptions(CURL* curl, CURLU* url, const curl_slist* headers, const std::string& body, long timeoutSeconds,
                std::string& received) {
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

// Runs the transfer, ending it when nothing moves for `timeoutSeconds`: a time-out for each wait
// while sending or receiving, none for the whole exchange (a long reply that keeps coming is fine).
// libcurl's own low-speed check only looks once a second and would overshoot a 1 s time-out by
// up to two seconds, so the watch is kept here, in steps of at most 50 ms.
CURLcode RunTransfer(CURL* curl, long timeoutSeconds) {
    MultiHandle multi;
    if (!multi.handle || curl_multi_add_handle(multi.handle, curl) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
    multi.added = curl;
    using Clock = std::chrono::steady_clock;
    const auto limit = std::chrono::seconds(timeoutSeconds);
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastMoved = 0;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.handle, &running) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
        if (running == 0) break;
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
                                  const std::string& body, int32_t timeoutSeconds) {
    HttpResponse response;
    UrlHandle parsed;
    if (!ParseUrl(url, parsed)) {
        response.error = kUnusableUrl;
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
    const long timeout = timeoutSeconds < 1 ? kDefaultHttpTimeoutSeconds : timeoutSeconds;
    std::string received;
    if (!headersOk || !SetOptions(curl.handle, parsed.handle, list.list, body, timeout, received)) {
        response.error = StageError(kStagePreparing, headersOk ? CURLE_UNKNOWN_OPTION : CURLE_OUT_OF_MEMORY);
        return response;
    }

    const CURLcode code = RunTransfer(curl.handle, timeout);
    long status = 0;
    curl_easy_getinfo(curl.handle, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK && status == 0) {
        response.error = StageError(FailedStage(curl.handle, code, body.size()), static_cast<int>(code));
        return response;
    }
    // A reply arrived; when the connection dropped while its body was read, what came is returned.
    response.status = status > 0 && status < 1000 ? static_cast<int32_t>(status) : 0;
    response.body = std::move(received);
    return response;
}

}  // namespace tavrin::platform
