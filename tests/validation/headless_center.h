// Test helper: the Validation Center's page drawn headless on a 1600 x 900 display, with the
// interface's fonts and no renderer (every texture request counts as carried out), the page's frames
// run on the program's own road with the window's mark up.
#pragma once
#include <imgui.h>
#include <implot.h>

#include "platform/window_thread_mark.h"
#include "ui/fonts.h"
#include "validation/screen/validation_center.h"

namespace tavrin::validation::testing {

class HeadlessCenter {
public:
    HeadlessCenter() {
        ImGui::CreateContext();
        ImPlot::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.ConfigInputTrickleEventQueue = false;  // a move and a press in one frame act together
        io.DisplaySize = {1600.0f, 900.0f};
        // As the OpenGL 3 back end does: textures by request, draw lists past 65,536 vertices.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures | ImGuiBackendFlags_RendererHasVtxOffset;
        tavrin::ui::LoadFonts();
    }
    ~HeadlessCenter() {
        ImPlot::DestroyContext();
        ImGui::DestroyContext();
    }
    HeadlessCenter(const HeadlessCenter&) = delete;
    HeadlessCenter& operator=(const HeadlessCenter&) = delete;

    // One frame of the page with the mouse at `mouse`, its left button as given; whether the page asked
    // to be left.
    bool Frame(ValidationSession& session, ImVec2 mouse = {5.0f, 5.0f}, bool down = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60.0f;
        io.AddMousePosEvent(mouse.x, mouse.y);
        io.AddMouseButtonEvent(0, down);
        ImGui::NewFrame();
        bool leave = false;
        {
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            leave = DrawValidationPage(nullptr, session);
        }
        ImGui::Render();
        for (ImTextureData* texture : ImGui::GetPlatformIO().Textures)
            if (texture->Status != ImTextureStatus_OK && texture->Status != ImTextureStatus_Destroyed)
                texture->SetStatus(texture->Status == ImTextureStatus_WantDestroy ? ImTextureStatus_Destroyed
                                                                                  : ImTextureStatus_OK);
        return leave;
    }
};

}  // namespace tavrin::validation::testing
