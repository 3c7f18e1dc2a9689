// Shared by the check case tests: the folder of NASA's reference tables for check case 09.
#pragma once
#include <string>

namespace tavrin::validation::testing {

inline const std::string kNasaFolder = std::string(TAVRIN_DATA_DIR) + "/checkcases/nasa/atmos_09";

}  // namespace tavrin::validation::testing
