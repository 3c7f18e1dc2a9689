// libFuzzer entry: a NASA reference table through the CSV reader, then compared against a short
// flight, as the check case does with every table it finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_input.h"
#include "validation/check_case_09.h"

using namespace tavrin::validation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = tavrin::fuzz::WriteFuzzInput(data, size, "Atmos_09_sim_01.csv");
    if (path.empty()) return 0;
    ReferenceTable table;
    if (!ReadReferenceCsv(path, table)) return 0;
    if (table.name != "Atmos_09_sim_01") std::abort();
    std::vector<CheckCaseSample> samples;
    for (int i = 0; i <= 4; ++i) {
        CheckCaseSample sample{};
        sample.time = 0.5 * i;
        for (double& value : sample.values) value = 100.0 * i;
        samples.push_back(sample);
    }
    CheckCaseResult result;
    CompareCheckCase(samples, {table, table}, result);
    return 0;
}
