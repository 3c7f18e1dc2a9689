// The frames around one settings save while the disk takes a second to flush the file and its folder (a busy or
// failing disk, a network home folder): the longest frame from the one that asks for the save until
// the save has landed and been taken in, and how long the save took to reach the file. Frames come
// about 60 times a second, as the window's swap paces them; each is timed on the wall clock here, not
// by the code under test. The flush is the real save's, slowed at the file layer's seam.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include <imgui.h>

#include "platform/atomic_target.h"
#include "ui/settings_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string g_target, g_folder;
std::atomic<int> g_renames{0};
int SlowFlush(const std::string& target, int error) {
    if (target == g_target) std::this_thread::sleep_for(std::chrono::seconds(1));
    return error;
}
int SlowFolderFlush(const std::string& folder, int error) {
    if (folder == g_folder) std::this_thread::sleep_for(std::chrono::seconds(1));
    return error;
}
int CountRename(const std::string& target) {
    if (target == g_target) g_renames += 1;
    return 0;
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_LongestFrameAroundASaveWithASlowFlush(benchmark::State& bench) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-settings-frame-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path path = folder / "tavrin_workspace.ini";
    g_target = path.string();
    g_folder = folder.string();
    double longest = 0, landed = 0, frames = 0;
    for (auto _ : bench) {
        ImGuiContext* context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {1280.0f, 800.0f};
        io.DeltaTime = 1.0f / 60.0f;
        io.IniSavingRate = 1e9f;  // the save is asked for once, below
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        tavrin::ui::UseSettingsFile(path.string());
        tavrin::platform::SetFileSyncObserver(SlowFlush);
        tavrin::platform::SetFolderSyncObserver(SlowFolderFlush);
        tavrin::platform::SetRenameObserver(CountRename);
        g_renames = 0;
        longest = 0;
        landed = -1;
        frames = 0;
        const Clock::time_point asked = Clock::now();
        // Until the save reached the file and a few frames more (its folder's flush, the frame that
        // takes it in), for at most ten seconds.
        int after = -1;
        while (after < 90 && MillisecondsSince(asked) < 10000.0) {
            const Clock::time_point start = Clock::now();
            ImGui::NewFrame();
            if (frames == 0) ImGui::GetIO().WantSaveIniSettings = true;
            tavrin::ui::SaveSettingsFileIfDue();
            ImGui::Begin("Placed");
            ImGui::TextUnformatted("a window");
            ImGui::End();
            ImGui::EndFrame();
            longest = std::max(longest, MillisecondsSince(start));
            frames += 1;
            if (after >= 0) after += 1;
            else if (g_renames.load() > 0) {
                landed = MillisecondsSince(asked);
                after = 0;
            }
            std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
        }
        tavrin::ui::UseSettingsFile("");
        tavrin::platform::SetFileSyncObserver(nullptr);
        tavrin::platform::SetFolderSyncObserver(nullptr);
        tavrin::platform::SetRenameObserver(nullptr);
        ImGui::DestroyContext(context);
        if (landed < 0) bench.SkipWithError("the save never reached the file");
    }
    bench.counters["longest_frame_ms"] = longest;
    bench.counters["save_landed_ms"] = landed;
    bench.counters["frames"] = frames;
    fs::remove_all(folder);
}

BENCHMARK(BM_LongestFrameAroundASaveWithASlowFlush)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
