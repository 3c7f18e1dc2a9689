// A session file's members, one by one: a layout number is a whole number of its row or the file is
// refused naming it (a "format" of 1.5 and a "bodyStateBytes" of 224.5 were taken as 1 and 224); a
// record member that is empty, holds a control character or holds a number that is not finite is
// refused naming it (each gave only "The saved state is damaged and cannot be taken up."); and
// whatever the reader takes up is written and taken up again the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/physics_world.h"
#include "files/raw_record.h"
#include "files/session_file.h"
#include "tests/files/file_test_helpers.h"
#include "tests/files/session_text_edits.h"

namespace {

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::TempFolder;
using tavrin::files::testing::WithBodies;
using tavrin::files::testing::WithMember;
using tavrin::files::testing::WithoutMember;

const std::string kDamagedSentence = "The saved state is damaged and cannot be taken up. ";

// A state of one body with an engine's records and one step, as a flight leaves it.
SavedMissionState OneBodyState() {
    SavedMissionState state;
    InitSavedMissionState(state);
    state.catalogId = "earth-orbit";
    state.missionName = "Earth Orbit";
    state.scenarioDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    state.engine.bodyCount = 1;
    state.engine.masses[0] = 420000;
    state.engine.inverseMasses[0] = 1.0 / 420000;
    state.engine.states[0].orientation.w = 1;
    state.engine.hasEngine[0] = true;
    state.engine.engines[0].propellantKg = 1000;
    state.engine.attachmentReleased = {true, false};
    state.engine.j2Enabled = {true, false};
    tavrin::engine::core::SequenceStep step = tavrin::engine::core::InitSequenceStep();
    step.start = 30;
    state.sequence = {step};
    state.stepStates = {{1, false}};
    return state;
}

// The first body's member `key` given `value` (a JSON value as written).
std::string WithBodyMember(const std::string& text, const std::string& key, const std::string& value) {
    const size_t bodies = text.find("\"bodies\"");
    const size_t at = text.find("\"" + key + "\": ", bodies);
    if (bodies == std::string::npos || at == std::string::npos) return "not found";
    const size_t start = at + key.size() + 4;
    const size_t end = text.find_first_of(",}", text.find('"', start + 1));
    return text.substr(0, start) + value + text.substr(end);
}

std::string WithoutBodyMember(const std::string& text, const std::string& key) {
    const size_t at = text.find("\"" + key + "\": \"", text.find("\"bodies\""));
    if (at == std::string::npos) return "not found";
    const size_t end = text.find('"', at + key.size() + 5) + 1;
    // With the separator after it, or before it when it is the last.
    if (text.compare(end, 2, ", ") == 0) return text.substr(0, at) + text.substr(end + 2);
    return text.substr(0, at - 2) + text.substr(end);
}

struct SessionMemberCase {
    std::string name;
    std::string text;
    std::string message;  // empty: taken up
};

void ExpectCases(const std::vector<SessionMemberCase>& cases) {
    for (const SessionMemberCase& c : cases) {
        SavedMissionState target;
        InitSavedMissionState(target);
        target.missionName = "untouched";
        std::string message;
        EXPECT_EQ(ParseSessionText(c.text, target, message), c.message.empty()) << c.name << ": " << message;
        if (c.message.empty()) continue;
        EXPECT_EQ(message, c.message) << c.name;
        EXPECT_EQ(target.missionName, "untouched") << c.name;
    }
}

std::string Hex(const double* values, size_t count) {
    std::vector<uint8_t> bytes(count * 8);
    std::memcpy(bytes.data(), values, bytes.size());  // bypasses the encoder, which writes no infinity
    return "\"" + HexOfRecord(bytes.data(), bytes.size()) + "\"";
}

}  // namespace

