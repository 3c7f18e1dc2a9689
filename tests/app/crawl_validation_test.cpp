// The crawl of the Validation Center (tests/app/screen_crawl.h): every item of its pages (the start
// page's checks, the benchmark, the forward prediction and NASA check-case 09 with their results) clicked
// once under the strict mode of the window's thread, in a home whose disk holds every opening from the
// first frame on. A close request ends the Center; each visit starts afresh.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <memory>

#include "tests/app/crawl_home.h"
#include "tests/app/screen_crawl.h"
#include "validation/screen/validation_center.h"
#include "validation/validation_session.h"

using namespace tavrin;

TEST(CrawlValidation, EveryItemOfEveryPageIsClickedWithTheHomeHeld) {
    TAVRIN_REQUIRE_GL_DISPLAY();
    app::testing::CrawlHome home("tavrin_crawl_validation");
    ASSERT_NO_FATAL_FAILURE(home.Open());
    GLFWwindow* window = home.loop.shell.window;
    home.Hold();

    app::testing::CrawlScreen about;
    about.name = "Validation Center";
    about.window = window;
    app::testing::ScreenCrawl crawl(about);
    auto session = std::make_unique<validation::ValidationSession>();
    app::testing::RunCrawl(home.loop.shell, crawl, [&] {
        // An export still on its way goes on alone with the session it belonged to.
        session = std::make_unique<validation::ValidationSession>();
        validation::InitValidationSession(*session);
        validation::RunValidationCenter(window, *session);
    });
    std::printf("%s\n", crawl.Summary().c_str());
    crawl.ExpectEveryItemClicked();
    home.LetGo();
}
