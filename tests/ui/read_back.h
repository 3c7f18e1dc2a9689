// Shared by the settings tests: a file read back whole through the standard library, so the read
// passes by the observers a test sets on files::ReadWholeFile; empty when it does not open.
#pragma once
#include "tests/platform/file_bytes.h"

namespace tavrin::ui::testing {

using tavrin::platform::testing::ReadAll;

}  // namespace tavrin::ui::testing
