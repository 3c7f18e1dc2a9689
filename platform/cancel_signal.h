// A flag one thread raises to tell another to stop what it is doing: the assistant's worker checks
// it between requests, the HTTP transfer polls it while data moves (or does not), and a wait on it
// (the pause after a rate-limited reply) ends the moment it is raised.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tavrin::platform {

class CancelSignal {
public:
    // Raises the flag and wakes every WaitFor in progress. Any thread.
    void Raise();
    // Lowers the flag for the next piece of work.
    void Clear();
    // Lock-free read, cheap enough for a transfer's progress callback.
    bool IsRaised() const { return raised_.load(std::memory_order_acquire); }
    // Waits up to `seconds` on the steady clock; true when the flag was raised before or meanwhile.
    bool WaitFor(double seconds) const;

private:
    std::atomic<bool> raised_{false};
    mutable std::mutex mutex_;                // orders Raise against a waiter about to sleep
    mutable std::condition_variable raisedNow_;
};

}  // namespace tavrin::platform
