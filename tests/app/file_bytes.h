// Test helper: a file's bytes as they lie on disk, read whole (none when it cannot be read).
#pragma once
#include "tests/platform/file_bytes.h"

namespace tavrin::app::testing {

using tavrin::platform::testing::ReadAll;

}  // namespace tavrin::app::testing
