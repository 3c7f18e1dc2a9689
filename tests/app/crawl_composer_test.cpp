// The crawl of the Scenario Composer (tests/app/screen_crawl.h): every item of its five steps, its body
// editor and its boxes clicked once under the strict mode of the window's thread, in a home whose disk
// holds every opening from the first frame on, on a draft of the Earth and a crew capsule as a scenario
// file opened or a template taken gives it. A close request asks whether to discard the draft (or
// waits, its box drawn, for a save on its way); Esc keeps it. Each visit starts afresh.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <memory>

#include "mission/scenario_description.h"
#include "screens/composer/composer_run.h"
#include "screens/composer/composer_state.h"
#include "tests/app/composed_missions.h"
#include "tests/app/crawl_home.h"
#include "tests/app/screen_crawl.h"
#include "ui/settings_file.h"

using namespace tavrin;

TEST(CrawlComposer, EveryItemOfEveryStepIsClickedWithTheHomeHeld) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::CrawlHome home("tavrin_crawl_composer");
    ASSERT_NO_FATAL_FAILURE(home.Open());
    GLFWwindow* window = home.loop.shell.window;
    ui::SetExitSaveSeconds(0.25);  // a close waits for a held save no longer than this
    home.Hold();

    auto state = std::make_unique<screens::composer::ComposerScreenState>();
    app::testing::CrawlScreen about;
    about.name = "Composer";
    about.window = window;
    about.closeAnsweredOnScreen = [&] {
        return state->discardPromptOpen || app::testing::WindowDrawnLastFrame("##composer_close_saving");
    };
    about.escapeAfterClose = true;
    app::testing::ScreenCrawl crawl(about);
    app::testing::RunCrawl(home.loop.shell, crawl, [&] {
        state = std::make_unique<screens::composer::ComposerScreenState>();
        mission::ScenarioDescription draft;
        app::testing::ComposeRelay(draft);
        screens::composer::RunScenarioComposer(window, *state, draft, std::string());
    });
    std::printf("%s\n", crawl.Summary().c_str());
    crawl.ExpectEveryItemClicked();
    home.LetGo();
    ui::CallOffWindowEnd();
    ui::SetExitSaveSeconds(0);
}
