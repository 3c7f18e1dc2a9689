// The program's pictures on a disk that never answers (a network home whose server went away): every
// flush of a save and every opening of a texture cache entry held from the start. On the shell's real
// window under the test's X server the launcher draws frame after frame without its logo and its
// globe, as it draws when it lacks them; a mission opened from there flies its frame loop with its 3D
// view and the ground-track map, the map drawn as the map without its picture; once the disk answers
// the map's picture and the wordmark appear, and back at the launcher its logo and globe. Frames are
// counted by the loops themselves; no frame may wait on the disk (a call the window's thread makes
// while the disk holds is told by the thread that made it, and let through). Pictures of the launcher
// before and after are kept beside the build for a look.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <set>
#include <string>

#include "app/mission_loop.h"
#include "app/mission_runtime.h"
#include "screens/launcher/launcher.h"
#include "screens/launcher/launcher_window.h"
#include "tests/app/loop_window.h"
#include "tests/app/pictures_drawn.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/gl_test_window.h"
#include "tests/render/held_disk.h"
#include "ui/ui_frame.h"
#include "workspace/core/ui_state.h"
#include "workspace/overlays/view_labels.h"
#include "workspace/windows/ground_track_map.h"
#include "platform/window_thread_mark.h"

using namespace tavrin;
using render::testing::g_diskHold;
using render::testing::HeldDisk;
using app::testing::ForgetKeptPictures;
using app::testing::PicturesDrawn;

namespace {

constexpr const char* kPictures = "textures_hung_pictures";

struct Launcher {
    screens::LauncherState state{};
    screens::LauncherScreenState screen;
    screens::LauncherResult result;
    GLFWwindow* window = nullptr;

    explicit Launcher(GLFWwindow* shellWindow) : window(shellWindow) {
        screens::InitLauncherState(state);
        screens::InitLauncherScreenState(screen);
        screen.currentPage = screens::LauncherPage_Welcome;  // the globe's page
        screens::InitLauncherResult(result);
    }
    // One frame of the launcher on the program's own frame road, the pointer at `pointer`; the pictures
    // it drew.
    std::set<ImTextureID> Frame(ImVec2 pointer = {-1.0f, -1.0f}) {
        ui::BeginUiFrame();
        ImGui::GetIO().AddMousePosEvent(pointer.x, pointer.y);
        {
            const platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            screens::DrawLauncher(window, state, screen, result);
        }
        ui::EndUiFrame(window, nullptr);
        return PicturesDrawn("");
    }
    // The first point along the top bar where the button `identifier` is under the pointer; -1 if none.
    float TopBarButtonX(const char* identifier) {
        for (float x = 100.0f; x < 1000.0f; x += 4.0f) {
            Frame({x, 64.0f});
            Frame({x, 64.0f});  // the frame after the pointer came: what it hovers
            // Only the windows drawn in that frame: one unused for a while (the mission's, a minute back
            // on a busy machine) has had its buffers given back, its ID stack among them.
            for (ImGuiWindow* shown : ImGui::GetCurrentContext()->Windows)
                if (shown->WasActive && ImGui::GetCurrentContext()->HoveredId != 0 &&
                    ImGui::GetCurrentContext()->HoveredId == shown->GetID(identifier))
                    return x;
        }
        return -1.0f;
    }
};

// The mission's frames: the ground-track map open; the disk held until frame `letGoAt`, whose start
// waits until the mission's own reads are held beside the launcher's (on their threads' time), lets
// the disk go and waits for the map's reads (a test may wait where a frame draws on), so that frame
// takes them; a close request from the frame after, and again on the prompt: quit.
struct MapMissionFrames {
    GLFWwindow* window = nullptr;
    HeldDisk* disk = nullptr;
    int32_t launcherHeld = 0;        // the launcher's reads held when the mission began
    int32_t frame = 0;
    int32_t letGoAt = 30;
    int32_t framesHeld = 0;          // frames rendered while the disk held
    int32_t heldWhileFlying = 0;     // calls waiting on the disk at the last held frame
    bool pictureWhileHeld = false;   // a picture was drawn in the map while held
    std::set<ImTextureID> mapPictures;  // what the map drew at the frame that let go

