// libFuzzer entry: a satellite's element-set history through its reader, then the manoeuvre vetting.
// What it accepts is in strictly increasing epoch order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "validation/tle_history.h"

using namespace tavrin::validation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Most mutations would only break a check digit; make them right so the values reach the reader.
    std::string text(reinterpret_cast<const char*>(data), size);
    tavrin::fuzz::FixTleChecksums(text);
    const std::string path =
        tavrin::fuzz::WriteFuzzInput(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "history.txt");
    if (path.empty()) return 0;
    std::vector<tavrin::engine::tle::TleRecord> records;
    std::string error, note, leftOut;
    const bool read = LoadTleHistory(path, records, error, note, leftOut);
    if (read == records.empty() || read != error.empty()) std::abort();
    for (size_t i = 1; i < records.size(); ++i)
        if (!(records[i].epochJd > records[i - 1].epochJd)) std::abort();
    if (read) VetManeuvers(records, 0.01);
    return 0;
}
