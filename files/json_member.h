// Reading the members of a scenario or session file by the type each must have. A member that is
// absent takes its default; one that is present with another type is refused with a sentence naming
// it ("Body 2 ("Moon")'s "phaseDegrees" is the text "45", which is not a number."), as a value outside
// its range is, so no file is opened with a value it does not hold. The readers read member after
// member through one MemberReader and check `refused` once: the first mistyped member is the one said.
#pragma once
#include <string>

#include "files/json.h"

namespace tavrin::files {

// The object being read and the first refusal. `where` starts the sentence ("The scenario",
// "Body 2 ("Moon")", "Step 1"); it may be changed between members (a body's name once it is read).
struct MemberReader {
    const JsonValue* object = nullptr;
    std::string where;
    bool refused = false;
    std::string sentence;  // set with the first refusal
};

MemberReader MakeMemberReader(const JsonValue& object, std::string where);

// What a value is, for a sentence: the text "45" (quoted and cut as outside text is), null, false,
// 45, a list, an object.
std::string JsonValueShown(const JsonValue& value);

// The member when it is present with `type`; null when it is absent, and null with the reader refused
// when it is present with another type (`nullAllowed`: a null stands for absent, where the writer
// writes null for "none").
const JsonValue* TypedMember(MemberReader& reader, const char* key, JsonType type, bool nullAllowed = false);

// Refuses the reader with `sentence` unless it was refused before (the first refusal is the one said).
void RefuseReader(MemberReader& reader, std::string sentence);
// The same with "<where>'s "<key>" is <the value shown>, which is not <what>.": a member of its type
// whose value the writer never writes ("... is the text "", which is not 64 lowercase hexadecimal
// digits.").
void RefuseMemberValue(MemberReader& reader, const char* key, const JsonValue& value, const std::string& what);

// The member's value, or `fallback` when absent or refused. A number is taken as the text gave it
// (1e999 as infinite), for the table's ranges to hold.
double NumberMember(MemberReader& reader, const char* key, double fallback);
bool FlagMember(MemberReader& reader, const char* key, bool fallback);
std::string TextMember(MemberReader& reader, const char* key, const char* fallback = "", bool nullAllowed = false);

}  // namespace tavrin::files
