// The assistant's two seams. AgentBackend answers one request synchronously (the remote provider or
// the built-in fallback); AgentService is the asynchronous face the per-frame pump talks to.
// ThreadedAgentService runs one owned back end on one worker thread.
//
// Generation rule: every event that makes the outstanding answer unwanted (a new Submit, the time-out
// in Poll, Cancel) increments the generation under the mutex; the worker publishes an answer only
// when the generation it took the request under is still current. A late answer to an abandoned or
// timed-out request therefore never reaches the transcript.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "assist/assist_state.h"
#include "platform/cancel_signal.h"

namespace tavrin::real::agent {

using assist::ActionPlan;
using assist::AssistContext;
using assist::AssistPolicy;
using assist::Transcript;

constexpr double kAgentTimeoutSeconds = 45.0;

// What Submit hands over and the worker passes to Respond.
struct AgentRequest {
    AssistContext context;
    AssistPolicy policy;
    Transcript transcript;
    char prompt[assist::kPromptBytes];  // UTF-8, at most 511 bytes
};

// A back end's answer.
struct AgentReply {
    char text[assist::kTranscriptTextBytes];  // what the assistant says; may be empty with a plan
    bool hasProposal;
    ActionPlan plan;
    bool failed;  // the back end threw, gave no reply or an empty one: `text` says so, shown as a notice
};

// Empty text, no proposal, an empty plan, not failed.
void InitAgentReply(AgentReply& reply);

class AgentBackend {
public:
    virtual ~AgentBackend() = default;
    // Display name; lives as long as the back end.
    virtual const char* Name() const = 0;
    // Answers one request into `reply` (which arrives cleared). True when a reply was written; the
    // back ends of this application always write one. Called on the worker thread only.
    virtual bool Respond(const AssistContext& context, const AssistPolicy& policy, const Transcript& transcript,
                         const char* prompt, AgentReply& reply) = 0;

    // Raised by the service running this back end when the answer in progress is no longer wanted;
    // lowered before the next Respond. Set once, before the worker starts; may stay null. A back end
    // that waits (network, pauses) watches it and returns early; what it then writes is dropped.
    const platform::CancelSignal* cancel = nullptr;
};

class AgentService {
public:
    virtual ~AgentService() = default;
    virtual const char* BackendName() const = 0;
    // Starts a request; replaces one not yet answered.
    virtual void Submit(const AssistContext& context, const AssistPolicy& policy, const Transcript& transcript,
                        const char* prompt) = 0;
    // True when it wrote a reply (an answer, or the time-out reply) into `out`; `out` untouched otherwise.
    virtual bool Poll(AgentReply& out) = 0;
    virtual bool IsBusy() const = 0;
    // Seconds since the outstanding request was submitted; 0 when none is outstanding.
    virtual double ElapsedSeconds() const = 0;
    // Abandons the outstanding request.
    virtual void Cancel() = 0;
};

// One worker thread per open mission. Created and destroyed on the main thread; the destructor
// raises the cancel signal and joins the worker, so it waits only as long as the back end takes to
// notice (a tenth of a second for the remote one).
class ThreadedAgentService final : public AgentService {
public:
    // Nanoseconds of a monotonic clock, which the time-out is measured on.
    using Clock = int64_t (*)();
    // Takes ownership of `backend` (may be null). A time-out of zero or less never times out. The time-out
    // runs on `clock`, the steady clock when null (a test steps a clock of its own).
    // Starts the worker; if the thread cannot start, std::system_error propagates and the back end is deleted.
    ThreadedAgentService(AgentBackend* backend, double timeoutSeconds, Clock clock = nullptr);
    ~ThreadedAgentService() override;
    ThreadedAgentService(const ThreadedAgentService&) = delete;
    ThreadedAgentService& operator=(const ThreadedAgentService&) = delete;

    const char* BackendName() const override;
    void Submit(const AssistContext& context, const AssistPolicy& policy, const Transcript& transcript,
                const char* prompt) override;
    bool Poll(AgentReply& out) override;
    bool IsBusy() const override;
    double ElapsedSeconds() const override;
    void Cancel() override;

private:
    void RunWorker();
    double ElapsedLocked() const;

    std::unique_ptr<AgentBackend> backend_;
    double timeoutSeconds_ = 0.0;
    mutable std::mutex mutex_;          // guards everything from generation_ to startTime_
    std::condition_variable wake_;
    uint64_t generation_ = 0;
    std::unique_ptr<AgentRequest> request_;  // the slot (large: kept off the object itself)
    bool pending_ = false;
    std::unique_ptr<AgentReply> reply_;
    bool ready_ = false;
    bool busy_ = false;
    bool stop_ = false;
    Clock clock_;
    int64_t startTime_ = 0;             // clock_ nanoseconds of the last Submit
    platform::CancelSignal abandon_;    // raised with every generation change and at stop; lowered
                                        // (under mutex_) when the worker takes a request
    std::thread worker_;
};

}  // namespace tavrin::real::agent
