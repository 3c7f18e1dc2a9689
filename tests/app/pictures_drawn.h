// Test helper: the pictures a frame drew (the program's own textures, not the font atlas), and the
// pictures the program keeps for the process forgotten, so that a test's window reads them afresh.
#pragma once
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <set>
#include <string>

#include "screens/launcher/launcher_window.h"
#include "tests/platform/gl_test_window.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/windows/ground_track_map.h"

namespace tavrin::app::testing {

// The pictures that the frame last rendered drew in the windows whose names contain `name`.
inline std::set<ImTextureID> PicturesDrawn(const char* name) {
    std::set<ImTextureID> found;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (!window->WasActive || std::string(window->Name).find(name) == std::string::npos) continue;
        for (const ImDrawCmd& cmd : window->DrawList->CmdBuffer)
            if (cmd.UserCallback == nullptr && cmd.ElemCount > 0 && cmd.TexRef._TexData == nullptr &&
                cmd.TexRef._TexID != ImTextureID{})
                found.insert(cmd.TexRef._TexID);
    }
    return found;
}

// The pictures the program keeps for the process were made in the windows of earlier tests, whose
// contexts are gone: forgotten (deleted in a context of their own, where their names mean nothing).
inline void ForgetKeptPictures() {
    GLFWwindow* scratch = tavrin::platform::testing::OpenGlTestWindow(64, 64);
    ASSERT_NE(scratch, nullptr);
    screens::UnloadLauncherTextures();
    workspace::UnloadWordmarkTextures();
    workspace::UnloadGroundTrackTexture();
    tavrin::platform::testing::CloseGlTestWindow(scratch);
}

// The pictures this window made, let go before its context goes.
inline void UnloadKeptPictures() {
    screens::UnloadLauncherTextures();
    workspace::UnloadWordmarkTextures();
    workspace::UnloadGroundTrackTexture();
}

}  // namespace tavrin::app::testing
