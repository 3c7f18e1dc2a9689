// The limits every scenario keeps to, wherever it comes from: the Composer, a scenario file, a saved
// session's scenario: the ranges of the one table (mission/value_table.h), the spacecraft count and
// the parent chain. The Composer clamps its fields to the same table, the readers refuse a file
// outside it with a sentence naming the value, and committing a draft refuses one outside it, so no
// road into a mission flies settings the Composer would not take (an accuracy of 1e-300 once stalled
// the window for a minute; a session of thirty craft flew eight of them without a word).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"
#include "mission/value_table.h"

namespace tavrin::mission {

// [SECTION] The settings' table

// The row of a setting by its file name, or null.
const SettingRange* FindSettingRange(const char* name);
// The Composer field's rule of a setting by its input identifier, or null.
const SettingFieldRule* FindSettingFieldRule(const char* identifier);
// Whether a value typed into the field lies within its setting's range; not-a-number and infinities
// never do.
bool SettingFieldKeepsRange(const SettingFieldRule& rule, double value);

// [SECTION] The whole scenario

// Celestial bodies a mission holds (the Composer sets no limit of its own). Building grows with them
// in a straight line and stays far under a second even at twenty times this; what sets the limit is
// the frame: at the largest warp every sub-step moves each body on its rails and makes it a gravity
// source again, and at this count a frame's whole budget of sub-steps still fits in one frame at
// 60 frames a second.
constexpr int32_t kMaxCelestialBodies = 250;

// True when the description keeps to every limit: its settings, its whole numbers (a body index names
// one of its bodies or none) and every number of every body within their ranges, at most
// kMaxSpacecraft spacecraft and kMaxCelestialBodies celestial bodies, no body whose parents run in a
// circle. Otherwise false with one sentence naming the first value, count or body that does not.
bool ScenarioWithinLimits(const ScenarioDescription& description, std::string& sentence);

// One number of a body against its row of the table, for a road that sets that number alone (a TLE's
// drag term at placement). False with the table's sentence, "<where>'s "<key>" is <value>, outside
// <lowest> to <highest>."; true for a field the table has no row for.
bool BodyValueInRange(const ScenarioBody& body, double ScenarioBody::*field, const std::string& where,
                      std::string& sentence);

// Whether following body `index`'s parents never reaches a body without one (a circle on the way).
bool ParentChainIsEndless(const ScenarioDescription& description, int32_t index);

}  // namespace tavrin::mission
