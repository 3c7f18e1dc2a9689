// The Validation Center's start page, shown while no result is ready: a heading, three numbered
// step cards (import, benchmark, forward prediction), the station sample card and the NASA panel,
// with the session's last check-case error and status sentence under them. A press runs its
// command in the same frame and chooses the result page shown next.
#pragma once
#include <cstdint>

#include <imgui.h>

#include "validation/validation_session.h"

struct GLFWwindow;

namespace tavrin::validation {

struct StepCardSpec {
    const char* identifier;
    const char* number;
    const char* title;
    const char* body;
    const char* badge;   // shown while disabled; may be null
    const char* button;
    bool primary;
    bool enabled;
};

// The three step cards for the session's import kind.
void MakeStepCards(int32_t importKind, StepCardSpec (&cards)[3]);
// The cards' height: the room left under the heading, clamped to [200, 236], but never less than
// `neededHeight`, so a narrow window makes the cards taller (and moves the NASA panel down) rather
// than letting a body run into its badge or button.
float StartCardHeight(float cardTop, float bottom, float neededHeight = 0.0f);
// The height at which every card of that width holds its text, badge and button (fonts loaded).
float StartCardsNeededHeight(float cardWidth, int32_t importKind);

bool DrawStepCard(const StepCardSpec& card, ImVec2 position, ImVec2 size);
// `page` receives the result page a successful press chose.
void DrawValidationStartPage(GLFWwindow* window, ValidationSession& session, float left, float right, float top,
                             float bottom, int32_t& page);

}  // namespace tavrin::validation
