// The worker thread: replacement of queued requests, the generation rule for late answers, the
// time-out reply and shutdown. Gated back ends make every ordering deterministic.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assist/agent_service.h"
#include "assist/assist_pump.h"
#include "engine/core/text_field.h"
#include "tests/platform/bounded_wait.h"

namespace tavrin::real::agent {
namespace {

using namespace std::chrono_literals;
using platform::testing::kHangSeconds;
using platform::testing::WaitUntil;

// Answers "answer to <prompt>". Holds each Respond until released when gated; records what it saw.
class GatedBackend final : public AgentBackend {
public:
    explicit GatedBackend(bool gated) : gated_(gated) {}
    const char* Name() const override { return "Gated"; }
    bool Respond(const AssistContext&, const AssistPolicy&, const Transcript&, const char* prompt,
                 AgentReply& reply) override {
        std::unique_lock<std::mutex> lock(mutex_);
        seen_.push_back(prompt);
        entered_ += 1;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !gated_ || releases_ > 0; });
        if (gated_) releases_ -= 1;
        std::snprintf(reply.text, sizeof reply.text, "answer to %s", prompt);
        finished_ += 1;
        changed_.notify_all();
        return true;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        releases_ += 1;
        changed_.notify_all();
    }
    void WaitEntered(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return entered_ >= count; });
    }
    void WaitFinished(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return finished_ >= count; });
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool gated_;
    int releases_ = 0;
    int entered_ = 0;
    int finished_ = 0;
    std::vector<std::string> seen_;
};

struct Inputs {
    Inputs() {
        assist::InitAssistContext(context);
        policy = AssistPolicy{};
        assist::InitTranscript(transcript);
    }
    AssistContext context;
    AssistPolicy policy;
    Transcript transcript;
};

void Submit(AgentService& service, const char* prompt) {
    static Inputs inputs;
    service.Submit(inputs.context, inputs.policy, inputs.transcript, prompt);
}

// Polls until a reply arrives (bounded, so a broken service fails instead of hanging).
bool PollUntilReply(AgentService& service, AgentReply& reply) {
    return WaitUntil([&] { return service.Poll(reply); }, kHangSeconds);
}

TEST(ThreadedAgentService, PollBeforeSubmitLeavesReplyAlone) {
    ThreadedAgentService service(new GatedBackend(false), kAgentTimeoutSeconds);
    AgentReply reply;
    InitAgentReply(reply);
    std::strcpy(reply.text, "untouched");
    EXPECT_FALSE(service.Poll(reply));
    EXPECT_STREQ(reply.text, "untouched");
    EXPECT_FALSE(service.IsBusy());
    EXPECT_EQ(service.ElapsedSeconds(), 0.0);
    EXPECT_STREQ(service.BackendName(), "Gated");
}

TEST(ThreadedAgentService, AnswersAndClearsBusy) {
    ThreadedAgentService service(new GatedBackend(false), kAgentTimeoutSeconds);
    Submit(service, "hello");
    EXPECT_TRUE(service.IsBusy());
    auto reply = std::make_unique<AgentReply>();
    ASSERT_TRUE(PollUntilReply(service, *reply));
    EXPECT_STREQ(reply->text, "answer to hello");
    EXPECT_FALSE(service.IsBusy());
    EXPECT_EQ(service.ElapsedSeconds(), 0.0);
    EXPECT_FALSE(service.Poll(*reply));  // taken once only
}

TEST(ThreadedAgentService, LaterSubmitsReplaceQueuedAndRunningRequests) {
    auto* backend = new GatedBackend(true);
    ThreadedAgentService service(backend, kAgentTimeoutSeconds);
    Submit(service, "first");
    backend->WaitEntered(1);      // the worker is inside Respond with "first"
    Submit(service, "second");    // queued
    Submit(service, "third");     // replaces "second" before the worker can take it
    backend->Release();           // "first" is answered late: its generation is gone
    backend->WaitFinished(1);
    backend->WaitEntered(2);      // the worker took "third"
    auto reply = std::make_unique<AgentReply>();
    EXPECT_FALSE(service.Poll(*reply));  // the stale answer to "first" never shows
    backend->Release();
    ASSERT_TRUE(PollUntilReply(service, *reply));
    EXPECT_STREQ(reply->text, "answer to third");
    EXPECT_EQ(backend->Seen(), (std::vector<std::string>{"first", "third"}));
}

