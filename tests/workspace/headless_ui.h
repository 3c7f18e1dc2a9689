// A headless interface context for the workspace benchmarks and tests: Dear ImGui and ImPlot without a
// renderer (the renderer would upload the font atlas; nobody does here), one window of 1600 × 900 a
// frame. The draw lists are built and thrown away, which is the part of the frame a window owns.
#pragma once

#include <imgui.h>
#include <implot.h>

#include "tests/ui/headless_context.h"

namespace tavrin::workspace::bench {

struct HeadlessUi {
    HeadlessUi() {
        ui::testing::CreateHeadlessContext({1600, 900});
        ImPlot::CreateContext();
    }
    ~HeadlessUi() {
        ImPlot::DestroyContext();
        ImGui::DestroyContext();
    }
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;
    void Begin() {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({1600, 900});
        ImGui::Begin("bench");
    }
    void End() {
        ImGui::End();
        ImGui::EndFrame();
    }
};

}  // namespace tavrin::workspace::bench
