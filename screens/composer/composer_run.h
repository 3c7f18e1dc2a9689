// The Scenario Composer's run loop on the shell's window: it edits the draft it is given until the
// engineer creates the mission (the result then holds the scene builder's input), goes back to the
// launcher, or the window is to close (created false either way; the draft keeps the edits).
#pragma once
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"
#include "screens/composer/composer_result.h"
#include "screens/composer/composer_state.h"

struct GLFWwindow;

namespace tavrin::screens::composer {

// The model the developer start gives the first craft.
inline constexpr const char* kCrewCapsuleModel = "assets/models/vq-crew-capsule/vq_crew_capsule.glb";

// `state` is the Composer's record, which the screen flow keeps: what a visit starts afresh is reset
// (ResetComposerVisit), the engineer's habits (the editor tab) stay. `importNotice` is what the
// launcher's TLE import left out of the draft (empty when nothing): it is shown with the TLE form's
// note until the draft's bodies change or the engineer leaves.
ComposerResult RunScenarioComposer(GLFWwindow* window, ComposerScreenState& state, mission::ScenarioDescription& draft,
                                   const std::string& importNotice);
// The start of a visit, before its first frame: the visit's state reset, the developer start applied,
// an empty draft dated now, and the import's notice handed over (the body editor then opens on its
// PLACEMENT tab, where the notice is drawn).
void BeginComposerVisit(ComposerScreenState& state, mission::ScenarioDescription& draft,
                        const std::string& importNotice);

// The developer start: "composer:<n>[...]" with n 1..5 opens step n. Anywhere after it: ":model" gives
// the first craft the crew capsule's model on its 3D MODEL tab; ":circular" or ":elements" selects the
// first craft on that orbit entry of its PLACEMENT tab; ":celestial" selects the first celestial body
// on its BODY tab; ":badvalues" gives that body a mass of NaN and a radius of -5 m; ":end" keeps the
// page scrolled to its end; ":fields" keeps the body editor's fields scrolled to their end;
// ":discard" opens the discard question. Only with the capture switch on.
struct ComposerDevStart {
    bool active;    // the developer screen text asks for the Composer
    int32_t step;   // -1: the first step
    bool model;
    int32_t orbitEntry = -1;  // mission::OrbitEntry for the first craft, -1 untouched
    bool scrollToEnd = false;
    bool scrollEditorToEnd = false;
    bool discard = false;
    bool celestial = false;
    bool badValues = false;
};
ComposerDevStart DecideComposerDevStart(bool captureEnabled, const std::string& devScreen);
// Applies it: an empty draft gets the ISS preset, ":model" the crew capsule model.
void ApplyComposerDevStart(ComposerScreenState& state, mission::ScenarioDescription& draft, const ComposerDevStart& start);

}  // namespace tavrin::screens::composer