// A clock the test steps: the time-out is then decided by the steps alone, never by how soon a thread
// of a busy machine is run.
std::atomic<int64_t> g_steppedNanoseconds{0};
int64_t SteppedClock() { return g_steppedNanoseconds.load(); }

TEST(ThreadedAgentService, TimeOutGivesOneReplyAndDropsTheLateAnswer) {
    auto* backend = new GatedBackend(true);
    ThreadedAgentService service(backend, 5.0, SteppedClock);
    Submit(service, "slow");
    backend->WaitEntered(1);
    auto reply = std::make_unique<AgentReply>();
    g_steppedNanoseconds += 4'900'000'000;
    EXPECT_FALSE(service.Poll(*reply));  // not yet
    EXPECT_NEAR(service.ElapsedSeconds(), 4.9, 1e-9);
    g_steppedNanoseconds += 2'400'000'000;
    ASSERT_TRUE(service.Poll(*reply));
    // The number is the time waited, not the time-out.
    EXPECT_STREQ(reply->text,
                 "No answer after 7 seconds, so I stopped waiting. The request may still be running; try again if you "
                 "need it.");
    EXPECT_FALSE(reply->hasProposal);
    EXPECT_FALSE(service.IsBusy());
    EXPECT_EQ(service.ElapsedSeconds(), 0.0);

    backend->Release();
    backend->WaitFinished(1);  // the late answer was published or dropped by now
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(service.Poll(*reply));
    EXPECT_FALSE(service.IsBusy());

    // The service still serves the next question.
    backend->Release();
    Submit(service, "next");
    ASSERT_TRUE(PollUntilReply(service, *reply));
    EXPECT_STREQ(reply->text, "answer to next");
}

TEST(ThreadedAgentService, ZeroTimeOutNeverTimesOut) {
    auto* backend = new GatedBackend(true);
    ThreadedAgentService service(backend, 0.0);
    Submit(service, "slow");
    backend->WaitEntered(1);
    std::this_thread::sleep_for(30ms);
    AgentReply reply;
    EXPECT_FALSE(service.Poll(reply));
    EXPECT_TRUE(service.IsBusy());
    EXPECT_GT(service.ElapsedSeconds(), 0.02);
    backend->Release();
}

TEST(ThreadedAgentService, CancelDropsTheAnswer) {
    auto* backend = new GatedBackend(true);
    ThreadedAgentService service(backend, kAgentTimeoutSeconds);
    Submit(service, "never mind");
    backend->WaitEntered(1);
    service.Cancel();
    EXPECT_FALSE(service.IsBusy());
    backend->Release();
    backend->WaitFinished(1);
    std::this_thread::sleep_for(5ms);
    AgentReply reply;
    EXPECT_FALSE(service.Poll(reply));
}

// A back end that waits until its cancel signal is raised (or kHangSeconds pass), as the remote one
// does inside a request or a rate-limit pause; records whether it saw the signal.
class CancellableBackend final : public AgentBackend {
public:
    const char* Name() const override { return "Cancellable"; }
    bool Respond(const AssistContext&, const AssistPolicy&, const Transcript&, const char* prompt,
                 AgentReply& reply) override {
        entered.Raise();
        const bool stopped = cancel && cancel->WaitFor(kHangSeconds);
        if (stopped) cancelledCount += 1;
        std::snprintf(reply.text, sizeof reply.text, "late answer to %s", prompt);
        return true;
    }
    platform::CancelSignal entered;
    std::atomic<int> cancelledCount{0};
};

TEST(ThreadedAgentService, DestroyCancelsRespondInProgressAndJoins) {
    auto* backend = new CancellableBackend;
    auto service = std::make_unique<ThreadedAgentService>(backend, kAgentTimeoutSeconds);
    Submit(*service, "in flight");
    ASSERT_TRUE(backend->entered.WaitFor(kHangSeconds));
    const auto start = std::chrono::steady_clock::now();
    service.reset();  // raises the signal, then joins: Respond returned, so the back end is gone cleanly
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);  // not the back end's whole wait
}