// The layout numbers: a fraction, a negative, past 32 bits or infinite is damage, named; a whole number
// of another layout still says another version.
TEST(SessionMembers, ALayoutNumberIsAWholeNumberOfItsRowOrRefusedByName) {
    const std::string good = BuildSessionText(OneBodyState());
    const std::string kForeign =
        "The saved state was written by a different version of Tavrin and cannot be taken up by this one.";
    const std::vector<SessionMemberCase> kCases = {
        {"format 1.5", WithMember(good, "format", "1.5"),
         kDamagedSentence + "The saved state's \"format\" is 1.5, which is not a whole number."},
        {"body state bytes 224.5", WithMember(good, "bodyStateBytes", "224.5"),
         kDamagedSentence + "The saved state's \"bodyStateBytes\" is 224.5, which is not a whole number."},
        {"engine state bytes -64", WithMember(good, "engineStateBytes", "-64"),
         kDamagedSentence + "The saved state's \"engineStateBytes\" is -64, outside 0 to 2147483647."},
        {"clock bytes 1e999", WithMember(good, "clockBytes", "1e999"),
         kDamagedSentence + "The saved state's \"clockBytes\" is infinite, outside 0 to 2147483647."},
        {"controls bytes past 32 bits", WithMember(good, "controlsBytes", "4294967336"),
         kDamagedSentence + "The saved state's \"controlsBytes\" is 4294967336, outside 0 to 2147483647."},
        {"step bytes 120.000001", WithMember(good, "sequenceStepBytes", "120.000001"),
         kDamagedSentence + "The saved state's \"sequenceStepBytes\" is 120.000001, which is not a whole number."},
        {"format 1.0, a whole number", WithMember(good, "format", "1.0"), ""},
        {"format 2", WithMember(good, "format", "2"), kForeign},
        {"body state bytes 232", WithMember(good, "bodyStateBytes", "232"), kForeign},
        // The mission time written beside the clock is never taken up, yet is a number of the clock's span.
        {"elapsed 1e999", WithMember(good, "elapsedSeconds", "1e999"),
         kDamagedSentence + "The saved state's \"elapsedSeconds\" is infinite, outside -1e+13 to 1e+13."},
        {"elapsed -1e999", WithMember(good, "elapsedSeconds", "-1e999"),
         kDamagedSentence + "The saved state's \"elapsedSeconds\" is minus infinite, outside -1e+13 to 1e+13."},
        {"elapsed as text", WithMember(good, "elapsedSeconds", "\"30\""),
         kDamagedSentence + "The saved state's \"elapsedSeconds\" is the text \"30\", which is not a number."},
        {"elapsed a minute", WithMember(good, "elapsedSeconds", "60.000"), ""},
    };
    ExpectCases(kCases);
}

// Every record member empty, holding a control character, or absent, and every raw number that is not
// finite: each refused naming the member.
TEST(SessionMembers, ADamagedMemberIsRefusedByName) {
    const std::string good = BuildSessionText(OneBodyState());
    const auto digits = [](size_t bytes) { return std::to_string(2 * bytes) + " lowercase hexadecimal digits."; };
    struct Record { const char* key; size_t bytes; bool perBody; };
    const Record kRecords[] = {
        {"startUtc", kCalendarTimeBytes, false},
        {"clock", tavrin::engine::core::kClockRecordBytes, false},
        {"controls", kPilotControlsBytes, false},
        {"state", tavrin::engine::core::kBodyStateBytes, true},
        {"mass", 8, true},
        {"inverseMass", 8, true},
        {"inertia", tavrin::engine::core::kInertiaRecordBytes, true},
        {"engine", tavrin::engine::core::kEngineStateBytes, true},
    };
    std::vector<SessionMemberCase> cases;
    for (const Record& r : kRecords) {
        const std::string where = r.perBody ? "Body 1" : "The saved state";
        const auto with = [&](const std::string& value) {
            return r.perBody ? WithBodyMember(good, r.key, value) : WithMember(good, r.key, value);
        };
        const std::string named = kDamagedSentence + where + "'s \"" + r.key + "\" is the text ";
        cases.push_back({std::string(r.key) + " empty", with("\"\""), named + "\"\", which is not " + digits(r.bytes)});
        cases.push_back({std::string(r.key) + " a control character", with("\"\\u0001\""),
                         named + "\"\\u0001\", which is not " + digits(r.bytes)});
        cases.push_back({std::string(r.key) + " a tab among its digits", with("\"00\\t0\""),
                         named + "\"00\\u00090\", which is not " + digits(r.bytes)});
        cases.push_back({std::string(r.key) + " absent",
                         r.perBody ? WithoutBodyMember(good, r.key) : WithoutMember(good, r.key),
                         kDamagedSentence + where + " has no \"" + r.key + "\"."});
    }
    const std::string pairs = ", which is not two digits for each step: its state from 0 to 3, then 1 or 0.";
    const std::vector<SessionMemberCase> kOthers = {
        {"step states a control character", WithMember(good, "sequenceSteps", "\"1\\u0000\""),
         kDamagedSentence + "The saved state's \"sequenceSteps\" is the text \"1\\u0000\"" + pairs},
        {"step states a control character alone", WithMember(good, "sequenceSteps", "\"\\u001b\""),
         kDamagedSentence + "The saved state's \"sequenceSteps\" is the text \"\\u001b\"" + pairs},
        {"step states empty: a state of no steps", WithMember(good, "sequenceSteps", "\"\""), ""},
        {"digest a control character", WithMember(good, "scenarioDigest", "\"\\u0007\""),
         kDamagedSentence + "The saved state's \"scenarioDigest\" is the text \"\\u0007\", which is not 64 lowercase "
                    "hexadecimal digits."},
        {"digest empty: a state of no digest", WithMember(good, "scenarioDigest", "\"\""), ""},
        {"released flags a control character", WithMember(good, "attachmentReleased", "\"1\\u0002\""),
         kDamagedSentence + "The saved state's \"attachmentReleased\" is the text \"1\\u0002\", which is not a 1 or 0 for each "
                    "body."},
        {"J2 flags a letter", WithMember(good, "j2Enabled", "\"1x\""),
         kDamagedSentence + "The saved state's \"j2Enabled\" is the text \"1x\", which is not a 1 or 0 for each body."},
        {"a step empty", WithMember(good, "sequence", "[\"\"]"),
         kDamagedSentence + "Step 1 of the saved state is the text \"\", which is not 240 lowercase hexadecimal digits."},
        {"a step a control character", WithMember(good, "sequence", "[\"\\u0001\"]"),
         kDamagedSentence + "Step 1 of the saved state is the text \"\\u0001\", which is not 240 lowercase hexadecimal digits."},
    };
    cases.insert(cases.end(), kOthers.begin(), kOthers.end());

    // Raw numbers that are not finite, which the writer never writes: written by another program.
    const double inf = INFINITY, nan = NAN;
    double clock[5] = {0.0, 0.0, 0.0, 1.0, 0.0};
    clock[1] = inf;
    double controls[5] = {0.5, 0.0, 1.0, 0.0, nan};
    double state[28] = {};
    state[3] = 1.0;
    state[10] = -inf;
    double inertia[9] = {1, 0, 0, 0, 1, 0, 0, 0, nan};
    double engine[8] = {0.0, 0.5, 1.0, 0.0, 0.0, inf, 0.0, 0.0};
    uint8_t step[tavrin::engine::core::kSequenceStepBytes];
    tavrin::engine::core::SequenceStep flown = tavrin::engine::core::InitSequenceStep();
    EncodeSequenceStep(flown, step);
    std::memcpy(step + 40, &inf, sizeof inf);  // the direction's y, unused by the step
    const std::string notFinite = " holds a number that is not finite.";
    const std::vector<SessionMemberCase> kNotFinite = {
        {"clock's last step infinite", WithMember(good, "clock", Hex(clock, 5)),
         kDamagedSentence + "The saved state's \"clock\"" + notFinite},
        {"controls' direction not a number", WithMember(good, "controls", Hex(controls, 5)),
         kDamagedSentence + "The saved state's \"controls\"" + notFinite},
        {"a body's velocity minus infinite", WithBodyMember(good, "state", Hex(state, 28)),
         kDamagedSentence + "Body 1's \"state\"" + notFinite},
        {"a body's mass infinite", WithBodyMember(good, "mass", Hex(&inf, 1)), kDamagedSentence + "Body 1's \"mass\"" + notFinite},
        {"a body's inverse mass not a number", WithBodyMember(good, "inverseMass", Hex(&nan, 1)),
         kDamagedSentence + "Body 1's \"inverseMass\"" + notFinite},
        {"a body's inertia not a number", WithBodyMember(good, "inertia", Hex(inertia, 9)),
         kDamagedSentence + "Body 1's \"inertia\"" + notFinite},
        {"a body's engine infinite", WithBodyMember(good, "engine", Hex(engine, 8)),
         kDamagedSentence + "Body 1's \"engine\"" + notFinite},
        {"a step's unused direction infinite", WithMember(good, "sequence", "[\"" + HexOfRecord(step, sizeof step) + "\"]"),
         kDamagedSentence + "Step 1 of the saved state" + notFinite},
    };
    cases.insert(cases.end(), kNotFinite.begin(), kNotFinite.end());
    ExpectCases(cases);
}

