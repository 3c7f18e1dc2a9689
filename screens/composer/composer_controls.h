// The small controls every Composer step lays out by hand at absolute screen positions: the field
// caption, the field style around an input, number and text fields with hints, the toggle row, the
// read-only value box, the combo that picks a celestial body of the draft, the summary card, and the
// wrapped notes. Main thread, inside a user-interface frame; whatever is pushed is popped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include <imgui.h>

#include "mission/scenario_description.h"

namespace tavrin::screens::composer {

using mission::ScenarioDescription;

constexpr float kToggleRowHeight = 38.0f;

// Caption of a field: dense font at 12 px, muted text.
void DrawFieldLabel(float x, float y, const char* text);

// Six colours and three style values for the next input; PopFieldStyle takes them off again.
void PushFieldStyle(bool highlighted);
void PopFieldStyle();

// A caption and under it a double input of `width` (no step buttons). Returns whether the value
// was edited this frame; `inputBottom` gets the input's bottom edge, or, when the value breaks the
// field's range (composer_checks.h), the bottom of the red sentence drawn under it.
bool DrawCaptionedDouble(const char* caption, const char* identifier, float x, float y, float width, double& value,
                         const char* format, float& inputBottom);

// A caption, a double input with the given step and a wrapped hint; the y below the control.
float DrawNumberFieldWithHint(const char* label, const char* hint, const char* identifier, float x, float y,
                              float width, double& value, const char* format, double step);

// A 38-px row that flips `flag` when clicked; true in the frame of the click.
bool DrawToggleRow(const char* identifier, float x, float y, float width, const char* label, const char* hint,
                   bool& flag);

// A read-only box drawn like a combo field.
void DrawValueBox(float x, float y, float width, float height, const char* text, bool highlighted);

// A combo of the draft's celestial bodies (and a first "none" entry when allowNone); writes the
// chosen index (-1 for none) and returns whether an entry was clicked. With `editedBody` a body of
// the draft, that body and every body below it are left out, so no choice can make the parents
// run in a circle.
bool DrawParentCombo(const char* identifier, float x, float y, float width, const ScenarioDescription& draft,
                     int32_t current, bool allowNone, const char* noneText, int32_t editedBody, int32_t& chosen);

// A full-width selectable row whose text is drawn as it is (a name holding "##" shows whole);
// true when clicked.
bool DrawSelectableText(const char* identifier, const char* text, bool selected);

// A caption, a text input on `buffer` and a wrapped hint; the y below the field and its hint.
float DrawLabeledTextField(const char* label, const char* hint, const char* identifier, float x, float y, float width,
                           char* buffer, size_t capacity, bool required);

// The summary card on the right of a step.
void DrawComposerSideCard(float x, float y, float width, float height, const char* title, const char* subtitle,
                          const ImVec4& subtitleColor, const char* body);

// A dialog of `size` centred on the work area, in the page colour with a strong-text outline, without
// title bar, scroll bar, resizing or saved settings. True when its contents are to be drawn;
// EndComposerDialog always follows, whatever it returned. `at` gets its top-left corner.
bool BeginComposerDialog(const char* identifier, ImVec2 size, ImVec2& at);
void EndComposerDialog();

// Text wrapped to `width` in the dense font at 12 px with line spacing 1.35; returns its height.
float DrawNoteText(float x, float y, float width, const char* text, const ImVec4& color);

// The text shortened with an ellipsis to `width` in the given font at `size` px.
std::string ShortenedText(const char* text, float width, ImFont* font, float size);

}  // namespace tavrin::screens::composer