TEST(ThreadedAgentService, EveryAbandonCancelsTheRunningAnswer) {
    // A new question, a cancel and the time-out each tell the back end to stop; no late answer shows.
    enum class Abandon { NewQuestion, Cancel, TimeOut };
    for (Abandon abandon : {Abandon::NewQuestion, Abandon::Cancel, Abandon::TimeOut}) {
        auto* backend = new CancellableBackend;
        ThreadedAgentService service(backend, abandon == Abandon::TimeOut ? 0.05 : kAgentTimeoutSeconds);
        Submit(service, "first");
        ASSERT_TRUE(backend->entered.WaitFor(kHangSeconds));
        auto reply = std::make_unique<AgentReply>();
        if (abandon == Abandon::NewQuestion) Submit(service, "second");
        if (abandon == Abandon::Cancel) service.Cancel();
        if (abandon == Abandon::TimeOut) {
            ASSERT_TRUE(PollUntilReply(service, *reply));
            EXPECT_EQ(std::string(reply->text).rfind("No answer after ", 0), 0u);
        }
        WaitUntil([&] { return backend->cancelledCount > 0; }, kHangSeconds);
        EXPECT_EQ(backend->cancelledCount, 1) << static_cast<int>(abandon);
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(service.Poll(*reply)) << static_cast<int>(abandon);  // "late answer to first" never shows
    }
}

TEST(ThreadedAgentService, DestroyIdleReturnsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    { ThreadedAgentService service(new GatedBackend(false), kAgentTimeoutSeconds); }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);  // not the time-out's 45 s, nor a hang
}

// A back end that fails in one of the ways a provider or a fault can make it fail.
class FailingBackend final : public AgentBackend {
public:
    enum Way { Throws, ThrowsOther, ReturnsFalse, AnswersNothing };
    explicit FailingBackend(Way way) : way_(way) {}
    const char* Name() const override { return "Failing"; }
    bool Respond(const AssistContext&, const AssistPolicy&, const Transcript&, const char*, AgentReply&) override {
        if (way_ == Throws) throw std::runtime_error("connection reset");
        if (way_ == ThrowsOther) throw 42;
        return way_ == AnswersNothing;
    }

private:
    Way way_;
};

// Every failure reaches the pump as a reply (so "Thinking..." ends) whose sentence goes into the
// transcript as a notice and whose status is the back end's name again.
TEST(ThreadedAgentService, AFailingBackEndIsAnsweredWithASentence) {
    struct Case {
        const char* name;
        AgentBackend* backend;
        const char* sentence;
    } cases[] = {
        {"throws", new FailingBackend(FailingBackend::Throws),
         "The assistant could not answer: its back end stopped with an error (connection reset)."},
        {"throws a non-exception", new FailingBackend(FailingBackend::ThrowsOther),
         "The assistant could not answer: its back end stopped with an unknown error."},
        {"returns false", new FailingBackend(FailingBackend::ReturnsFalse),
         "The assistant could not answer: its back end gave no reply."},
        {"answers nothing", new FailingBackend(FailingBackend::AnswersNothing),
         "The assistant could not answer: its back end gave an empty reply."},
        {"no back end", nullptr, "The assistant could not answer: no back end is set up to answer."},
    };
    for (const Case& c : cases) {
        ThreadedAgentService service(c.backend, kAgentTimeoutSeconds);
        auto state = std::make_unique<assist::AssistState>();
        assist::InitAssistState(*state);
        engine::core::CopyTextField(state->pendingPrompt, sizeof state->pendingPrompt, "anyone?");
        state->pendingSubmit = true;
        assist::PumpAssistService(*state, service);
        WaitUntil([&] {
            assist::PumpAssistService(*state, service);
            return state->transcript.count >= 2;
        }, kHangSeconds);
        EXPECT_FALSE(service.IsBusy()) << c.name;
        ASSERT_EQ(state->transcript.count, 2) << c.name;
        EXPECT_EQ(state->transcript.entries[1].role, assist::TranscriptRole_Notice) << c.name;
        EXPECT_STREQ(state->transcript.entries[1].text, c.sentence) << c.name;
        EXPECT_STREQ(state->status, service.BackendName()) << c.name;
    }
}

}  // namespace
}  // namespace tavrin::real::agent
