// The agent service's worker thread: takes one request at a time, answers it through the back end
// without holding the lock, and publishes the answer only while its generation is still current.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "assist/agent_service.h"
#include "engine/core/text_field.h"

namespace tavrin::real::agent {

namespace {

// Replaces whatever a failed Respond left with the sentence the transcript shows: the engineer must
// never be left looking at "Thinking..." with nothing coming.
void WriteFailedReply(AgentReply& reply, const char* reason) {
    InitAgentReply(reply);
    reply.failed = true;
    std::snprintf(reply.text, sizeof reply.text, "The assistant could not answer: %s", reason);
}

int64_t SteadyNowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void InitAgentRequest(AgentRequest& request) {
    assist::InitAssistContext(request.context);
    request.policy = AssistPolicy{};
    assist::InitTranscript(request.transcript);
    std::memset(request.prompt, 0, sizeof request.prompt);
}

void CopyAgentRequest(AgentRequest& to, const AssistContext& context, const AssistPolicy& policy,
                      const Transcript& transcript, const char* prompt) {
    to.context = context;
    to.policy = policy;
    to.transcript = transcript;
    engine::core::CopyTextField(to.prompt, sizeof to.prompt, prompt ? prompt : "");
}

}  // namespace

void InitAgentReply(AgentReply& reply) {
    std::memset(reply.text, 0, sizeof reply.text);
    reply.hasProposal = false;
    assist::InitActionPlan(reply.plan);
    reply.failed = false;
}

ThreadedAgentService::ThreadedAgentService(AgentBackend* backend, double timeoutSeconds, Clock clock)
    : backend_(backend),
      timeoutSeconds_(timeoutSeconds),
      request_(std::make_unique<AgentRequest>()),
      reply_(std::make_unique<AgentReply>()),
      clock_(clock != nullptr ? clock : SteadyNowNanoseconds) {
    InitAgentRequest(*request_);
    InitAgentReply(*reply_);
    if (backend_) backend_->cancel = &abandon_;
    worker_ = std::thread(&ThreadedAgentService::RunWorker, this);
}

ThreadedAgentService::~ThreadedAgentService() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        abandon_.Raise();  // a Respond in progress returns promptly instead of running to its end
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

const char* ThreadedAgentService::BackendName() const {
    // The back end is fixed at construction and its name never changes: no lock needed.
    return backend_ ? backend_->Name() : "No assistant";
}

void ThreadedAgentService::Submit(const AssistContext& context, const AssistPolicy& policy,
                                  const Transcript& transcript, const char* prompt) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation_ += 1;
        abandon_.Raise();  // the answer being worked on is now stale: let the back end stop
        CopyAgentRequest(*request_, context, policy, transcript, prompt);
        pending_ = true;
        ready_ = false;
        InitAgentReply(*reply_);
        busy_ = true;
        startTime_ = clock_();
    }
    wake_.notify_one();
}

double ThreadedAgentService::ElapsedLocked() const {
    return static_cast<double>(clock_() - startTime_) / 1e9;
}

bool ThreadedAgentService::Poll(AgentReply& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready_) {
        out = *reply_;
        InitAgentReply(*reply_);
        ready_ = false;
        busy_ = false;
        return true;
    }
    if (busy_ && timeoutSeconds_ > 0.0) {
        const double elapsed = ElapsedLocked();
        if (elapsed >= timeoutSeconds_) {
            generation_ += 1;  // whatever the worker still brings back is now stale
            abandon_.Raise();
            pending_ = false;  // nobody waits for it any more: no need to send it at all
            busy_ = false;
            InitAgentReply(out);
            std::snprintf(out.text, sizeof out.text,
                          "No answer after %.0f seconds, so I stopped waiting. The request may still be running; "
                          "try again if you need it.",
                          elapsed);
            return true;
        }
    }
    return false;
}

bool ThreadedAgentService::IsBusy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_;
}

double ThreadedAgentService::ElapsedSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return busy_ ? ElapsedLocked() : 0.0;
}

void ThreadedAgentService::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    generation_ += 1;
    abandon_.Raise();
    pending_ = false;
    ready_ = false;
    InitAgentReply(*reply_);
    busy_ = false;
}

void ThreadedAgentService::RunWorker() {
    // Private copies: Respond runs on these without the lock, so the main thread may go on.
    auto request = std::make_unique<AgentRequest>();
    auto reply = std::make_unique<AgentReply>();
    InitAgentRequest(*request);
    for (;;) {
        uint64_t takenGeneration = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || pending_; });
            if (stop_) return;
            CopyAgentRequest(*request, request_->context, request_->policy, request_->transcript, request_->prompt);
            takenGeneration = generation_;
            pending_ = false;
            // Lowered under the mutex, so a Submit or Cancel after this point always raises it again.
            abandon_.Clear();
        }
        InitAgentReply(*reply);
        try {
            if (!backend_) {
                WriteFailedReply(*reply, "no back end is set up to answer.");
            } else if (!backend_->Respond(request->context, request->policy, request->transcript, request->prompt,
                                          *reply)) {
                WriteFailedReply(*reply, "its back end gave no reply.");
            } else if (reply->text[0] == '\0' && !reply->hasProposal) {
                WriteFailedReply(*reply, "its back end gave an empty reply.");
            }
        } catch (const std::exception& error) {
            // A throw must not end the program from this thread; its text says what went wrong.
            char reason[200];
            std::snprintf(reason, sizeof reason, "its back end stopped with an error (%s).", error.what());
            WriteFailedReply(*reply, reason);
        } catch (...) {
            WriteFailedReply(*reply, "its back end stopped with an unknown error.");
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (generation_ != takenGeneration) continue;  // abandoned: dropped without a trace
            *reply_ = *reply;
            ready_ = true;
        }
        // Logged only when the engineer sees it: an abandoned request failing is no news.
        if (reply->failed) std::fprintf(stderr, "[Assist] %s: %s\n", BackendName(), reply->text);
    }
}

}  // namespace tavrin::real::agent
