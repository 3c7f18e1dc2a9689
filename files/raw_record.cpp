/*
 * Translates between the program's records and the fixed byte layouts that session files hold as
 * hex text. Saving goes from an Encode function to HexOfRecord, loading from RecordFromHex to the
 * matching Decode function. The two functions of a pair repeat the same offsets, so they must
 * change together, and a moved field makes records already saved read wrongly. The decoders of
 * whole records leave the caller's object as it was when they refuse; RecordFromHex and
 * DecodeDoubles may have written part of their output by then.
 */
#include "files/raw_record.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace tavrin::files {
namespace {

using engine::core::SequenceStep;

// The records are little-endian in memory on every platform we build for, so fields are copied as
// they stand; only their placement and the padding are decided here.
static_assert(std::endian::native == std::endian::little, "session files store little-endian records");

// memcpy lets the offset be any, aligned for a double or not.
void PutDouble(uint8_t* bytes, size_t offset, double value) {
    if (!std::isfinite(value)) value = 0.0;
    std::memcpy(bytes + offset, &value, sizeof value);
}

// `value` is overwritten even when the answer is false, so the record decoders read into a local
// and hand it over only at the end.
bool GetDouble(const uint8_t* bytes, size_t offset, double& value) {
    std::memcpy(&value, bytes + offset, sizeof value);
    return std::isfinite(value);
}

void PutInt32(uint8_t* bytes, size_t offset, int32_t value) { std::memcpy(bytes + offset, &value, sizeof value); }

int32_t GetInt32(const uint8_t* bytes, size_t offset) {
    int32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

void PutVec3(uint8_t* bytes, size_t offset, const engine::core::Vec3& v) {
    PutDouble(bytes, offset, v.x);
    PutDouble(bytes, offset + 8, v.y);
    PutDouble(bytes, offset + 16, v.z);
}

bool GetVec3(const uint8_t* bytes, size_t offset, engine::core::Vec3& v) {
    return GetDouble(bytes, offset, v.x) && GetDouble(bytes, offset + 8, v.y) && GetDouble(bytes, offset + 16, v.z);
}

// -1 for anything else, capitals included, as HexOfRecord writes none.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// The byte 167 is 10 x 16 + 7 and becomes "a7". `bytes` needs `size` bytes; a size of 0 gives an
// empty text.
std::string HexOfRecord(const uint8_t* bytes, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return text;
}

// The length is checked first, so the loop never reads past the text. A bad digit further on
// leaves the bytes before it already written: use `bytes` only when the answer is true.
bool RecordFromHex(std::string_view text, uint8_t* bytes, size_t size) {
    if (text.size() != size * 2) return false;
    for (size_t i = 0; i < size; ++i) {
        const int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return true;
}

// Five 4-byte integers fill bytes 0 to 19; 20 to 23 are padding that puts the double on a multiple
// of 8, and it ends the record at 32.
void EncodeCalendarTime(const engine::ephemeris::CalendarTime& date, uint8_t* bytes) {
    std::memset(bytes, 0, kCalendarTimeBytes);
    PutInt32(bytes, 0, date.year);
    PutInt32(bytes, 4, date.month);
    PutInt32(bytes, 8, date.day);
    PutInt32(bytes, 12, date.hour);
    PutInt32(bytes, 16, date.minute);
    PutDouble(bytes, 24, date.second);
}

bool DecodeCalendarTime(const uint8_t* bytes, engine::ephemeris::CalendarTime& date) {
    engine::ephemeris::CalendarTime d{};
    d.year = GetInt32(bytes, 0);
    d.month = GetInt32(bytes, 4);
    d.day = GetInt32(bytes, 8);
    d.hour = GetInt32(bytes, 12);
    d.minute = GetInt32(bytes, 16);
    if (!GetDouble(bytes, 24, d.second)) return false;
    // Each field is checked by itself, not the day against its month, so 31 February passes.
    // Seconds run up to but not including 61, which leaves room for a leap second such as 60.5.
    if (d.year < 1 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour < 0 ||
        d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second >= 61) {
        return false;
    }
    date = d;
    return true;
}

// `clock` is raw memory of at least 40 bytes: four doubles, then the 8-byte counter. The counter
// is copied bit for bit, since the finite check is meant for doubles only.
void EncodeClock(const uint8_t* clock, uint8_t* bytes) {
    for (size_t offset = 0; offset < 32; offset += 8) {
        double value;
        std::memcpy(&value, clock + offset, sizeof value);
        PutDouble(bytes, offset, value);
    }
    std::memcpy(bytes + 32, clock + 32, 8);  // the step counter
}

// All four doubles are checked before a byte is copied, so a refused record leaves the running
// clock whole. The counter is taken unchecked.
bool DecodeClock(const uint8_t* bytes, uint8_t* clock) {
    for (size_t offset = 0; offset < 32; offset += 8) {
        double value;
        if (!GetDouble(bytes, offset, value)) return false;
    }
    std::memcpy(clock, bytes, engine::core::kClockRecordBytes);
    return true;
}

// The throttle is at 0, the latch is the single byte 8 with zeros up to 15, and the three
// direction values fill 16 to 39.
void EncodePilotControls(const engine::core::PilotControls& controls, uint8_t* bytes) {
    std::memset(bytes, 0, kPilotControlsBytes);
    PutDouble(bytes, 0, controls.throttle);
    bytes[8] = controls.engineLatch ? 1 : 0;
    for (int i = 0; i < 3; ++i) PutDouble(bytes, 16 + 8 * i, controls.thrustDirection[i]);
}

bool DecodePilotControls(const uint8_t* bytes, engine::core::PilotControls& controls) {
    engine::core::PilotControls c{};
    if (!GetDouble(bytes, 0, c.throttle)) return false;
    c.engineLatch = bytes[8] != 0;
    for (int i = 0; i < 3; ++i) {
        if (!GetDouble(bytes, 16 + 8 * i, c.thrustDirection[i])) return false;
    }
    controls = c;
    return true;
}

// The flags are single bytes at 8, 24 and 56 to 58, and the gaps after them stay zero from the
// memset. Values are written even when their flag is off, so a step comes back with its unused
// numbers too.
void EncodeSequenceStep(const SequenceStep& step, uint8_t* bytes) {
    std::memset(bytes, 0, engine::core::kSequenceStepBytes);
    PutDouble(bytes, 0, step.start);
    bytes[8] = step.hasDuration ? 1 : 0;
    PutDouble(bytes, 16, step.duration);
    bytes[24] = step.setAttitude ? 1 : 0;
    PutInt32(bytes, 28, step.attitude);
    PutVec3(bytes, 32, step.direction);
    bytes[56] = step.setEngine ? 1 : 0;
    bytes[57] = step.engineOn ? 1 : 0;
    bytes[58] = step.setThrottle ? 1 : 0;
    PutDouble(bytes, 64, step.throttle);
    // The label up to its terminator; what follows it in the field is written as zero.
    const size_t length = strnlen(step.label, sizeof step.label - 1);
    std::memcpy(bytes + 72, step.label, length);
}

// The first thing wrong ends the reading and is the only one named; `step` is assigned only after
// the last check.
bool DecodeSequenceStep(const uint8_t* bytes, SequenceStep& step, std::string* problem) {
    const auto refuse = [problem](std::string why) {
        if (problem != nullptr) *problem = std::move(why);
        return false;
    };
    SequenceStep s{};
    if (!GetDouble(bytes, 0, s.start) || !GetDouble(bytes, 16, s.duration) || !GetVec3(bytes, 32, s.direction) ||
        !GetDouble(bytes, 64, s.throttle)) {
        return refuse("a number that is not finite");
    }
    s.hasDuration = bytes[8] != 0;
    s.setAttitude = bytes[24] != 0;
    s.attitude = GetInt32(bytes, 28);
    if (s.attitude < 0 || s.attitude > 7)
        return refuse("the attitude " + std::to_string(s.attitude) + ", outside 0 to 7");
    s.setEngine = bytes[56] != 0;
    s.engineOn = bytes[57] != 0;
    s.setThrottle = bytes[58] != 0;
    const uint8_t* label = bytes + 72;
    // The search stays within the field, so a label without a zero is refused rather than read
    // past. Only the bytes before the zero are copied; the rest of `s.label` is zero already from
    // `s{}`.
    const void* terminator = std::memchr(label, 0, sizeof s.label);
    if (!terminator) return refuse("a label without its end");
    std::memcpy(s.label, label, static_cast<const uint8_t*>(terminator) - label);
    step = s;
    return true;
}

// The state is taken as 28 doubles in a row, 224 bytes, with no flags or padding to place. The
// assertion ties that count to the record's size; a changed state needs both looked at again.
// Going through EncodeDoubles turns any non-finite value into 0.
void EncodeBodyState(const engine::core::RigidBodyState& state, uint8_t* bytes) {
    double values[28];
    static_assert(sizeof values == engine::core::kBodyStateBytes);
    std::memcpy(values, &state, sizeof values);
    EncodeDoubles(values, 28, bytes);
}

// Decoded into a local array first, as DecodeDoubles may stop halfway; `state` changes only when
// all 28 are finite.
bool DecodeBodyState(const uint8_t* bytes, engine::core::RigidBodyState& state) {
    double values[28];
    if (!DecodeDoubles(bytes, 28, values)) return false;
    std::memcpy(&state, values, sizeof values);
    return true;
}

// The flag is byte 0 with zeros up to 7, then eight doubles from 8 to 63, the direction taking
// three of them from 16.
void EncodeEngineState(const engine::core::EngineState& engine, uint8_t* bytes) {
    std::memset(bytes, 0, engine::core::kEngineStateBytes);
    bytes[0] = engine.engineOn ? 1 : 0;
    PutDouble(bytes, 8, engine.throttle);
    PutVec3(bytes, 16, engine.thrustDirection);
    PutDouble(bytes, 40, engine.propellantKg);
    PutDouble(bytes, 48, engine.massFlow);
    PutDouble(bytes, 56, engine.thrustNewtons);
}

// Only finiteness is checked: a negative propellant mass or a throttle above 1 is taken as it
// stands.
bool DecodeEngineState(const uint8_t* bytes, engine::core::EngineState& engine) {
    engine::core::EngineState e{};
    e.engineOn = bytes[0] != 0;
    if (!GetDouble(bytes, 8, e.throttle) || !GetVec3(bytes, 16, e.thrustDirection) ||
        !GetDouble(bytes, 40, e.propellantKg) || !GetDouble(bytes, 48, e.massFlow) ||
        !GetDouble(bytes, 56, e.thrustNewtons)) {
        return false;
    }
    engine = e;
    return true;
}

void EncodeDoubles(const double* values, size_t count, uint8_t* bytes) {
    for (size_t i = 0; i < count; ++i) PutDouble(bytes, 8 * i, values[i]);
}

// Stops at the first value that is not finite, with that one and those before it already in
// `values`. A caller that needs all or nothing decodes into a local array, as DecodeBodyState
// does.
bool DecodeDoubles(const uint8_t* bytes, size_t count, double* values) {
    for (size_t i = 0; i < count; ++i) {
        if (!GetDouble(bytes, 8 * i, values[i])) return false;
    }
    return true;
}

}  // namespace tavrin::files
