// ParseTle: the ordered checks of one pair of lines, each with its own message.
#include <climits>
#include <cstring>

#include "engine/core/ascii_text.h"
#include "engine/core/text_field.h"
#include "engine/tle/tle.h"

namespace tavrin::engine::tle {
namespace {

// A field's exact text: columns first..last (from 1) of a line known to hold at least 69 characters.
struct FieldText {
    char text[16];
};

FieldText Field(const char* line, int32_t first, int32_t last) {
    FieldText field{};
    std::memcpy(field.text, line + first - 1, static_cast<size_t>(last - first + 1));
    return field;
}

bool IsBlankField(const FieldText& field) {
    for (const char* p = field.text; *p != '\0'; ++p)
        if (!core::IsAsciiSpace(*p)) return false;
    return true;
}

int32_t LengthForMessage(const char* line) {
    const size_t length = std::strlen(line);
    return length > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length);
}

// Steps 7 to 11: identity and epoch from line 1, catalogue number agreement with line 2.
bool ParseIdentityAndEpoch(const char* line1, const char* line2, TleRecord& record, char* message,
                           int32_t messageSize) {
    const FieldText number1 = Field(line1, 3, 7);
    int32_t catalog1 = 0;
    if (IsBlankField(number1) || !ParseTleInteger(number1.text, catalog1)) {
        FormatTleMessage(message, messageSize, "TLE line 1 satellite number '%s' is not numeric", number1.text);
        return false;
    }
    const FieldText number2 = Field(line2, 3, 7);
    int32_t catalog2 = 0;
    if (IsBlankField(number2) || !ParseTleInteger(number2.text, catalog2)) {
        FormatTleMessage(message, messageSize, "TLE line 2 satellite number '%s' is not numeric", number2.text);
        return false;
    }
    if (catalog1 != catalog2) {
        FormatTleMessage(message, messageSize, "TLE satellite numbers disagree: line 1 has %ld, line 2 has %ld",
                         static_cast<long>(catalog1), static_cast<long>(catalog2));
        return false;
    }
    record.catalogNumber = catalog1;
    record.classification = line1[7];
    FieldText designator = Field(line1, 10, 17);
    for (int32_t i = 7; i >= 0 && core::IsAsciiSpace(designator.text[i]); --i) designator.text[i] = '\0';
    core::CopyTextField(record.intlDesignator, sizeof record.intlDesignator, designator.text);

    const FieldText yearField = Field(line1, 19, 20);
    int32_t twoDigitYear = 0;
    if (!ParseTleInteger(yearField.text, twoDigitYear)) {
        FormatTleMessage(message, messageSize, "TLE epoch year '%s' is not numeric", yearField.text);
        return false;
    }
    record.epochYear = twoDigitYear < 57 ? 2000 + twoDigitYear : 1900 + twoDigitYear;

    const FieldText dayField = Field(line1, 21, 32);
    double epochDay = 0.0;
    if (!ParseTleDecimal(dayField.text, epochDay) || !(epochDay >= 1.0) || !(epochDay < 367.0)) {
        FormatTleMessage(message, messageSize, "TLE epoch day-of-year '%s' is invalid", dayField.text);
        return false;
    }
    record.epochDay = epochDay;
    const ephemeris::CalendarTime newYear = ephemeris::MakeCalendarTime(record.epochYear, 1, 1, 0, 0, 0.0);
    record.epochJd = ephemeris::CalendarToJulianDate(newYear) + epochDay - 1.0;
    record.epoch = ephemeris::JulianDateToCalendar(record.epochJd);
    return true;
}

// Steps 12 to 16: drag terms and bookkeeping of line 1.
bool ParseLine1Terms(const char* line1, TleRecord& record, char* message, int32_t messageSize) {
    const FieldText dot = Field(line1, 34, 43);
    if (!ParseTleDecimal(dot.text, record.meanMotionDot)) {
        FormatTleMessage(message, messageSize, "TLE mean-motion first derivative '%s' is not numeric", dot.text);
        return false;
    }
    const FieldText ddot = Field(line1, 45, 52);
    if (!ParseTleExponentField(ddot.text, record.meanMotionDdot)) {
        FormatTleMessage(message, messageSize, "TLE mean-motion second derivative '%s' is malformed", ddot.text);
        return false;
    }
    const FieldText bstar = Field(line1, 54, 61);
    if (!ParseTleExponentField(bstar.text, record.bstar)) {
        FormatTleMessage(message, messageSize, "TLE B* field '%s' is malformed", bstar.text);
        return false;
    }
    const char type = line1[62];
    record.ephemerisType = (type >= '0' && type <= '9') ? type - '0' : 0;
    const FieldText setNumber = Field(line1, 65, 68);
    if (!ParseTleInteger(setNumber.text, record.elementSetNumber)) {
        FormatTleMessage(message, messageSize, "TLE element-set number '%s' is not numeric", setNumber.text);
        return false;
    }
    return true;
}

bool ParseEccentricity(const char* line2, TleRecord& record, char* message, int32_t messageSize) {
    const FieldText field = Field(line2, 27, 33);
    if (IsBlankField(field)) {
        FormatTleMessage(message, messageSize, "TLE eccentricity field is blank");
        return false;
    }
    for (const char* p = field.text; *p != '\0'; ++p) {
        if (!(*p >= '0' && *p <= '9') && !core::IsAsciiSpace(*p)) {
            FormatTleMessage(message, messageSize, "TLE eccentricity '%s' has non-digit characters", field.text);
            return false;
        }
    }
    // The digits follow an assumed point: a blank before or between them is malformed.
    char text[16] = "0.";
    std::memcpy(text + 2, field.text, 7);
    if (!ParseTleDecimal(text, record.eccentricity)) {
        FormatTleMessage(message, messageSize, "TLE eccentricity '%s' is malformed", field.text);
        return false;
    }
    return true;
}

// Steps 17 to 23: the mean elements of line 2.
bool ParseLine2Elements(const char* line2, TleRecord& record, char* message, int32_t messageSize) {
    const FieldText inclination = Field(line2, 9, 16);
    if (!ParseTleDecimal(inclination.text, record.inclinationDeg)) {
        FormatTleMessage(message, messageSize, "TLE inclination '%s' is not numeric", inclination.text);
        return false;
    }
    const FieldText raan = Field(line2, 18, 25);
    if (!ParseTleDecimal(raan.text, record.raanDeg)) {
        FormatTleMessage(message, messageSize, "TLE RAAN '%s' is not numeric", raan.text);
        return false;
    }
    if (!ParseEccentricity(line2, record, message, messageSize)) return false;
    const FieldText perigee = Field(line2, 35, 42);
    if (!ParseTleDecimal(perigee.text, record.argPerigeeDeg)) {
        FormatTleMessage(message, messageSize, "TLE argument of perigee '%s' is not numeric", perigee.text);
        return false;
    }
    const FieldText anomaly = Field(line2, 44, 51);
    if (!ParseTleDecimal(anomaly.text, record.meanAnomalyDeg)) {
        FormatTleMessage(message, messageSize, "TLE mean anomaly '%s' is not numeric", anomaly.text);
        return false;
    }
    const FieldText motion = Field(line2, 53, 63);
    double meanMotion = 0.0;
    if (!ParseTleDecimal(motion.text, meanMotion) || !(meanMotion > 0.0)) {
        FormatTleMessage(message, messageSize, "TLE mean motion '%s' is invalid", motion.text);
        return false;
    }
    record.meanMotion = meanMotion;
    const FieldText revolutions = Field(line2, 64, 68);
    if (!ParseTleInteger(revolutions.text, record.revolutionNumber)) {
        FormatTleMessage(message, messageSize, "TLE revolution number '%s' is not numeric", revolutions.text);
        return false;
    }
    return true;
}

}  // namespace