// Whatever the reader takes up is written (its own checks pass) and taken up again to the same text:
// the state above, the accepted edits of it, and the session fuzz target's seeds.
TEST(SessionMembers, WhateverIsTakenUpIsWrittenAndTakenUpAgain) {
    TempFolder folder("tavrin-session-round-trip");
    const std::string good = BuildSessionText(OneBodyState());
    std::vector<std::pair<std::string, std::string>> texts = {
        {"one body", good},
        {"format 1.0", WithMember(good, "format", "1.0")},
        {"no step states", WithMember(WithMember(good, "sequenceSteps", "\"\""), "sequence", "[]")},
        {"no digest", WithMember(good, "scenarioDigest", "\"\"")},
        {"no bodies", WithMember(WithMember(WithBodies(good, "[\n  ]"), "attachmentReleased", "\"\""), "j2Enabled",
                                 "\"\"")},
    };
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator("tests/fuzz/corpus/session_fuzz")) {
        const std::string text = tavrin::files::testing::ReadAll(entry.path());
        SavedMissionState probe;
        std::string message;
        if (!ParseSessionText(text, probe, message)) continue;  // a seed may be one the reader refuses
        texts.push_back({entry.path().string(), text});
        seeds += 1;
    }
    EXPECT_GE(seeds, 1);
    const fs::path path = folder.path / "m.session.json";
    for (const auto& [name, text] : texts) {
        SavedMissionState read;
        InitSavedMissionState(read);
        std::string message;
        ASSERT_TRUE(ParseSessionText(text, read, message)) << name << ": " << message;
        ASSERT_TRUE(WriteSession(read, path.c_str(), message)) << name << ": " << message;
        SavedMissionState again;
        InitSavedMissionState(again);
        ASSERT_TRUE(ReadSession(path.c_str(), again, message)) << name << ": " << message;
        EXPECT_EQ(BuildSessionText(again), BuildSessionText(read)) << name;
    }
}
