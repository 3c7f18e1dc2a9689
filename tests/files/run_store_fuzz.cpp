// libFuzzer entry: a mission's "runs.json" through the run store's reader. A file it refuses gets a
// sentence; whatever it makes of the file must write out as JSON that reads back to the same runs,
// or the next write would lose them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/run_store.h"
#include "tests/fuzz/fuzz_input.h"

using namespace tavrin::files;

namespace {

std::string ReadBack(const std::string& folder, const std::vector<SequenceStep>& sequence) {
    RunStore store;
    ReadRunsInFolder(store, "fuzz", folder, sequence);
    if (store.damagedFile != !store.notice.empty()) std::abort();  // a refused file always says why
    if (store.damagedFile) return {};
    return BuildRunsText(store);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = tavrin::fuzz::WriteFuzzInput(data, size, "runs.json");
    if (path.empty()) return 0;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    SequenceStep step{};
    step.start = 10.0;
    step.setEngine = true;
    step.engineOn = true;
    step.setThrottle = true;
    step.throttle = 1.0;
    const std::vector<SequenceStep> sequence{step};

    const std::string written = ReadBack(folder, sequence);
    if (written.empty()) return 0;  // refused: kept aside, never written over
    const std::string again = tavrin::fuzz::WriteFuzzInput(reinterpret_cast<const uint8_t*>(written.data()),
                                                           written.size(), "runs.json");
    if (again.empty()) return 0;
    if (ReadBack(folder, sequence) != written) std::abort();
    return 0;
}