TleRecord MakeDefaultTleRecord() {
    TleRecord record{};
    record.classification = 'U';
    record.epoch = ephemeris::MakeCalendarTime(2000, 1, 1, 0, 0, 0.0);
    return record;
}

bool ParseTle(const char* line1, const char* line2, TleRecord& record, char* message, int32_t messageSize) {
    if (message != nullptr && messageSize > 0) message[0] = '\0';
    record = MakeDefaultTleRecord();
    if (line1 == nullptr || line2 == nullptr) {
        FormatTleMessage(message, messageSize, "TLE line is null");
        return false;
    }
    const int32_t length1 = LengthForMessage(line1);
    if (length1 < 69) {
        FormatTleMessage(message, messageSize, "TLE line 1 is %d characters, need at least 69", static_cast<int>(length1));
        return false;
    }
    const int32_t length2 = LengthForMessage(line2);
    if (length2 < 69) {
        FormatTleMessage(message, messageSize, "TLE line 2 is %d characters, need at least 69", static_cast<int>(length2));
        return false;
    }
    if (line1[0] != '1') {
        FormatTleMessage(message, messageSize, "TLE line 1 must start with '1', got '%c'", line1[0]);
        return false;
    }
    if (line2[0] != '2') {
        FormatTleMessage(message, messageSize, "TLE line 2 must start with '2', got '%c'", line2[0]);
        return false;
    }
    const int32_t checksum1 = TleLineChecksum(line1);
    if (line1[68] != '0' + checksum1) {
        FormatTleMessage(message, messageSize, "TLE line 1 checksum mismatch: computed %d, line says '%c'",
                         static_cast<int>(checksum1), line1[68]);
        return false;
    }
    const int32_t checksum2 = TleLineChecksum(line2);
    if (line2[68] != '0' + checksum2) {
        FormatTleMessage(message, messageSize, "TLE line 2 checksum mismatch: computed %d, line says '%c'",
                         static_cast<int>(checksum2), line2[68]);
        return false;
    }
    std::memcpy(record.line1, line1, 69);
    std::memcpy(record.line2, line2, 69);
    record.line1[69] = '\0';
    record.line2[69] = '\0';

    return ParseIdentityAndEpoch(line1, line2, record, message, messageSize) &&
           ParseLine1Terms(line1, record, message, messageSize) &&
           ParseLine2Elements(line2, record, message, messageSize);
}

}  // namespace tavrin::engine::tle
