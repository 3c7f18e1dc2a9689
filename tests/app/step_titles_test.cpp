// A step's title is kept in a 48-byte field. Whichever road a title comes in by (an assistant's
// proposal, the runs file, the event schedule rebuilt from a full field), one too long for the field
// is cut on a whole UTF-8 character and ends in "…", with no space before the mark.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assist/assist_prompt.h"
#include "engine/core/mission_records.h"
#include "engine/scene/event_schedule.h"
#include "files/json.h"
#include "files/run_store.h"
#include "tests/assist/assist_test_support.h"

namespace tavrin {
namespace {

using engine::core::SequenceStep;

std::string LabelOf(const SequenceStep& step) {
    return {step.label, strnlen(step.label, sizeof step.label)};
}

files::JsonValue ParseOrFail(const std::string& json) {
    files::JsonValue value;
    std::string error;
    EXPECT_TRUE(files::ParseJson(json, value, error)) << error;
    return value;
}

// Each source takes the title as it arrives and returns the label the step keeps.
struct Source {
    const char* name;
    std::function<std::string(const std::string&)> keep;
};

std::vector<Source> Sources() {
    return {
        {"an assistant's proposal",
         [](const std::string& title) {
             const assist::AssistContext context = assist::testing::MakeTestContext();
             const assist::ToolCallResult result = assist::ParseToolCall(
                 "add_sequence_step", ParseOrFail("{\"start_time_seconds\":20,\"label\":\"" + title + "\"}"), context);
             EXPECT_TRUE(result.ok) << result.error;
             return LabelOf(result.request.step);
         }},
        {"the runs file", [](const std::string& title) {
             return LabelOf(files::ReadSequenceStep(ParseOrFail("{\"start\":20,\"label\":\"" + title + "\"}")));
         }},
        // A step whose field is filled to its last byte (no terminator) carries 48 bytes of the title.
        {"the event schedule, from a full field", [](const std::string& title) {
             SequenceStep step{};
             std::memcpy(step.label, title.data(), std::min(title.size(), sizeof step.label));
             std::vector<SequenceStep> schedule;
             std::vector<engine::core::EventStatus> statuses;
             engine::scene::BuildEventSchedule({step}, schedule, statuses);
             EXPECT_EQ(schedule.size(), 1u);
             return schedule.empty() ? std::string() : LabelOf(schedule[0]);
         }},
    };
}

TEST(StepTitles, ATitleTooLongForItsFieldEndsInAnEllipsis) {
    struct Case {
        const char* name;
        std::string title;
        std::string kept;
    };
    const Case cases[] = {
        {"the default mission's long step", "Above the air: follow the orbital velocity at half thrust",
         "Above the air: follow the orbital velocity a\xE2\x80\xA6"},
        // 42 letters, a space and "é" across the cut: the character goes whole and so does the space.
        {"a character across the cut", std::string(42, 'a') + " \xC3\xA9xyz", std::string(42, 'a') + "\xE2\x80\xA6"},
        {"a title that fits", "Burn 2: raise the near side to match", "Burn 2: raise the near side to match"},
        {"exactly 47 bytes", std::string(47, 'b'), std::string(47, 'b')},
    };
    for (const Source& source : Sources()) {
        for (const Case& c : cases) {
            const std::string kept = source.keep(c.title);
            EXPECT_EQ(kept, c.kept) << source.name << ": " << c.name;
            EXPECT_LE(kept.size(), 47u) << source.name << ": " << c.name;
        }
    }
}

}  // namespace
}  // namespace tavrin
