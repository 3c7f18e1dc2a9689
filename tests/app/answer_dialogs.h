// Test helper: file dialogs the engineer answers with one path set by the test (none: cancelled).
#pragma once
#include <string>

#include "platform/file_dialogs.h"

namespace tavrin::app::testing {

struct Answer final : platform::FileDialogs {
    std::string path;
    bool Choose(const platform::FileDialogRequest&, std::string& chosen) override {
        chosen = path;
        return !path.empty();
    }
};

}  // namespace tavrin::app::testing