    void OnFrameStart() {
        frame += 1;
        if (frame == letGoAt) {
            platform::testing::WaitUntil([this] { return disk->HeldNow() > launcherHeld; }, platform::testing::kHangSeconds);
            heldWhileFlying = disk->HeldNow();
            disk->Hold(false);
            workspace::WaitForGroundTrackTexture();
            workspace::WaitForWordmarkTextures();
        }
        if (frame > letGoAt) app::testing::CloseAndQuitUnsaved(window);
    }
    void OnRendered() {
        const std::set<ImTextureID> pictures = PicturesDrawn("##workspace_window_10");
        if (frame < letGoAt) {
            framesHeld += 1;
            pictureWhileHeld = pictureWhileHeld || !pictures.empty();
        } else if (frame == letGoAt) {
            mapPictures = pictures;
        }
    }
};

}  // namespace

TEST(TexturesWithDiskHung, TheLauncherAndAMissionDrawOnAndTheirPicturesAppearOnceTheDiskAnswers) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(ForgetKeptPictures());
    app::testing::ScratchHomeLoopWindow loop("tavrin_textures_hung", {"XDG_CACHE_HOME"});
    ASSERT_NO_FATAL_FAILURE(app::testing::OpenLoopWindow(loop.shell));
    const app::testing::ScriptedPointer pointer(loop.shell.window);
    pointer.enter(loop.shell.window, GLFW_TRUE);  // the pointer is the test's, not the X server's
    HeldDisk disk(true);

    // The launcher with its disk held: frame after frame, no logo and no globe.
    Launcher launcher(loop.shell.window);
    int32_t launcherFrames = 0, picturesWhileHeld = 0;
    for (; launcherFrames < 20; ++launcherFrames) picturesWhileHeld += static_cast<int32_t>(launcher.Frame().size());
    EXPECT_EQ(picturesWhileHeld, 0) << "a picture was drawn that the disk never gave";
    // The top bar's buttons stand where they will stand once the logo lands: none moves under a pointer.
    const float importWhileHeld = launcher.TopBarButtonX("##bar_import_tle");
    EXPECT_GE(importWhileHeld, 0.0f) << "IMPORT A TLE was not found";
    app::testing::PictureInterface(loop.shell.window, kPictures, "launcher_disk_held.png");
    EXPECT_TRUE(platform::testing::WaitUntil([&] { return disk.HeldNow() >= 3; }, platform::testing::kHangSeconds))
        << "the logo's and the maps' reads never reached the cache (" << disk.HeldNow() << " held)";

    // A mission from there, its 3D view and the ground-track map drawn on while the disk holds.
    {
        app::testing::NextMission next;
        workspace::SetToolWindowOpen(*next.ui, workspace::ToolWindow_TrajectoryMap, true);
        MapMissionFrames script;
        script.window = loop.shell.window;
        script.disk = &disk;
        script.launcherHeld = disk.HeldNow();
        const app::MissionLoopResult left = app::testing::RunScriptedMissionLoop(loop.shell, *next.flown, script, 1.0 / 30.0);
        EXPECT_TRUE(left.quit);
        EXPECT_EQ(script.framesHeld, script.letGoAt - 1) << "the mission's frames stopped while the disk held";
        EXPECT_GT(script.heldWhileFlying, script.launcherHeld) << "the mission's pictures never reached the cache";
        EXPECT_FALSE(script.pictureWhileHeld) << "the map drew a picture the disk never gave";
        EXPECT_GE(script.mapPictures.size(), 2u) << "the map's picture and the wordmark did not appear once let go";
    }

    // Back at the launcher, the disk answering: the logo and the globe appear.
    std::set<ImTextureID> pictures;
    EXPECT_TRUE(platform::testing::WaitUntil(
        [&] {
            pictures = launcher.Frame();
            return pictures.size() >= 2;
        },
        platform::testing::kHangSeconds))
        << pictures.size() << " pictures drawn";
    app::testing::PictureInterface(loop.shell.window, kPictures, "launcher_pictures_landed.png");
    EXPECT_EQ(launcher.TopBarButtonX("##bar_import_tle"), importWhileHeld) << "the top bar moved as the logo landed";
    EXPECT_FALSE(g_diskHold.heldOnWindowThread.load()) << "a frame waited on the disk";

    app::testing::UnloadKeptPictures();
}
