/*
 * Turns a running mission's state into JSON text and back, and holds both directions to one set of
 * rules. Records that must come back bit for bit are written as hexadecimal strings; names, flags
 * and layout sizes stay readable. Writing checks the ranges first, then builds the text and
 * replaces the file atomically. Reading parses strictly, compares the layout numbers, decodes each
 * record, and checks the same ranges before the caller's state is replaced. A MemberReader carries
 * the refusal through the decoders, so a failure reaches the caller as one sentence.
 */
#include "files/session_file.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/text_field.h"
#include "files/json.h"
#include "files/json_member.h"
#include "files/raw_record.h"
#include "files/report_format.h"
#include "files/value_ranges.h"
#include "files/whole_file.h"
#include "mission/scenario_gate.h"
#include "mission/sequence_step_ranges.h"
#include "platform/atomic_file.h"

namespace tavrin::files {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

using engine::core::kBodyStateBytes;
using engine::core::kClockRecordBytes;
using engine::core::kEngineStateBytes;
using engine::core::kInertiaRecordBytes;
using engine::core::kSequenceStepBytes;

// Written as "format" and compared by LayoutMatches. Raising it makes this build turn away every
// session written under the old number, so it belongs with a change that the record sizes alone
// would not show.
constexpr int kFormatVersion = 1;
// The opening of the messages for a file whose JSON parses but whose content is refused; the
// reader's own sentence is put after it.
constexpr const char* kDamaged = "The saved state is damaged and cannot be taken up.";

// Gives the text as a finished JSON string, quotes and escapes included, ready for AppendJsonLine,
// which adds no quotes to a value.
std::string JsonStringOf(std::string_view text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// Two digits stand for each byte, so an 8 byte mass becomes 16 digits between quotes. Hexadecimal
// digits need no JSON escape, so the quotes are simply put around them.
std::string QuotedHex(const uint8_t* bytes, size_t size) { return "\"" + HexOfRecord(bytes, size) + "\""; }

// Keeps whole numbers out of the double formatting, for the layout numbers at the head of the
// file.
std::string Integer(int64_t value) {
    std::string out;
    AppendJsonInteger(out, value);
    return out;
}

// The reverse of DecodeStepStates, quotes included. A step in state 2 that was applied, followed
// by one in state 0 that was not, gives "2100".
std::string StatusText(const std::vector<engine::core::EventStatus>& states) {
    std::string text = "\"";
    for (const engine::core::EventStatus& status : states) {
        // The format has one digit for a state and the reader takes only 0 to 3, so a state
        // outside that span is written as 0. Without this, a state of 12 would become a character
        // that is no digit.
        const int32_t state = status.state >= 0 && status.state <= 3 ? status.state : 0;
        text += static_cast<char>('0' + state);
        text += status.applied ? '1' : '0';
    }
    return text + "\"";
}

// One body as one line of the list. The keys and record sizes here must match those DecodeBodies
// asks for. The index must be below the count BuildSessionText has clamped, as it is not checked
// here.
std::string BodyLine(const EngineStateCapture& capture, int32_t i) {
    uint8_t state[kBodyStateBytes], mass[8], inverse[8], inertia[kInertiaRecordBytes], engine[kEngineStateBytes];
    EncodeBodyState(capture.states[i], state);
    EncodeDoubles(&capture.masses[i], 1, mass);
    // The inverse mass is stored as its own record, not worked out again from the mass, so the
    // body comes back with exactly the value it had.
    EncodeDoubles(&capture.inverseMasses[i], 1, inverse);
    EncodeDoubles(capture.inertia[i], kInertiaDoubles, inertia);
    EncodeEngineState(capture.engines[i], engine);
    return "    {\"state\": " + QuotedHex(state, sizeof state) + ", \"mass\": " + QuotedHex(mass, sizeof mass) +
           ", \"inverseMass\": " + QuotedHex(inverse, sizeof inverse) + ", \"inertia\": " +
           QuotedHex(inertia, sizeof inertia) + ", \"hasEngine\": " + (capture.hasEngine[i] ? "true" : "false") +
           ", \"engine\": " + QuotedHex(engine, sizeof engine) + "}";
}

// A raw member: a string of exactly 2 x size lowercase hexadecimal digits whose record `decode` takes,
// else the reader refused naming the member: absent, of another type, of other text (empty, a control
// character), or holding what no record holds (`holds`: "a number that is not finite").
template <typename Decode>
bool DecodeHexMember(MemberReader& reader, const char* key, uint8_t* bytes, size_t size, const char* holds,
                     Decode decode) {
    // TypedMember gives null in two cases: a member of another type, where the reader is already
    // refused, and an absent one, where it is not. The refused test must come first, or a mistyped
    // member would be reported as absent.
    const JsonValue* member = TypedMember(reader, key, JsonType_String);
    if (reader.refused) return false;
    if (member == nullptr) {
        RefuseReader(reader, reader.where + " has no \"" + key + "\".");
        return false;
    }
    // The length is part of this check: a record of 8 bytes needs exactly 16 digits. Only when the
    // bytes are filled completely are they handed to `decode`.
    if (!RecordFromHex(member->text, bytes, size)) {
        RefuseMemberValue(reader, key, *member, std::to_string(2 * size) + " lowercase hexadecimal digits");
        return false;
    }
    // The digits are well formed by now, so a failure here lies in the values they spell, and
    // `holds` completes the sentence to say which kind.
    if (decode(bytes)) return true;
    RefuseReader(reader, reader.where + "'s \"" + key + "\" holds " + holds + ".");
    return false;
}

constexpr const char* kNotFinite = "a number that is not finite";

// A layout member of another type, with a fraction or outside 32 bits refuses the reader by name; one
// that differs from this build's, or is absent, says another build.
bool LayoutMatches(MemberReader& reader) {
    // Each key is paired with the size this build uses. BuildSessionText writes the same six keys,
    // so a new record size has to be added in both places.
    struct Size { const char* key; int64_t expected; };
    const Size kSizes[] = {{"format", kFormatVersion},
                           {"bodyStateBytes", kBodyStateBytes},
                           {"engineStateBytes", kEngineStateBytes},
                           {"clockBytes", kClockRecordBytes},
                           {"controlsBytes", kPilotControlsBytes},
                           {"sequenceStepBytes", kSequenceStepBytes}};
    // A false return has two meanings that the caller tells apart by reader.refused: set, the file
    // is damaged; not set, it comes from another build. A well formed "format" of 2 against the 1
    // expected here is the second case.
    bool same = true;
    for (const Size& size : kSizes) {
        const JsonValue* member = TypedMember(reader, size.key, JsonType_Number);
        if (reader.refused) return false;
        if (member == nullptr) {
            // The loop goes on after a mismatch, so a later layout member that is malformed is
            // still found and reported as damage, which takes precedence over the message about
            // another version.
            same = false;
            continue;
        }
        // The range is checked before the comparison. Otherwise a size with a fraction would
        // merely differ from the expected one and pass for another version's file.
        const NumberRange* row = FindSessionWholeRange(size.key);
        std::string sentence;
        if (row == nullptr || !NumberRowHolds(*row, member->number, reader.where, sentence)) {
            RefuseReader(reader, sentence);
            return false;
        }
        same = same && member->number == static_cast<double>(size.expected);
    }
    return same;
}

// The digest of the mission's bodies: 64 lowercase hexadecimal digits, or empty.
bool DigestWellFormed(std::string_view text) {
    // Empty text passes, since a mission may have no digest. Upper case digits do not.
    // WriteSession applies the same test, so a digest the reader would refuse is not written.
    if (!text.empty() && text.size() != 64) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A session written before the digest was kept has none, and is taken up as it always was.
bool DecodeDigest(MemberReader& reader, std::string& digest) {
    // An absent member succeeds and leaves `digest` as it was; a member of another type has
    // already refused the reader, and the return value passes that on.
    const JsonValue* member = TypedMember(reader, "scenarioDigest", JsonType_String);
    if (member == nullptr) return !reader.refused;
    if (!DigestWellFormed(member->text)) {
        RefuseMemberValue(reader, "scenarioDigest", *member, "64 lowercase hexadecimal digits");
        return false;
    }
    digest = member->text;
    return true;
}

// A flag list as the writer writes it: a "1" or "0" for each body; refused by name otherwise.
bool DecodeBits(MemberReader& reader, const char* key, std::vector<bool>& bits) {
    // Absence is accepted and leaves `bits` unchanged. The characters are checked here because
    // BitsFromText turns everything other than a 1 into false without complaint.
    const JsonValue* member = TypedMember(reader, key, JsonType_String);
    if (member == nullptr) return !reader.refused;
    for (const char c : member->text) {
        if (c == '0' || c == '1') continue;
        RefuseMemberValue(reader, key, *member, "a 1 or 0 for each body");
        return false;
    }
    bits = BitsFromText(member->text);
    return true;
}

// The sentence of a list's item of another type than the list holds ("Step 2 of the saved state is 5,
// which is not a text."), for the reader to refuse.
void RefuseItem(MemberReader& reader, const std::string& what, const JsonValue& item, const char* noun) {
    // `what` names the item with its number counted from 1, and `noun` brings its own article,
    // such as "an object".
    RefuseReader(reader, what + " of the saved state is " + JsonValueShown(item) + ", which is not " + noun + ".");
}

// The steps' states as the writer writes them: two digits a step, its state from 0 to 3, then 1 when
// applied or 0.
bool DecodeStepStates(MemberReader& reader, SavedMissionState& state) {
    // An absent member succeeds and adds no states.
    const JsonValue* member = TypedMember(reader, "sequenceSteps", JsonType_String);
    if (member == nullptr) return !reader.refused;
    const std::string& text = member->text;
    // The even length is settled first, so text[i + 1] always exists in the loop. The loop stops
    // at the first bad pair, and nothing is appended until the whole text has passed.
    bool pairs = text.size() % 2 == 0;
    for (size_t i = 0; pairs && i < text.size(); i += 2)
        pairs = text[i] >= '0' && text[i] <= '3' && (text[i + 1] == '0' || text[i + 1] == '1');
    if (!pairs) {
        RefuseMemberValue(reader, "sequenceSteps", *member,
                          "two digits for each step: its state from 0 to 3, then 1 or 0");
        return false;
    }
    // Each pair becomes one status: "2110" gives state 2 applied, then state 1 not applied.
    for (size_t i = 0; i < text.size(); i += 2) state.stepStates.push_back({text[i] - '0', text[i + 1] == '1'});
    return true;
}

// Reads two separate members: the progress of the steps first, then the steps themselves as raw
// records. A file without "sequence" keeps an empty list and is not refused for it.
bool DecodeSteps(MemberReader& reader, SavedMissionState& state) {
    if (!DecodeStepStates(reader, state)) return false;
    const JsonValue* sequence = TypedMember(reader, "sequence", JsonType_Array);
    if (!sequence) return !reader.refused;
    for (const JsonValue& item : sequence->items) {
        uint8_t bytes[kSequenceStepBytes];
        engine::core::SequenceStep step{};
        // Accepted steps are appended at the end of each pass, so the list's size plus one is the
        // number of the item at hand, counted from 1 as the sentences show it.
        const std::string where = "Step " + std::to_string(state.sequence.size() + 1);
        if (item.type != JsonType_String) {
            RefuseItem(reader, where, item, "a text");
            return false;
        }
        // Checked apart from DecodeHexMember because a list item has no key to be named by; the
        // sentence gives the step's number instead.
        if (!RecordFromHex(item.text, bytes, sizeof bytes)) {
            RefuseReader(reader, where + " of the saved state is " + JsonValueShown(item) + ", which is not " +
                                     std::to_string(2 * sizeof bytes) + " lowercase hexadecimal digits.");
            return false;
        }
        // A step record can be refused for more than one reason, so the decoder words the problem
        // itself, where the other records use one fixed phrase.
        std::string problem;
        if (!DecodeSequenceStep(bytes, step, &problem)) {
            RefuseReader(reader, where + " of the saved state holds " + problem + ".");
            return false;
        }
        state.sequence.push_back(step);
    }
    return true;
}

// Unlike the flag lists and the steps, the bodies are required. They are decoded straight into
// `capture`, which may be half filled when this fails, so the caller must discard it then, as
// ParseSessionText does with its local state.
bool DecodeBodies(MemberReader& reader, EngineStateCapture& capture) {
    const JsonValue* bodies = TypedMember(reader, "bodies", JsonType_Array);
    if (reader.refused) return false;
    if (bodies == nullptr) {
        RefuseReader(reader, "The saved state has no \"bodies\" list.");
        return false;
    }
    // This comes before the count is stored and before any body is decoded, as the loop below uses
    // the count to index the capture. Exactly kCaptureBodies bodies are still accepted.
    if (bodies->items.size() > kCaptureBodies) {
        RefuseReader(reader, "The saved state holds " + std::to_string(bodies->items.size()) +
                                 " bodies; a saved state holds up to " + std::to_string(kCaptureBodies) + ".");
        return false;
    }
    capture.bodyCount = static_cast<int32_t>(bodies->items.size());
    for (int32_t i = 0; i < capture.bodyCount; ++i) {
        const JsonValue& item = bodies->items[i];
        const std::string where = "Body " + std::to_string(i + 1);
        if (item.type != JsonType_Object) {
            RefuseItem(reader, where, item, "an object");
            return false;
        }
        // Each body gets a reader of its own, so a sentence names "Body 3" and not the saved state
        // as a whole.
        MemberReader body = MakeMemberReader(item, where);
        uint8_t state[kBodyStateBytes], mass[8], inverse[8], inertia[kInertiaRecordBytes], engine[kEngineStateBytes];
        // An absent flag reads as no engine, yet the "engine" record is still required below,
        // since the writer gives one for every body.
        capture.hasEngine[i] = FlagMember(body, "hasEngine", false);
        const bool decoded =
            !body.refused &&
            DecodeHexMember(body, "state", state, sizeof state, kNotFinite,
                            [&](const uint8_t* b) { return DecodeBodyState(b, capture.states[i]); }) &&
            DecodeHexMember(body, "mass", mass, sizeof mass, kNotFinite,
                            [&](const uint8_t* b) { return DecodeDoubles(b, 1, &capture.masses[i]); }) &&
            DecodeHexMember(body, "inverseMass", inverse, sizeof inverse, kNotFinite,
                            [&](const uint8_t* b) { return DecodeDoubles(b, 1, &capture.inverseMasses[i]); }) &&
            DecodeHexMember(body, "inertia", inertia, sizeof inertia, kNotFinite,
                            [&](const uint8_t* b) { return DecodeDoubles(b, kInertiaDoubles, capture.inertia[i]); }) &&
            DecodeHexMember(body, "engine", engine, sizeof engine, kNotFinite,
                            [&](const uint8_t* b) { return DecodeEngineState(b, capture.engines[i]); });
        // The refusal sits in the body's own reader. It has to be handed to the outer one, the
        // only one ParseSessionText looks at for its message.
        if (body.refused) RefuseReader(reader, body.sentence);
        if (!decoded) return false;
    }
    return true;
}

}  // namespace

// [SECTION] The table of numbers

namespace {

// The clock is kept as a block of bytes, so the double is copied out rather than read through a
// cast pointer, which could break alignment and aliasing rules. Offset 0 is the mission time,
// because offsets are counted from the world's `time` field.
double ClockDouble(const SavedMissionState& state, size_t offset) {
    double value = 0.0;
    std::memcpy(&value, state.engine.clock + offset, sizeof value);
    return value;
}

// The counterpart of ClockDouble. It changes only the eight bytes at `offset` and leaves the rest
// of the clock block as it was.
void SetClockDouble(SavedMissionState& state, size_t offset, double value) {
    std::memcpy(state.engine.clock + offset, &value, sizeof value);
}

// The clock block's time scale: bytes 24 to 31 (the clock record is checked against the world's
// layout where it is declared).
constexpr size_t kTimeScaleOffset = offsetof(engine::core::WorldSettings, timeScale) -
                                    offsetof(engine::core::WorldSettings, time);

using State = SavedMissionState;

// The accessors of the table's session rows (mission/value_table.h), by the names the table gives them.
const SessionValueRow kSessionRows[] = {
    {"clock", [](const State& s, int32_t) { return ClockDouble(s, 0); },
     [](State& s, int32_t, double v) { SetClockDouble(s, 0, v); }},
    {"time scale", [](const State& s, int32_t) { return ClockDouble(s, kTimeScaleOffset); },
     [](State& s, int32_t, double v) { SetClockDouble(s, kTimeScaleOffset, v); }},
    {"controls throttle", [](const State& s, int32_t) { return s.controls.throttle; },
     [](State& s, int32_t, double v) { s.controls.throttle = v; }},
    // A row of the run's figures sets them as kept: a session holds them all or none.
    {"run start", [](const State& s, int32_t) { return s.run.startSeconds; },
     [](State& s, int32_t, double v) { s.run.kept = true; s.run.startSeconds = v; }},
    {"run first propellant", [](const State& s, int32_t) { return s.run.firstPropellantKg; },
     [](State& s, int32_t, double v) { s.run.kept = true; s.run.firstPropellantKg = v; }},
    {"run highest speed", [](const State& s, int32_t) { return s.run.maxSpeed; },
     [](State& s, int32_t, double v) { s.run.kept = true; s.run.maxSpeed = v; }},
    {"run closest approach", [](const State& s, int32_t) { return s.run.closestApproach; },
     [](State& s, int32_t, double v) {
         // Two flags are needed: `kept` makes BuildSessionText write the run at all, and
         // `hasClosestApproach` makes RunText include this figure. With only one of them set the
         // value would be lost on saving.
         s.run.kept = s.run.hasClosestApproach = true;
         s.run.closestApproach = v;
     }},
#define TAVRIN_BODY_ROW(label, field)                                          \
    {label, [](const State& s, int32_t i) { return s.engine.field; }, \
     [](State& s, int32_t i, double v) { s.engine.field = v; }}
    TAVRIN_BODY_ROW("position x", states[i].position.x),
    TAVRIN_BODY_ROW("position y", states[i].position.y),
    TAVRIN_BODY_ROW("position z", states[i].position.z),
    TAVRIN_BODY_ROW("orientation w", states[i].orientation.w),
    TAVRIN_BODY_ROW("orientation x", states[i].orientation.x),
    TAVRIN_BODY_ROW("orientation y", states[i].orientation.y),
    TAVRIN_BODY_ROW("orientation z", states[i].orientation.z),
    TAVRIN_BODY_ROW("velocity x", states[i].velocity.x),
    TAVRIN_BODY_ROW("velocity y", states[i].velocity.y),
    TAVRIN_BODY_ROW("velocity z", states[i].velocity.z),
    TAVRIN_BODY_ROW("angular velocity x", states[i].angularVelocity.x),
    TAVRIN_BODY_ROW("angular velocity y", states[i].angularVelocity.y),
    TAVRIN_BODY_ROW("angular velocity z", states[i].angularVelocity.z),
    TAVRIN_BODY_ROW("mass", masses[i]),
    TAVRIN_BODY_ROW("inverseMass", inverseMasses[i]),
    TAVRIN_BODY_ROW("engine throttle", engines[i].throttle),
    TAVRIN_BODY_ROW("engine propellant", engines[i].propellantKg),
#undef TAVRIN_BODY_ROW
};

// The table's range of a row; every row has one (the table and these accessors name the same values).
const mission::SessionValueRange& RangeOf(const SessionValueRow& row) {
    // The lookup goes by name, so a row's name here must be spelled exactly as in the mission's
    // table. A renamed or added row has to be changed in both.
    const mission::SessionValueRange* range = mission::FindSessionValueRange(row.name);
    assert(range != nullptr);
    return *range;
}

// Checks one value by handing it to ValuesInRange as a list of one. Rows that belong to the whole
// session ignore `body`, so their callers pass 0. `where` opens the sentence, as in "Body 2".
bool RowInRange(const SavedMissionState& state, const SessionValueRow& row, int32_t body, const std::string& where,
                std::string& sentence) {
    const mission::SessionValueRange& range = RangeOf(row);
    const ValueRange value{row.name, row.get(state, body), range.lowest, range.highest};
    return ValuesInRange(&value, 1, where, sentence);
}

}  // namespace

// Gives out the static table itself, valid for the whole run of the program, with its length in
// `count`.
const SessionValueRow* SessionValueRows(size_t& count) {
    count = sizeof kSessionRows / sizeof kSessionRows[0];
    return kSessionRows;
}

// Used by both WriteSession and ParseSessionText, so what can be saved is held to the same ranges
// as what can be taken up. The values of the whole session go first, then each body, then the
// steps; the first value outside its range ends the check and supplies the sentence.
bool SessionStateInRange(const SavedMissionState& state, std::string& sentence) {
    // The count is held to the same bounds as in BuildSessionText, so the bodies checked are the
    // bodies written. A count of -1 checks none.
    const int32_t bodies = std::clamp(state.engine.bodyCount, 0, kCaptureBodies);
    for (const SessionValueRow& row : kSessionRows)
        if (!RangeOf(row).perBody && !RowInRange(state, row, 0, "The saved state", sentence)) return false;
    // Bodies are the outer loop, so all the values of body 1 are checked before any of body 2, and
    // the sentence names the lowest numbered body at fault.
    for (int32_t i = 0; i < bodies; ++i) {
        for (const SessionValueRow& row : kSessionRows)
            if (RangeOf(row).perBody && !RowInRange(state, row, i, "Body " + std::to_string(i + 1), sentence))
                return false;
    }
    for (size_t i = 0; i < state.sequence.size(); ++i) {
        if (!mission::StepInRange(state.sequence[i], true, "Step " + std::to_string(i + 1), sentence)) return false;
    }
    return true;
}

// [SECTION] Writing and reading

namespace {

// The run's figures so far as one object: read whole, each number as written (%.17g reads back
// exactly), the closest approach only when there is one.
std::string RunText(const RunSoFar& run) {
    std::string text = "{\"startSeconds\": " + FormatJsonNumber(run.startSeconds) +
                       ", \"firstPropellantKg\": " + FormatJsonNumber(run.firstPropellantKg) +
                       ", \"maxSpeed\": " + FormatJsonNumber(run.maxSpeed);
    // No flag is written for this figure: DecodeRun takes its mere presence to mean there is one,
    // so it must be left out when there is none.
    if (run.hasClosestApproach) text += ", \"closestApproach\": " + FormatJsonNumber(run.closestApproach);
    return text + "}";
}

// A session written before the run's figures were kept has no "run": the run taken up counts from
// there. One that has it gives every figure, a number each; the table holds them to their ranges.
bool DecodeRun(MemberReader& reader, RunSoFar& run) {
    // Without the member, `run` stays as the caller set it up and `kept` is not touched.
    const JsonValue* member = TypedMember(reader, "run", JsonType_Object);
    if (member == nullptr) return !reader.refused;
    MemberReader figures = MakeMemberReader(*member, "The saved run");
    // The presence of each figure is tested separately because NumberMember answers an absent one
    // with its default, and a missing speed would then pass as 0.
    for (const char* key : {"startSeconds", "firstPropellantKg", "maxSpeed"}) {
        if (JsonFindMember(*member, key) == nullptr) RefuseReader(figures, figures.where + " has no \"" + key + "\".");
    }
    run.startSeconds = NumberMember(figures, "startSeconds", 0.0);
    run.firstPropellantKg = NumberMember(figures, "firstPropellantKg", 0.0);
    run.maxSpeed = NumberMember(figures, "maxSpeed", 0.0);
    // This needs only presence; a "closestApproach" that is no number is then refused by the
    // NumberMember call that follows.
    run.hasClosestApproach = JsonFindMember(*member, "closestApproach") != nullptr;
    run.closestApproach = NumberMember(figures, "closestApproach", 0.0);
    // One test after all the figures is enough, since a refusal stays in the reader. It is then
    // passed to the outer reader with the wording that names the saved run.
    if (figures.refused) {
        RefuseReader(reader, figures.sentence);
        return false;
    }
    // Set last, so that a run whose figures were refused is not marked as kept.
    run.kept = true;
    return true;
}

}  // namespace

// The result carries its JSON quotes: true, false, true gives "101" with the quotes as part of the
// text. BitsFromText takes the text without them, as the parser delivers it, so the two cannot be
// chained directly.
std::string BitsToText(const std::vector<bool>& bits) {
    std::string text = "\"";
    for (const bool bit : bits) text += bit ? '1' : '0';
    return text + "\"";
}

// The length of the text decides the number of flags. Any character but 1 counts as false, so text
// from outside has to be checked beforehand, as DecodeBits does.
std::vector<bool> BitsFromText(std::string_view text) {
    std::vector<bool> bits;
    for (const char c : text) bits.push_back(c == '1');
    return bits;
}

// `value` goes in as it stands and must already be valid JSON; only the key is quoted here. The
// key format with the value 1 gives a line indented by two spaces that ends in a comma, which
// `last` leaves out because JSON allows none before the closing brace.
void AppendJsonLine(std::string& out, const char* key, std::string_view value, bool last) {
    out += "  ";
    AppendJsonString(out, key);
    out += ": ";
    out += value;
    out += last ? "\n" : ",\n";
}

// Builds the text without checking ranges; WriteSession does that before calling. The records are
// encoded first, then the two lists, and last the object with one member to a line.
std::string BuildSessionText(const SavedMissionState& state) {
    const EngineStateCapture& capture = state.engine;
    uint8_t date[kCalendarTimeBytes], clock[kClockRecordBytes], controls[kPilotControlsBytes];
    EncodeCalendarTime(state.startDate, date);
    EncodeClock(capture.clock, clock);
    EncodePilotControls(state.controls, controls);
    double elapsed;
    // The first double of the clock block is the mission time, the same value ClockDouble gives at
    // offset 0.
    std::memcpy(&elapsed, capture.clock, sizeof elapsed);

    std::string sequence = "[";
    for (size_t i = 0; i < state.sequence.size(); ++i) {
        uint8_t step[kSequenceStepBytes];
        EncodeSequenceStep(state.sequence[i], step);
        if (i > 0) sequence += ", ";
        sequence += QuotedHex(step, sizeof step);
    }
    sequence += "]";
    std::string bodies = "[\n";
    // Keeps the loop inside the capture whatever the count says: a negative count writes an empty
    // list, and one that is too large stops at kCaptureBodies.
    const int32_t count = capture.bodyCount < 0 ? 0 : (capture.bodyCount > kCaptureBodies ? kCaptureBodies : capture.bodyCount);
    for (int32_t i = 0; i < count; ++i) bodies += BodyLine(capture, i) + (i + 1 < count ? ",\n" : "\n");
    bodies += "  ]";

    std::string out = "{\n";
    // The layout numbers tell a reader whether the hexadecimal records below can be decoded with
    // its own sizes; LayoutMatches looks at them before any record.
    AppendJsonLine(out, "format", Integer(kFormatVersion), false);
    AppendJsonLine(out, "bodyStateBytes", Integer(kBodyStateBytes), false);
    AppendJsonLine(out, "engineStateBytes", Integer(kEngineStateBytes), false);
    AppendJsonLine(out, "clockBytes", Integer(kClockRecordBytes), false);
    AppendJsonLine(out, "controlsBytes", Integer(kPilotControlsBytes), false);
    AppendJsonLine(out, "sequenceStepBytes", Integer(kSequenceStepBytes), false);
    AppendJsonLine(out, "catalogId", JsonStringOf(state.catalogId), false);
    AppendJsonLine(out, "missionName", JsonStringOf(state.missionName), false);
    AppendJsonLine(out, "hasStartDate", state.hasStartDate ? "true" : "false", false);
    AppendJsonLine(out, "startUtc", QuotedHex(date, sizeof date), false);
    AppendJsonLine(out, "composerFile", JsonStringOf(state.composerFile), false);
    AppendJsonLine(out, "scenarioDigest", JsonStringOf(state.scenarioDigest), false);
    // A readable copy of the clock, rounded to three decimals: 12.34567 is shown as 12.346. JSON
    // has no notation for infinity or NaN, so such a time is shown as 0. The exact value is in
    // "clock".
    AppendJsonLine(out, "elapsedSeconds", FormatFixed(std::isfinite(elapsed) ? elapsed : 0.0, 3), false);
    AppendJsonLine(out, "clock", QuotedHex(clock, sizeof clock), false);
    AppendJsonLine(out, "atmosphericDrag", capture.atmosphericDrag ? "true" : "false", false);
    AppendJsonLine(out, "attachmentReleased", BitsToText(capture.attachmentReleased), false);
    AppendJsonLine(out, "j2Enabled", BitsToText(capture.j2Enabled), false);
    AppendJsonLine(out, "controls", QuotedHex(controls, sizeof controls), false);
    AppendJsonLine(out, "sequenceSteps", StatusText(state.stepStates), false);
    AppendJsonLine(out, "sequence", sequence, false);
    // Left out entirely when no figures are kept, which DecodeRun accepts. An object of zeros
    // would be read back as a kept run.
    if (state.run.kept) AppendJsonLine(out, "run", RunText(state.run), false);
    // The one call with `last` set. A member added after it would need the flag moved to it, or
    // the text would lack a comma.
    AppendJsonLine(out, "bodies", bodies, true);
    out += "}\n";
    return out;
}

// All the checks on the state come before the write, so a refused state leaves an existing file at
// `path` as it was. On failure `message` holds a full sentence for the user.
bool WriteSession(const SavedMissionState& state, const char* path, std::string& message,
                  platform::AtomicWriteNote* note) {
    std::string reason;
    // A start date CONTINUE MISSION would refuse is never written.
    if (!SessionStateInRange(state, reason) ||
        (state.hasStartDate && !mission::SavedStartCanFly(state.startDate, reason))) {
        message = "The mission's state cannot be saved: " + reason;
        return false;
    }
    // Checked here because the digest is text and has no row in the table of numbers.
    // ParseSessionText would refuse a malformed one.
    if (!DigestWellFormed(state.scenarioDigest)) {
        message = "The mission's state cannot be saved: its scenario digest is not 64 hexadecimal digits.";
        return false;
    }
    // A null or empty path is caught before the write is tried and gets the same sentence as a
    // failed write. The reason is added only when there is one.
    if (!path || !*path || !platform::TryWriteFileAtomically(path, BuildSessionText(state), reason, note)) {
        message = "The mission's state could not be written to " + QuotedForSentence(path ? path : "") + ".";
        if (!reason.empty()) message += " " + reason;
        return false;
    }
    return true;
}

namespace {

// The mission time written beside the clock keeps to the clock's row.
bool ElapsedInRange(MemberReader& reader, double elapsed) {
    // The range is borrowed from the "clock" row, but the value is named "elapsedSeconds", so the
    // sentence points to the member that is actually wrong.
    const mission::SessionValueRange* clock = mission::FindSessionValueRange("clock");
    const ValueRange value{"elapsedSeconds", elapsed, clock->lowest, clock->highest};
    std::string sentence;
    if (ValuesInRange(&value, 1, reader.where, sentence)) return true;
    RefuseReader(reader, sentence);
    return false;
}

}  // namespace

// All or nothing: everything is decoded into a local state, and the caller's `state` changes only
// when the last check has passed. On failure `message` says why.
bool ParseSessionText(std::string_view text, SavedMissionState& state, std::string& message) {
    JsonValue root;
    std::string error;
    // Read whole: a value given twice would be read as its first, the other never seen.
    if (!ParseJsonStrict(text, root, error)) {
        message = "The saved state could not be read: " + error;
        return false;
    }
    // Every member of another type than the writer gives it is refused by name, as a value outside
    // its range is; an absent one takes its default (a required record's absence damages the file).
    MemberReader reader = MakeMemberReader(root, "The saved state");
    // Must come before any record is decoded. With other record sizes, the hexadecimal strings
    // would have the wrong length and a file from another version would be reported as damaged.
    if (!LayoutMatches(reader)) {
        message = reader.refused ? std::string(kDamaged) + " " + reader.sentence
                                 : "The saved state was written by a different version of Tavrin and cannot be taken "
                                   "up by this one.";
        return false;
    }
    SavedMissionState read;
    // Gives every optional member its default first, as the decoders leave their target alone when
    // a member is absent.
    InitSavedMissionState(read);
    read.catalogId = TextMember(reader, "catalogId");
    read.missionName = TextMember(reader, "missionName");
    read.composerFile = TextMember(reader, "composerFile");
    read.hasStartDate = FlagMember(reader, "hasStartDate", false);
    read.engine.atmosphericDrag = FlagMember(reader, "atmosphericDrag", false);
    // Written for a reader of the file, never taken up: still a number of the clock's span.
    const double elapsed = NumberMember(reader, "elapsedSeconds", 0.0);
    uint8_t date[kCalendarTimeBytes], clock[kClockRecordBytes], controls[kPilotControlsBytes];
    // The simple members above are read without a test after each one; the refused check that
    // opens this chain covers them all. The chain stops at the first failure, so the later
    // decoders do not run on a file already refused.
    const bool ok =
        !reader.refused &&
        DecodeBits(reader, "attachmentReleased", read.engine.attachmentReleased) &&
        DecodeBits(reader, "j2Enabled", read.engine.j2Enabled) &&
        DecodeHexMember(reader, "startUtc", date, sizeof date, "no date and time from the year 1 to 9999",
                        [&](const uint8_t* b) { return DecodeCalendarTime(b, read.startDate); }) &&
        DecodeHexMember(reader, "clock", clock, sizeof clock, kNotFinite,
                        [&](const uint8_t* b) { return DecodeClock(b, read.engine.clock); }) &&
        DecodeHexMember(reader, "controls", controls, sizeof controls, kNotFinite,
                        [&](const uint8_t* b) { return DecodePilotControls(b, read.controls); }) &&
        DecodeDigest(reader, read.scenarioDigest) && DecodeSteps(reader, read) && DecodeRun(reader, read.run) &&
        DecodeBodies(reader, read.engine);
    if (!ok) {
        message = reader.refused ? std::string(kDamaged) + " " + reader.sentence : std::string(kDamaged);
        return false;
    }
    std::string outOfRange;
    // Decoding proves only that the records are well formed. A finite number can still lie outside
    // its range, and that is found here, once the whole state is filled.
    if (!SessionStateInRange(read, outOfRange)) {
        message = std::string(kDamaged) + " " + outOfRange;
        return false;
    }
    // After the clock, which it repeats: a clock outside its row is named as the clock.
    if (!ElapsedInRange(reader, elapsed)) {
        message = std::string(kDamaged) + " " + reader.sentence;
        return false;
    }
    // The only place where the caller's state is written.
    state = std::move(read);
    return true;
}

namespace {

// The session's bytes, or the result that stopped them with ReadSession's sentence (errno kept as the
// read left it).
WholeFileResult ReadSessionBytes(const char* path, std::string& text, std::string& message) {
    // The size limit is given to the read itself, and again to WholeFileProblem below so that the
    // sentence can refer to the same limit.
    const WholeFileResult result = ReadWholeFile(path, text, kMaxSessionFileBytes);
    if (result == WholeFileResult_Missing) message = "The saved state is no longer where it was.";
    else if (result != WholeFileResult_Read) {
        // Building the sentence allocates memory and may call library functions that change errno,
        // so it is saved first and put back afterwards for the caller.
        const int error = errno;
        message = "The saved state could not be read. " + WholeFileProblem(result, kMaxSessionFileBytes);
        errno = error;
    }
    return result;
}

}  // namespace

// Joins the two stages. Each writes its own message, and a failure in either leaves `state`
// unchanged.
bool ReadSession(const char* path, SavedMissionState& state, std::string& message) {
    std::string text;
    if (ReadSessionBytes(path, text, message) != WholeFileResult_Read) return false;
    return ParseSessionText(text, state, message);
}

// Gives the mission time of a saved session without handing out its state. The file goes through
// the full ParseSessionText, so a session that could not be taken up yields no time either, and
// `message` says why.
int32_t ReadSessionTime(const char* path, double& seconds, std::string& message) {
    // Set before anything can fail, so `seconds` is 0 for every result other than
    // SessionTime_Read.
    seconds = 0.0;
    std::string text;
    const WholeFileResult result = ReadSessionBytes(path, text, message);
    if (result == WholeFileResult_Missing) return SessionTime_Missing;
    if (result == WholeFileResult_Unreadable) return SessionTime_Unreadable;
    // The results other than missing and unreadable, such as a file beyond the size limit, count
    // as refused, just like content that does not parse.
    if (result != WholeFileResult_Read) return SessionTime_Refused;
    SavedMissionState state;
    InitSavedMissionState(state);
    if (!ParseSessionText(text, state, message)) return SessionTime_Refused;
    // Taken from the clock record and not from "elapsedSeconds", which is rounded to three
    // decimals.
    seconds = ClockDouble(state, 0);
    return SessionTime_Read;
}

}  // namespace tavrin::files
