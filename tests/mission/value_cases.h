// One table of values for the tests of every road a value takes into a mission (scenario reader and
// writer, the Composer's create, the Mission Sequence window's Apply, the assistant's tool calls):
// each field at both ends of its range, just outside them, not a number and both infinities. The
// ranges are written here as the fields mean them, not taken from the program's table, so a table
// that drifts is caught.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/physics_world.h"
#include "mission/scenario_description.h"

namespace tavrin::testing {

enum ValueHolder : int32_t {
    ValueHolder_Setting = 0,  // the scenario's own settings
    ValueHolder_Earth = 1,    // body 1, the Earth
    ValueHolder_Craft = 2,    // body 2, a craft on a circular orbit below the Earth
    ValueHolder_Step = 3,     // step 1: a burn of a set duration, throttle and custom direction
};

struct ValueField {
    const char* key;  // the scenario file's key
    ValueHolder holder;
    double lowest;
    bool lowestIncluded;
    double highest;   // always included
    bool toolCall;    // the assistant's step tool calls carry it
};

// The fields the faults were found in: the Earth's mass, the accuracy, a craft's altitude and drag
// term (signed, as published TLEs carry it), and a step's numbers.
inline const std::vector<ValueField>& ValueFields() {
    static const std::vector<ValueField> kFields = {
        {"massKg", ValueHolder_Earth, 0.0, false, 1e32, false},
        {"propagatorAccuracy", ValueHolder_Setting, 1e-15, true, 1e-3, false},
        {"altitudeMeters", ValueHolder_Craft, 0.0, true, 1e12, false},
        {"tleDragAreaOverMassM2PerKg", ValueHolder_Craft, -1e6, true, 1e6, false},
        {"startTimeSeconds", ValueHolder_Step, 0.0, true, 1e13, true},
        {"durationSeconds", ValueHolder_Step, 0.0, false, 1e13, true},
        {"customDirX", ValueHolder_Step, -1e15, true, 1e15, false},
        {"throttle", ValueHolder_Step, 0.0, true, 1.0, true},
    };
    return kFields;
}

struct ValueCase {
    std::string name;
    const ValueField* field;
    double value;
    bool accepted;
};

// Every field at its ends (the lowest just above it where it is excluded), just outside, NaN, ±inf.
inline std::vector<ValueCase> ValueCases() {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<ValueCase> cases;
    for (const ValueField& field : ValueFields()) {
        const std::string key = field.key;
        const double lowest = field.lowestIncluded ? field.lowest : std::nextafter(field.lowest, inf);
        const double below = field.lowestIncluded ? std::nextafter(field.lowest, -inf) : field.lowest;
        cases.push_back({key + " at its lowest", &field, lowest, true});
        cases.push_back({key + " at its highest", &field, field.highest, true});
        cases.push_back({key + " just below its lowest", &field, below, false});
        cases.push_back({key + " just above its highest", &field, std::nextafter(field.highest, inf), false});
        cases.push_back({key + " ten times its highest", &field, field.highest * 10.0, false});
        cases.push_back({key + " not a number", &field, std::nan(""), false});
        cases.push_back({key + " infinite", &field, inf, false});
        cases.push_back({key + " minus infinite", &field, -inf, false});
    }
    return cases;
}

// The step field's place.
inline double& StepValue(engine::core::SequenceStep& step, const ValueField& field) {
    const std::string key = field.key;
    if (key == "startTimeSeconds") return step.start;
    if (key == "durationSeconds") return step.duration;
    if (key == "customDirX") return step.direction.x;
    return step.throttle;
}

// The field's place in a description made by the road's own test (Earth first, the craft second,
// one step).
inline double& ValueIn(mission::ScenarioDescription& d, const ValueField& field) {
    const std::string key = field.key;
    if (field.holder == ValueHolder_Setting) return d.propagatorAccuracy;
    if (field.holder == ValueHolder_Earth) return d.bodies[0].massKg;
    if (field.holder == ValueHolder_Craft)
        return key == "altitudeMeters" ? d.bodies[1].altitudeMeters : d.bodies[1].tleDragAreaOverMassM2PerKg;
    return StepValue(d.missionSequence[0], field);
}

// A step that uses every step field of the table.
inline engine::core::SequenceStep CaseStep() {
    engine::core::SequenceStep step = engine::core::InitSequenceStep();
    step.start = 60.0;
    step.hasDuration = true;
    step.duration = 30.0;
    step.setAttitude = true;
    step.attitude = engine::core::AttitudeMode_Custom;
    step.direction = {1.0, 0.0, 0.0};
    step.setEngine = true;
    step.engineOn = true;
    step.setThrottle = true;
    step.throttle = 0.5;
    return step;
}

// How a refusal names the value: "\"key\" is <value>" with the value as the refusal writes it.
inline std::string NamedValue(const ValueField& field, double value) {
    std::string text;
    if (std::isnan(value)) text = "not a number";
    else if (std::isinf(value)) text = value > 0 ? "infinite" : "minus infinite";
    else {
        char digits[40];
        std::snprintf(digits, sizeof digits, "%g", value);
        text = std::strtod(digits, nullptr) == value ? digits : "";
    }
    return std::string("\"") + field.key + "\" is " + text;
}

}  // namespace tavrin::testing
