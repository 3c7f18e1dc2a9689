// The raw records of session files: each record as the lowercase hexadecimal image of its bytes in
// the little-endian memory layout, high digit first. Records are encoded and decoded field by field,
// so padding is always written as zero, a non-finite double is never written (it becomes 0, which
// keeps the file readable), and a decoded record is checked before it is taken: flags are "byte not
// zero", enumerations in range, labels terminated, dates in range and doubles finite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/mission_records.h"
#include "engine/core/physics_world.h"
#include "engine/core/pilot_controls.h"
#include "engine/ephemeris/calendar_time.h"

namespace tavrin::files {

constexpr size_t kCalendarTimeBytes = 32;
constexpr size_t kPilotControlsBytes = 40;

std::string HexOfRecord(const uint8_t* bytes, size_t size);
// False unless `text` has exactly 2 x size characters, each "0"-"9" or "a"-"f".
bool RecordFromHex(std::string_view text, uint8_t* bytes, size_t size);

void EncodeCalendarTime(const engine::ephemeris::CalendarTime& date, uint8_t* bytes);
bool DecodeCalendarTime(const uint8_t* bytes, engine::ephemeris::CalendarTime& date);
// The clock block: time, last step, fixed step, time scale (doubles) and the step counter.
void EncodeClock(const uint8_t* clock, uint8_t* bytes);
bool DecodeClock(const uint8_t* bytes, uint8_t* clock);
void EncodePilotControls(const engine::core::PilotControls& controls, uint8_t* bytes);
bool DecodePilotControls(const uint8_t* bytes, engine::core::PilotControls& controls);
void EncodeSequenceStep(const engine::core::SequenceStep& step, uint8_t* bytes);
// `problem`, when given, says what the record holds that no step does ("a number that is not finite",
// "the attitude 8, outside 0 to 7", "a label without its end").
bool DecodeSequenceStep(const uint8_t* bytes, engine::core::SequenceStep& step, std::string* problem = nullptr);
void EncodeBodyState(const engine::core::RigidBodyState& state, uint8_t* bytes);
bool DecodeBodyState(const uint8_t* bytes, engine::core::RigidBodyState& state);
void EncodeEngineState(const engine::core::EngineState& engine, uint8_t* bytes);
bool DecodeEngineState(const uint8_t* bytes, engine::core::EngineState& engine);
// `count` doubles one after the other (a mass, an inverse mass, an inertia block).
void EncodeDoubles(const double* values, size_t count, uint8_t* bytes);
bool DecodeDoubles(const uint8_t* bytes, size_t count, double* values);

}  // namespace tavrin::files
