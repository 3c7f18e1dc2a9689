// A Dear ImGui context without a renderer, for the tests and benchmarks that build frames and draw them
// nowhere: no settings file, a display of `size`, frames of 1/60 s, and textures asked for by the library
// taken as a renderer takes them (the font atlas is "uploaded" by being marked ready by whoever draws).
//
//   ImGuiContext* context = tavrin::ui::testing::CreateHeadlessContext({1280, 720});
//   ... ImGui::NewFrame(); ... ImGui::EndFrame();
//   ImGui::DestroyContext(context);
#pragma once
#include <imgui.h>

namespace tavrin::ui::testing {

inline ImGuiContext* CreateHeadlessContext(ImVec2 size) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = size;
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    return context;
}

}  // namespace tavrin::ui::testing
