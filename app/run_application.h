// The program's frame: brings the window and the interface libraries up, runs
// the outer loop of screen flow and mission until the engineer quits, and
// takes everything down in a fixed order. 0 after an orderly quit, -1 when a
// start-up step fails.
#pragma once

namespace tavrin::app {

int RunApplication();

}  // namespace tavrin::app
