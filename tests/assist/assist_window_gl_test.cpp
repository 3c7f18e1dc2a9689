// The Mission Assist window drawn for real (Xvfb, Mesa) with the kit's fonts and theme: the wide
// three-column layout with a conversation, markdown, an applicable and a refused card, and the
// narrow layout that shows the conversation alone. The pictures are written to the build folder.
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_opengl3.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assist/action_plan.h"
#include "assist/assist_window.h"
#include "ui/fonts.h"
#include "ui/palette.h"
#include "ui/theme.h"
#include "assist_test_support.h"
#include "platform/png_writer.h"
#include "tests/platform/gl_test_window.h"
#include "workspace/core/ui_state.h"
#include "workspace/core/workspace_frame.h"
#include "platform/window_thread_mark.h"

namespace tavrin::assist {
namespace {

using namespace workspace;
using platform::testing::CloseGlTestWindow;
using platform::testing::OpenGlTestWindow;
using platform::testing::ReadBackBufferTopFirst;

// Draws the assistant window with ImGui and OpenGL and checks it through its pixels and the state
// it changes. FillState prepares a conversation and two cards, PlaceWindow sets the window's
// place, and DrawFrames runs whole frames and returns the last picture. FindRun then locates a
// button in that picture by its colour, and ClickThenType feeds a click and optional typing into
// further frames. The order matters in the GL test: the state carries over from step to step, so
// the prompt is typed after the first card has been applied. A separate test checks the status
// strip's arithmetic without drawing.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

void FillState(AssistState& state) {
    InitAssistState(state);
    // The context is filled before the cards are built, since BuildActionPlan below is given it.
    state.context = testing::MakeTestContext();
    std::strcpy(state.context.headerMission, "LEO Rendezvous");
    std::strcpy(state.context.selectedName, "ISS");
    std::strcpy(state.context.craftName, "ISS");
    // C2 B7 is the UTF-8 form of the middle dot. The space after it also ends the hex escape,
    // which would otherwise take in a following letter such as the D of "Drag" in the next text.
    std::strcpy(state.context.bodyList, "Earth \xC2\xB7 Moon");
    std::strcpy(state.context.forceModels, "Gravity \xC2\xB7 J2 \xC2\xB7 Drag");
    std::strcpy(state.context.modelFidelity, "J2 Gravity Model");
    std::strcpy(state.context.evidenceBadge, "Preliminary");
    std::strcpy(state.context.realismNote, "Drag uses a simple exponential atmosphere.");
    state.context.omittedObjects = 2;
    std::strcpy(state.settingsSource, "settings from ~/.config/Tavrin OVL/.env");
    AppendAssistMessage(state, TranscriptRole_Notice, "No assistant provider is configured, so the built-in fallback is answering.");
    AppendAssistMessage(state, TranscriptRole_User, "How high is the station, and can we raise it?");
    // One message holds a heading, bold text, inline code, a list, a rule and a table, so a single
    // picture shows all these markdown forms.
    AppendAssistMessage(state, TranscriptRole_Assistant,
                        "## Orbit\n**Apoapsis** is `418 km`, periapsis `412 km`, so a burn of thirty seconds at the low point raises "
                        "the far side by about three kilometres without touching the near side.\n\n- prograde burn of 30 s\n- then coast\n"
                        "---\n| Quantity | Value |\n|---|---|\n| dv | 1.9 m/s |\n| burn | 30 s |");
    AppendAssistMessage(state, TranscriptRole_Notice, "Suggestion dismissed.");

    ActionRequest burn = MakeActionRequest(ActionId_AddSequenceStep);
    std::strcpy(burn.step.label, "Raise apoapsis");
    burn.step.start = 600;
    burn.step.hasDuration = true;
    burn.step.duration = 30;
    burn.step.setEngine = true;
    burn.step.engineOn = true;
    burn.step.throttle = 1.0;
    ActionRequest record = MakeActionRequest(ActionId_StartRecording);
    const ActionRequest good[2] = {burn, record};
    state.cards[0] = BuildActionPlan(1, "A 30 s prograde burn at T+600 s raises the far side by about 3 km.", good, 2,
                                     state.context, AssistPolicy{});
    ActionRequest reset = MakeActionRequest(ActionId_ResetRun);
    ActionRequest throttle = MakeActionRequest(ActionId_SetThrottle);
    throttle.value = 1.5;
    const ActionRequest bad[2] = {reset, throttle};
    // This card has id 2, by which the click test recognises the card that is left after APPLY.
    state.cards[1] = BuildActionPlan(2, "Reset and run hotter.", bad, 2, state.context, AssistPolicy{});
    state.cardCount = 2;
}

// Input given to one frame: events queued before that frame begins.
using FrameInput = void (*)(int frame, ImGuiIO& io, void* user);

// Draws `frames` frames of the window and returns the last frame's pixels; `lastQueue` gets the
// last frame's action queue.
std::vector<uint8_t> DrawFrames(AssistState& state, WorkspaceUiState& ui, int frames, int& width, int& height,
                                ActionQueue* lastQueue = nullptr, FrameInput input = nullptr, void* user = nullptr) {
    ActionQueue queue;
    for (int frame = 0; frame < frames; ++frame) {
        // The queue is emptied on every frame, so `lastQueue` shows only what the last frame
        // queued. A caller that wants the result of a click must make the frame of the release its
        // last one.
        ResetActionQueue(queue);
        ImGui_ImplOpenGL3_NewFrame();
        if (input) {
            // The platform back end would feed the (absent) real mouse; injected frames stand alone.
            ImGuiIO& io = ImGui::GetIO();
            // The GLFW back end normally sets the display size and frame time. As it is skipped
            // here, both must be given by hand before ImGui::NewFrame, which needs them.
            io.DisplaySize = ImVec2(static_cast<float>(kWidth), static_cast<float>(kHeight));
            io.DeltaTime = 1.0f / 60.0f;
            // Events are queued before ImGui::NewFrame, so this same frame already sees them.
            input(frame, io, user);
        } else {
            ImGui_ImplGlfw_NewFrame();
        }
        ImGui::NewFrame();
        ToolWindowContext context{};
        context.uiState = &ui;
        context.queue = &queue;
        context.viewportWidth = kWidth;
        context.viewportHeight = kHeight;
        context.assistState = &state;
        {
            // The inner braces end the mark's lifetime before the rendering calls below.
            const tavrin::platform::OwnCodeOnWindowThread mark;  // the program's own code: its frame
            DrawAssistWindow(context);
        }
        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        const ImVec4 clear = ui::ClearColorForTheme(ui::IsDarkTheme());
        glClearColor(clear.x, clear.y, clear.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    // The pixels are read before the swap, because the back buffer's content is undefined after
    // it.
    std::vector<uint8_t> pixels = ReadBackBufferTopFirst(width, height);
    glfwSwapBuffers(glfwGetCurrentContext());
    if (lastQueue) *lastQueue = queue;
    if (!input) {
        EXPECT_EQ(queue.count, 0);  // drawing alone applies nothing
    }
    return pixels;
}

// Top-left of the first horizontal run of `minimumRun` pixels near `rgb` inside the box; false if none.
bool FindRun(const std::vector<uint8_t>& pixels, int width, int x0, int x1, int y0, int y1, const int rgb[3],
             int minimumRun, int& foundX, int& foundY, bool fromBottom = false) {
    for (int step = 0; step <= y1 - y0; ++step) {
        // Rows run from y0 to y1, both included, or from y1 upwards when `fromBottom` is set, in
        // which case the lowest matching run wins.
        const int y = fromBottom ? y1 - step : y0 + step;
        // The count starts again on each row, so a run cannot continue from the right edge onto
        // the next line.
        int run = 0;
        for (int x = x0; x <= x1; ++x) {
            // Pixels are four bytes each, with the top row first. The index is not checked against
            // the picture, so the box must lie inside it.
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // Each channel may differ by at most 11; for a wanted value of 200 that accepts 189 to
            // 211.
            const bool near = std::abs(p[0] - rgb[0]) < 12 && std::abs(p[1] - rgb[1]) < 12 && std::abs(p[2] - rgb[2]) < 12;
            run = near ? run + 1 : 0;
            if (run == minimumRun) {
                // x is the last pixel of the run, so a run of 100 that completes at x = 999 began
                // at 900.
                foundX = x - minimumRun + 1;
                foundY = y;
                return true;
            }
        }
    }
    return false;
}

struct ClickAt {
    float x, y;
    const char* typed;  // typed and entered after the click, when not null
};

// Spreads the input over frames so that the window is drawn between the steps: move, press,
// release, text, Enter down, Enter up. A click needs at least 3 frames and a typed entry at least
// 5. `user` must point to a ClickAt that outlives the DrawFrames call.
void ClickThenType(int frame, ImGuiIO& io, void* user) {
    const ClickAt& at = *static_cast<const ClickAt*>(user);
    if (frame == 0) io.AddMousePosEvent(at.x, at.y);
    if (frame == 1) io.AddMouseButtonEvent(0, true);
    if (frame == 2) io.AddMouseButtonEvent(0, false);
    if (frame == 3 && at.typed) io.AddInputCharactersUTF8(at.typed);
    if (frame == 4 && at.typed) io.AddKeyEvent(ImGuiKey_Enter, true);
    if (frame == 5 && at.typed) io.AddKeyEvent(ImGuiKey_Enter, false);
}

// The GL test calls this twice on the same window, so the placement is marked pending again each
// time along with the new numbers.
void PlaceWindow(WorkspaceUiState& ui, float x, float y, float w, float h) {
    SetToolWindowOpen(ui, ToolWindow_MissionAssist, true);
    ToolWindowState* window = GetToolWindowState(ui, ToolWindow_MissionAssist);
    window->placementPending = true;
    window->positionX = x;
    window->positionY = y;
    window->width = w;
    window->height = h;
}

// Writes the picture to the build folder under `name`; if writing fails, the writer's message
// becomes the failure text.
void Save(const std::vector<uint8_t>& pixels, int width, int height, const char* name) {
    char message[192];
    const std::string path = std::string(TAVRIN_BINARY_DIR) + "/" + name;
    EXPECT_TRUE(platform::WritePng(path, width, height, pixels.data(), message, sizeof message)) << message;
}

// The status strip shares its width between the status and the settings source: the source stays
// readable in a narrow window (it used to shrink to "settings from the…" beside a whole status).
TEST(AssistStatusStrip, SourceStaysReadableInANarrowWindow) {
    // `status` and `source` are the widths the two texts want; `statusRoom` and `sourceRoom` are
    // the widths they are given.
    struct Case {
        const char* name;
        float width, status, source;
        float statusRoom, sourceRoom;
    };
    // The gap of 16 comes off first, and the status gets what the source leaves: 540 - 16 - 250 =
    // 274. At width 400 there are 384 to share and the source is held to 65 percent of them,
    // 249.6, leaving 134.4. With no source there is no gap either, so the status gets all 300.
    const Case kCases[] = {
        {"both fit whole", 1200.0f, 260.0f, 250.0f, 934.0f, 250.0f},
        {"narrow: the status gives way so the source shows whole", 540.0f, 260.0f, 250.0f, 274.0f, 250.0f},
        {"narrower: the source keeps two thirds of the strip", 400.0f, 260.0f, 250.0f, 134.4f, 249.6f},
        {"no source: the status has it all", 300.0f, 260.0f, 0.0f, 300.0f, 0.0f},
        {"a short source next to a long status", 500.0f, 600.0f, 100.0f, 384.0f, 100.0f},
    };
    for (const Case& c : kCases) {
        const AssistStripRooms rooms = ShareAssistStrip(c.width, c.status, c.source, 16.0f);
        EXPECT_FLOAT_EQ(rooms.status, c.statusRoom) << c.name;
        EXPECT_FLOAT_EQ(rooms.source, c.sourceRoom) << c.name;
    }
}

TEST(AssistWindowGl, WideAndNarrowLayouts) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    GLFWwindow* window = OpenGlTestWindow(kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Without an ini file ImGui neither loads nor saves window positions, so an earlier run cannot
    // move the window.
    ImGui::GetIO().IniFilename = nullptr;
    // False leaves the GLFW callbacks uninstalled, so key and mouse button events reach ImGui only
    // from ClickThenType.
    ASSERT_TRUE(ImGui_ImplGlfw_InitForOpenGL(window, false));
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330"));
    ui::LoadFonts();

    auto state = std::make_unique<AssistState>();
    FillState(*state);
    auto ui = std::make_unique<WorkspaceUiState>(MakeDefaultWorkspaceUiState());

    // The theme flag is global and is set before ApplyWorkspaceTheme, here and again for the white
    // picture.
    ui::DarkThemeEnabled = 1;
    ui::ApplyWorkspaceTheme();
    PlaceWindow(*ui, 40, 40, 1200, 640);
    int width = 0, height = 0;
    // ImGui sizes some content from what it measured in the previous frame, so the picture is
    // taken after four frames.
    std::vector<uint8_t> wide = DrawFrames(*state, *ui, 4, width, height);
    Save(wide, width, height, "assist_window_wide_dark.png");
    EXPECT_STREQ(state->status, "Ready");
    EXPECT_EQ(state->cardCount, 2);

    // APPLY on the first card, found by its gold fill in the proposals column, clicked with the mouse.
    const int gold[3] = {200, 146, 42};
    int applyX = 0, applyY = 0;
    // Asking for 100 gold pixels in a row passes over narrower gold details in the proposals
    // column.
    ASSERT_TRUE(FindRun(wide, width, 870, 1215, 180, 600, gold, 100, applyX, applyY));
    // The run's start is a corner of the fill; 50 to the right and 8 down puts the pointer inside
    // the button.
    ClickAt apply{static_cast<float>(applyX + 50), static_cast<float>(applyY + 8), nullptr};
    ActionQueue queue;
    // Three frames are move, press and release. The button acts on the release, so the last
    // frame's queue holds the card's two actions.
    DrawFrames(*state, *ui, 3, width, height, &queue, ClickThenType, &apply);
    EXPECT_EQ(queue.count, 2);
    EXPECT_EQ(queue.requests[0].action, ActionId_AddSequenceStep);
    ASSERT_EQ(state->cardCount, 1);
    EXPECT_EQ(state->cards[0].id, 2u);
    EXPECT_STREQ(state->transcript.entries[state->transcript.count - 1].text, "Applied 2 action(s) on your confirmation.");
    EXPECT_STREQ(state->status, "Applied");

    // The prompt box sits right above the row of white buttons in the conversation column: click it,
    // type and press Enter.
    const int paper[3] = {255, 255, 255};
    int buttonsX = 0, buttonsY = 0;
    // This searches the picture taken before APPLY was clicked, so it relies on the button row
    // staying where it was.
    ASSERT_TRUE(FindRun(wide, width, 332, 843, 400, 660, paper, 100, buttonsX, buttonsY));
    ClickAt prompt{static_cast<float>(buttonsX + 150), static_cast<float>(buttonsY - 18), "pause the clock"};
    // The click takes frames 0 to 2, the text frame 3 and Enter frames 4 and 5; frame 6 runs
    // without new input.
    DrawFrames(*state, *ui, 7, width, height, &queue, ClickThenType, &prompt);
    EXPECT_TRUE(state->pendingSubmit);
    EXPECT_STREQ(state->pendingPrompt, "pause the clock");
    EXPECT_STREQ(state->promptInput, "");
    EXPECT_STREQ(state->status, "Thinking...");

    ui::DarkThemeEnabled = 0;
    ui::ApplyWorkspaceTheme();
    // The window starts at x = 300, to the right of the columns 60 to 270 sampled below.
    PlaceWindow(*ui, 300, 60, 560, 600);
    std::vector<uint8_t> narrow = DrawFrames(*state, *ui, 4, width, height);
    Save(narrow, width, height, "assist_window_narrow_white.png");

    // The wide window fills most of the screen; the narrow one leaves the left part empty.
    auto differsFromClear = [&](const std::vector<uint8_t>& pixels, int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        // Only a pure grey close to black or white counts as background: 255, 255, 255 does, while
        // 30, 30, 30 or any tinted pixel counts as covered.
        return !(p[0] == p[1] && p[1] == p[2] && (p[0] < 12 || p[0] > 250));
    };
    int wideCovered = 0, narrowCovered = 0;
    // The grid has 50 rows of 22 points, 1100 samples in each picture. The wide window needs more
    // than 20 of them covered, the narrow one exactly none.
    for (int y = 100; y < 600; y += 10)
        for (int x = 60; x < 280; x += 10) {
            wideCovered += differsFromClear(wide, x, y);
            narrowCovered += differsFromClear(narrow, x, y);
        }
    EXPECT_GT(wideCovered, 20);
    EXPECT_EQ(narrowCovered, 0);

    ui::DarkThemeEnabled = 0;
    // The back ends shut down while the ImGui context and the GL window still exist, because they
    // release objects that belong to both.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    CloseGlTestWindow(window);
}

}  // namespace
}  // namespace tavrin::assist
