// The Composer's pages and the panels they share. Each page draws for the frame's page layout, writes
// the engineer's edits straight into the draft and returns the y of its bottom edge (the frame keeps
// it as the page's scroll height). Main thread, inside a user-interface frame.
#pragma once
#include <cstdint>

#include "mission/catalog.h"
#include "mission/scenario_description.h"
#include "screens/composer/composer_state.h"
#include "ui/screen_frame.h"

namespace tavrin::screens::composer {

using ui::PageLayout;
using mission::CatalogEntry;
using mission::ScenarioDescription;

// [SECTION] Pages
float DrawMissionDetailsStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout);
float DrawSimulationContextStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout);
float DrawVehiclesStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout);
float DrawWorldPhysicsStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout);
float DrawReviewStep(ComposerScreenState& state, ScenarioDescription& draft, const PageLayout& layout);

// The create-mission dialog; sets `confirmed` in the frame the engineer confirms.
void DrawCreateMissionModal(ComposerScreenState& state, const ScenarioDescription& draft, bool& confirmed);

// [SECTION] Panels
// The bottom at which the editor, drawn from y, shows its current tab whole (as measured on the last
// frame) without scrolling it; y when it has no body to edit. The steps keep their columns at least
// this tall, so a short window scrolls the page rather than cutting a row of the tab in half.
float BodyEditorWholeBottom(const ComposerScreenState& state, const ScenarioDescription& draft, float y,
                            bool vehiclesMode);
// The editor of the draft's selected body in the rectangle (x, y) .. (x + width, bottom).
void DrawBodyEditor(ComposerScreenState& state, ScenarioDescription& draft, float x, float y, float width,
                    float bottom, bool vehiclesMode);
// The 3D MODEL tab for body `index`; the y below it.
float DrawModelChooser(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y,
                       float width);
// The orbit form of the selected body; the y below its content.
float DrawOrbitForm(ComposerScreenState& state, ScenarioDescription& draft, float x, float y, float width);
// The FROM TLE entry of the orbit form for body `index`; the y below it.
float DrawTleForm(ComposerScreenState& state, ScenarioDescription& draft, int32_t index, float x, float y, float width);
// The summary of the body's stored TLE; y unchanged when it does not parse.
float DrawTleSummary(const ScenarioDescription& draft, const mission::ScenarioBody& body, float x, float y,
                     float width);

// [SECTION] Catalog picker
// The catalog rows of one class (celestial bodies, or vehicles) in the given rectangle, with a MORE
// button and popup for the rows that do not fit.
void DrawCatalogList(ComposerScreenState& state, ScenarioDescription& draft, const char* classWord, float x, float y,
                     float width, float height, bool vehicles, const char* popupTitle);
// A click on a catalog entry: select the body made from it, or add one, place it and select it.
void SelectOrAddCatalogEntry(ComposerScreenState& state, const CatalogEntry& entry, ScenarioDescription& draft);
// How many of n rows a picker of this height shows (the MORE button takes room when some are hidden).
int32_t CatalogRowsShown(int32_t entryCount, float height);
// Whether an entry belongs to the class: vehicles are craft and render proxies.
bool CatalogEntryInClass(const CatalogEntry& entry, bool vehicles);

}  // namespace tavrin::screens::composer
