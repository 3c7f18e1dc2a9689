// A number's text as the JSON reader takes it (files/json_read.cpp alone calls it): where the number
// ends, its value, and what is wrong with it when the reader must refuse it.
#pragma once
#include <cstddef>

namespace tavrin::files {

enum JsonNumberProblem : int {
    JsonNumber_Read = 0,               // `length` bytes are the number, `value` its value
    JsonNumber_NoDigits = 1,           // no digit where the number's first should be ("-", "-Infinity")
    JsonNumber_LeadingPlus = 2,        // strict: "+1"
    JsonNumber_LeadingZero = 3,        // strict: "01", "-00.5"
    JsonNumber_NoDigitBeforePoint = 4, // strict: ".5"
    JsonNumber_NoDigitAfterPoint = 5,  // strict: "1.", "1.e5"
    JsonNumber_NoExponentDigits = 6,   // strict: "1e", "1e+"
    JsonNumber_RunsOn = 7,             // strict: the number's `length` bytes are followed by more than a delimiter
};

struct JsonNumberText {
    JsonNumberProblem problem = JsonNumber_Read;
    size_t length = 0;   // the bytes that make the number (with RunsOn, the number before what runs on)
    double value = 0.0;  // past the double's range, infinite (or zero when below its smallest)
};

// Reads the number that starts at `begin`. Strict: exactly JSON's grammar
// (-?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?) and then a delimiter (white space, ',', ']', '}') or
// the end of the text, so no part of a number is ever taken for the whole of it. Lenient (a provider's
// reply): also a leading plus, leading zeros and a point with digits on one side only; the number ends
// where that grammar ends, and what follows is the caller's to judge.
JsonNumberText ReadJsonNumberText(const char* begin, const char* end, bool strict);

}  // namespace tavrin::files
