// The limits every scenario keeps to, wherever it comes from: the Composer, a scenario file, a saved
// session's scenario. One table of the world and propagator settings' ranges, the spacecraft count
// and the parent chain. The Composer clamps its fields to the same table, the readers refuse a file
// outside it with a sentence naming the value, and committing a draft refuses one outside it, so no
// road into a mission flies settings the Composer would not take (an accuracy of 1e-300 once stalled
// the window for a minute; a session of thirty craft flew eight of them without a word).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "mission/scenario_description.h"

namespace tavrin::mission {

// [SECTION] Ranges of numbers

struct ValueRange {
    const char* name;   // as the file spells it
    double value;
    double lowest;
    double highest;
};

// True when every value lies within its range. Otherwise false with `sentence` set to
// "<where>'s "<name>" is <value>, outside <lowest> to <highest>." for the first that does not.
bool ValuesInRange(const ValueRange* ranges, size_t count, const std::string& where, std::string& sentence);

template <size_t N>
bool ValuesInRange(const ValueRange (&ranges)[N], const std::string& where, std::string& sentence) {
    return ValuesInRange(ranges, N, where, sentence);
}

// [SECTION] The settings' table

// The range of one world or propagator setting of a description.
struct SettingRange {
    const char* name;                           // as the scenario file spells it
    double ScenarioDescription::*field;         // null for the step attempts, an integer
    double lowest;
    double highest;
};

constexpr double kLeastPropagatorAccuracy = 1e-3;   // coarser is no longer a propagation
constexpr double kFinestPropagatorAccuracy = 1e-15; // finer than a double can tell
constexpr double kShortestStepSeconds = 1e-6;
constexpr double kLongestStepSeconds = 1e13;        // some three hundred thousand years
constexpr int32_t kMaxStepAttempts = 1000;

// Every setting's range, in the file's order. The step attempts row names "propagatorMaxStepAttempts".
const SettingRange* SettingRanges(size_t& count);
// The row of a setting by its file name, or null.
const SettingRange* FindSettingRange(const char* name);

// [SECTION] The whole scenario

// Celestial bodies a mission holds (the Composer sets no limit of its own). Building grows with them
// in a straight line and stays far under a second even at twenty times this; what sets the limit is
// the frame: at the largest warp every sub-step moves each body on its rails and makes it a gravity
// source again, and at this count a frame's whole budget of sub-steps still fits in one frame at
// 60 frames a second.
constexpr int32_t kMaxCelestialBodies = 250;

// True when the description keeps to every limit: its settings within their ranges, at most
// kMaxSpacecraft spacecraft and kMaxCelestialBodies celestial bodies, no body whose parents run in a circle. Otherwise false with one sentence
// naming the first value, count or body that does not.
bool ScenarioWithinLimits(const ScenarioDescription& description, std::string& sentence);

// Whether following body `index`'s parents never reaches a body without one (a circle on the way).
bool ParentChainIsEndless(const ScenarioDescription& description, int32_t index);

}  // namespace tavrin::mission
