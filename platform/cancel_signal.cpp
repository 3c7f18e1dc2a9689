#include "platform/cancel_signal.h"

#include <chrono>

namespace tavrin::platform {

void CancelSignal::Raise() {
    {
        // Set under the lock so a waiter between its check and its sleep cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        raised_.store(true, std::memory_order_release);
    }
    raisedNow_.notify_all();
}

void CancelSignal::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_.store(false, std::memory_order_release);
}

bool CancelSignal::WaitFor(double seconds) const {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds > 0.0 ? seconds : 0.0));
    std::unique_lock<std::mutex> lock(mutex_);
    return raisedNow_.wait_until(lock, until, [this] { return IsRaised(); });
}

}  // namespace tavrin::platform
