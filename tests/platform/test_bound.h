// Test helper: a test's own bound, which all its waits share (WaitUntil, and the helpers built on it:
// the stand-in chooser's, the held disk's). Without one, each wait has the hang bound of its own, and a
// table of rows whose road broke waits it out in every row; with one, the test fails once its bound has
// passed, however many rows are left, saying what it waited for.
//
//   TestBound bound(30.0, "the look at each chosen file");  // at the test's start
//   bound.Waiting("the look at " + row.name);               // what each row waits for
//
// A call that no bound ends (a FIFO's open waits for a writer) is freed by `atBound`, run from the bound
// on until the test ends. A test still running kStuckSeconds after its bound is stuck where nothing
// frees it: the process ends, with the failure said as the test's own, not at the run's time-out.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "tests/platform/bounded_wait.h"

namespace tavrin::platform::testing {

constexpr double kStuckSeconds = 10.0;  // from the bound to the end of a test that no wait let go

class TestBound {
public:
    // `seconds`: a few times the test's length on a loaded machine, and tens of seconds at least, so
    // that only a road that broke ever meets it; from now on.
    TestBound(double seconds, std::string waitingFor, std::function<void()> atBound = {})
        : seconds_(seconds), waitingFor_(std::move(waitingFor)), atBound_(std::move(atBound)) {
        using Clock = std::chrono::steady_clock;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (test != nullptr) testName_ = std::string(test->test_suite_name()) + "." + test->name();
        bound_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        outer_ = g_testBound.exchange(bound_.time_since_epoch().count());
        watchdog_ = std::thread([this] { Watch(); });
    }
    ~TestBound() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            ended_ = true;
        }
        changed_.notify_all();
        watchdog_.join();
        g_testBound = outer_;
        if (passed_) ADD_FAILURE() << Sentence();
    }
    TestBound(const TestBound&) = delete;
    TestBound& operator=(const TestBound&) = delete;

    // What the test waits for from now on, as its failure names it.
    void Waiting(std::string what) {
        const std::lock_guard<std::mutex> hold(lock_);
        waitingFor_ = std::move(what);
    }

private:
    std::string Sentence() const {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", seconds_);
        return "The test's bound of " + std::string(seconds) + " s passed while it waited for " + passedWhile_ + ".";
    }

    void Watch() {
        std::unique_lock<std::mutex> hold(lock_);
        if (changed_.wait_until(hold, bound_, [this] { return ended_; })) return;
        passed_ = true;
        passedWhile_ = waitingFor_;  // the row held then, not the later ones a free let run
        // Freed again and again: each row after the one held may be held in its turn.
        const auto stuck = bound_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<double>(kStuckSeconds));
        while (std::chrono::steady_clock::now() < stuck) {
            if (atBound_) {
                hold.unlock();
                atBound_();
                hold.lock();
            }
            if (changed_.wait_for(hold, std::chrono::milliseconds(10), [this] { return ended_; })) return;
        }
        std::fprintf(stderr, "%s:%d: Failure\n%s The test is stuck in a call that no bound ends; the process ends.\n"
                     "[  FAILED  ] %s\n", __FILE__, __LINE__, Sentence().c_str(), testName_.c_str());
        std::fflush(nullptr);
        ::_exit(1);
    }

    const double seconds_;
    std::string waitingFor_;
    std::string passedWhile_;
    const std::function<void()> atBound_;
    std::string testName_ = "the running test";
    std::chrono::steady_clock::time_point bound_;
    std::chrono::steady_clock::rep outer_ = 0;
    std::mutex lock_;
    std::condition_variable changed_;
    bool ended_ = false;
    bool passed_ = false;
    std::thread watchdog_;  // last: it starts once the rest stands
};

}  // namespace tavrin::platform::testing
