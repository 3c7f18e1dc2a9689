// The "[Recent]" section of the settings file: the writer, and the reader the
// settings library feeds one line at a time. The reader also accepts the older
// one-line form "Recent=<key>:<time>". A line it cannot take is left out (the
// caller counts it); every number is held to its row of the value table.
#include "screens/recent/recent_missions.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/c_locale.h"
#include "engine/core/text_field.h"
#include "mission/value_table.h"

namespace tavrin::screens {

using engine::core::CopyTextField;

static void AppendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void AppendFormatted(std::string& out, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written > 0) out.append(buffer, static_cast<size_t>(written) < sizeof buffer ? written : sizeof buffer - 1);
}

// A text of a field on one line of its own. Its control characters become
// spaces: a line feed or carriage return inside a name (from a shared scenario
// file, say) would otherwise end the line and let the rest of the name be read
// back as a "Report=" line or a section header of its own.
static void AppendTextLine(std::string& out, const char* label, const char* text, size_t fieldSize) {
    const size_t length = engine::core::TextFieldLength(text, fieldSize);
    if (length == 0) return;
    out += label;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    }
    out += '\n';
}

bool OpenRecentSection(LauncherState& state, bool& continuation, const char* sectionName) {
    if (sectionName == nullptr || std::strcmp(sectionName, "Recent") != 0) return false;
    state.entryCount = 0;
    continuation = false;
    return true;
}

// [SECTION] Numbers

bool AsLeftNumbersFit(const AsLeftRecord& left, const std::string& where, std::string& sentence) {
    const double values[] = {static_cast<double>(left.dated), left.startJulianDate, left.elapsedSeconds,
                             static_cast<double>(left.craftCount), static_cast<double>(left.conjunctionFound),
                             left.missDistanceKm, static_cast<double>(left.groundPositionValid),
                             left.latitudeDegrees, left.longitudeDegrees};
    for (int32_t i = 0; i < 9; ++i)
        if (!mission::RecentValueInRange(mission::RecentValue_Dated + i, values[i], where, sentence)) return false;
    return true;
}

// The "LeftUnsaved=" line's three numbers, held to the rows of the as-left record's same three.
static bool LaterFlightNumbersFit(const RecentMission& entry, const std::string& where, std::string& sentence) {
    const double values[] = {static_cast<double>(entry.laterFlightDated), entry.laterFlightStartJulianDate,
                             entry.laterFlightElapsedSeconds};
    for (int32_t i = 0; i < 3; ++i)
        if (!mission::RecentValueInRange(mission::RecentValue_Dated + i, values[i], where, sentence)) return false;
    return true;
}

std::string RecentEntryWhere(const RecentMission& entry) {
    const std::string title = RecentTitle(entry);
    return title.empty() ? std::string("A recent mission") : "The recent mission " + engine::core::QuotedForSentence(title);
}

// [SECTION] Writing

void AppendRecentEntry(const RecentMission& entry, std::string& out) {
    if (entry.key[0] == 0 && entry.scenarioPath[0] == 0) return;
    // The updaters refuse what the reader would, and say so; what gets past them is not written, so
    // the program never writes a file it would refuse.
    std::string refused;
    if (!mission::RecentValueInRange(mission::RecentValue_Time, static_cast<double>(entry.time), "", refused) ||
        !mission::RecentValueInRange(mission::RecentValue_CraftCount, entry.craftCount, "", refused))
        return;
    AppendFormatted(out, "Mission=%lld|%d|", static_cast<long long>(entry.time), entry.craftCount);
    AppendTextLine(out, "", entry.key[0] ? entry.key : "-", sizeof entry.key);
    AppendTextLine(out, "Name=", entry.name, sizeof entry.name);
    AppendTextLine(out, "About=", entry.about, sizeof entry.about);
    AppendTextLine(out, "File=", entry.scenarioPath, sizeof entry.scenarioPath);
    AppendTextLine(out, "Report=", entry.reportPath, sizeof entry.reportPath);
    AppendTextLine(out, "State=", entry.sessionPath, sizeof entry.sessionPath);
    if (entry.asLeftValid && AsLeftNumbersFit(entry.asLeft, "", refused)) {
        const AsLeftRecord& left = entry.asLeft;
        AppendFormatted(out, "AsLeft=%d|%.8f|%.3f|%d|%d|%.6f|%d|%.4f|%.4f", left.dated ? 1 : 0,
                        left.startJulianDate, left.elapsedSeconds, left.craftCount, left.conjunctionFound ? 1 : 0,
                        left.missDistanceKm, left.groundPositionValid ? 1 : 0, left.latitudeDegrees,
                        left.longitudeDegrees);
        if (entry.stateTimeKnown &&
            mission::RecentValueInRange(mission::RecentValue_SavedTime, entry.stateElapsedSeconds, "", refused))
            AppendFormatted(out, "|%.3f", entry.stateElapsedSeconds);
        out += '\n';
        AppendTextLine(out, "Craft=", left.craftNames, sizeof left.craftNames);
        AppendTextLine(out, "From=", left.origin, sizeof left.origin);
    }
    // Last, so that a reader that does not know the line loses nothing else of the entry.
    if (entry.laterFlightLeft && LaterFlightNumbersFit(entry, "", refused))
        AppendFormatted(out, "LeftUnsaved=%d|%.8f|%.3f\n", entry.laterFlightDated ? 1 : 0,
                        entry.laterFlightStartJulianDate, entry.laterFlightElapsedSeconds);
}

void AppendRecentSection(const LauncherState& state, const char* typeName, std::string& out) {
    AppendFormatted(out, "[%s][Recent]\n", typeName);
    const int32_t count = state.entryCount < 0 ? 0 : (state.entryCount > kMaxRecentMissions ? kMaxRecentMissions
                                                                                              : state.entryCount);
    for (int32_t i = 0; i < count; ++i) AppendRecentEntry(state.entries[i], out);
    out += '\n';
}

// [SECTION] Reading

namespace {

bool StartsWith(std::string_view line, std::string_view label) { return line.substr(0, label.size()) == label; }

// A byte the writer never writes inside a line (it writes every control character as a space): a
// line holding one is damaged, and may be what is left of another entry's line.
bool HoldsControlByte(std::string_view line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// `token` whole as a number: as the writer writes them ("%lld", "%d", "%.3f"), or "nan", "inf" and
// numbers past a double's range ("1e999"), which reach the range check to be refused by name. A
// blank, a "+", a trailing letter or an empty token is no number.
bool ReadNumberToken(std::string_view token, double& number) {
    if (token.empty()) return false;
    const std::from_chars_result read = std::from_chars(token.data(), token.data() + token.size(), number);
    if (read.ptr != token.data() + token.size()) return false;
    if (read.ec == std::errc::result_out_of_range) {
        // The infinity or zero strtod gives, read in the "C" locale.
        const std::string copy(token);
        const engine::core::ScopedCLocale cLocale;
        number = std::strtod(copy.c_str(), nullptr);
        return true;
    }
    return read.ec == std::errc();
}

// Splits `text` at each '|' into `tokens`; the count, or -1 when it holds more than `most`.
int32_t SplitAtBars(std::string_view text, std::string_view* tokens, int32_t most) {
    int32_t count = 0;
    for (size_t begin = 0;;) {
        if (count == most) return -1;
        const size_t bar = text.find('|', begin);
        tokens[count++] = text.substr(begin, bar == std::string_view::npos ? bar : bar - begin);
        if (bar == std::string_view::npos) return count;
        begin = bar + 1;
    }
}

// A number of the row `value` read whole and within its range; the refusal's sentence, the first of a
// text, goes to `refusal` when there is one.
bool ReadRecentNumber(std::string_view token, int32_t value, const std::string& where, double& number,
                      std::string* refusal) {
    if (!ReadNumberToken(token, number)) return false;
    std::string sentence;
    if (mission::RecentValueInRange(value, number, where, sentence)) return true;
    if (refusal != nullptr && refusal->empty()) *refusal = sentence;
    return false;
}

// A template key as the writer writes it: a whole id, never cut (a cut id names another template), of
// nothing the "Mission=" line could not give back (a blank, a bar).
bool ReadKey(std::string_view text, char (&key)[32]) {
    if (text.size() >= sizeof key || text.find_first_of(" |") != std::string_view::npos) return false;
    CopyTextField(key, sizeof key, text);
    return true;
}

// What became of an entry's detail line.
enum DetailRead { DetailRead_Taken, DetailRead_Refused, DetailRead_Unknown };

// The record's nine values, then the saved state's time when the line holds it (stateTimeKnown is 1
// then, else 0). Nothing is set unless every value reads whole and within its range.
bool ReadAsLeft(std::string_view value, RecentMission& entry, std::string* refusal) {
    std::string_view tokens[10];
    const int32_t count = SplitAtBars(value, tokens, 10);
    if (count != 9 && count != 10) return false;
    const std::string where = RecentEntryWhere(entry);
    double numbers[10] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = i < 9 ? mission::RecentValue_Dated + i : mission::RecentValue_SavedTime;
        if (!ReadRecentNumber(tokens[i], row, where, numbers[i], refusal)) return false;
    }
    AsLeftRecord& record = entry.asLeft;  // keeps Craft= and From= read before it
    record.dated = numbers[0] != 0;
    record.startJulianDate = numbers[1];
    record.elapsedSeconds = numbers[2];
    record.craftCount = static_cast<int32_t>(numbers[3]);
    record.conjunctionFound = numbers[4] != 0;
    record.missDistanceKm = numbers[5];
    record.groundPositionValid = numbers[6] != 0;
    record.latitudeDegrees = numbers[7];
    record.longitudeDegrees = numbers[8];
    entry.asLeftValid = 1;
    entry.stateTimeKnown = count == 10 ? 1 : 0;
    entry.stateElapsedSeconds = count == 10 ? numbers[9] : 0.0;
    return true;
}

// "LeftUnsaved=<dated>|<start date>|<time left>": nothing is set unless all three read whole and
// within their rows.
bool ReadLaterFlight(std::string_view value, RecentMission& entry, std::string* refusal) {
    std::string_view tokens[3];
    if (SplitAtBars(value, tokens, 3) != 3) return false;
    const std::string where = RecentEntryWhere(entry);
    double numbers[3] = {};
    for (int32_t i = 0; i < 3; ++i)
        if (!ReadRecentNumber(tokens[i], mission::RecentValue_Dated + i, where, numbers[i], refusal)) return false;
    entry.laterFlightLeft = 1;
    entry.laterFlightDated = numbers[0] != 0;
    entry.laterFlightStartJulianDate = numbers[1];
    entry.laterFlightElapsedSeconds = numbers[2];
    return true;
}

// Paths are taken only when absolute and whole: the program stores nothing else, a relative one would
// name a different file from each working folder, and a cut one another file. A field given twice, or
// a line of no field, is no line of this entry's: another entry's "Mission=" line may be what was lost.
DetailRead ReadDetailLine(RecentMission& entry, std::string_view line, std::string* refusal) {
    struct Field { const char* label; char* field; size_t size; bool path; };
    const Field fields[] = {
        {"Name=", entry.name, sizeof entry.name, false},
        {"About=", entry.about, sizeof entry.about, false},
        {"File=", entry.scenarioPath, sizeof entry.scenarioPath, true},
        {"Report=", entry.reportPath, sizeof entry.reportPath, true},
        {"State=", entry.sessionPath, sizeof entry.sessionPath, true},
        {"Craft=", entry.asLeft.craftNames, sizeof entry.asLeft.craftNames, false},
        {"From=", entry.asLeft.origin, sizeof entry.asLeft.origin, false},
    };
    for (const Field& f : fields) {
        if (!StartsWith(line, f.label)) continue;
        if (f.field[0] != 0) return DetailRead_Unknown;
        const std::string_view value = line.substr(std::strlen(f.label));
        if (f.path && (!std::filesystem::path(value).is_absolute() || value.size() >= f.size))
            return DetailRead_Refused;
        CopyTextField(f.field, f.size, value);
        return DetailRead_Taken;
    }
    if (StartsWith(line, "LeftUnsaved=") && !entry.laterFlightLeft)
        return ReadLaterFlight(line.substr(12), entry, refusal) ? DetailRead_Taken : DetailRead_Refused;
    if (!StartsWith(line, "AsLeft=") || entry.asLeftValid) return DetailRead_Unknown;
    return ReadAsLeft(line.substr(7), entry, refusal) ? DetailRead_Taken : DetailRead_Refused;
}

// "Mission=<time>|<craft count>", then "|<key>" ("-" or nothing for none).
bool ReadEntryLine(std::string_view value, RecentMission& entry, std::string* refusal) {
    std::string_view tokens[3];
    const int32_t count = SplitAtBars(value, tokens, 3);
    double time = 0, craftCount = 0;
    char key[32] = {};
    const std::string where = "A recent mission";
    if (count < 2 || !ReadRecentNumber(tokens[0], mission::RecentValue_Time, where, time, refusal) ||
        !ReadRecentNumber(tokens[1], mission::RecentValue_CraftCount, where, craftCount, refusal) ||
        (count == 3 && !ReadKey(tokens[2], key)))
        return false;
    entry.time = static_cast<int64_t>(time);
    entry.craftCount = static_cast<int32_t>(craftCount);
    if (std::strcmp(key, "-") != 0) CopyTextField(entry.key, sizeof entry.key, key);
    return true;
}

// "Recent=<key>:<time>", the older form.
bool ReadOlderEntryLine(std::string_view value, RecentMission& entry, std::string* refusal) {
    const size_t colon = value.find(':');
    char key[32] = {};
    double time = 0;
    if (colon == 0 || colon == std::string_view::npos || !ReadKey(value.substr(0, colon), key) ||
        !ReadRecentNumber(value.substr(colon + 1), mission::RecentValue_Time, "A recent mission", time, refusal))
        return false;
    CopyTextField(entry.key, sizeof entry.key, key);
    entry.time = static_cast<int64_t>(time);
    return true;
}

}  // namespace

void DropEmptyRecentEntries(LauncherState& state) {
    for (int32_t i = state.entryCount - 1; i >= 0; --i)
        if (state.entries[i].key[0] == 0 && state.entries[i].scenarioPath[0] == 0) RemoveRecentMission(state, i);
}

bool ReadRecentLine(LauncherState& state, bool& continuation, const char* line) {
    return ReadRecentLine(state, continuation, std::string_view(line != nullptr ? line : ""), nullptr);
}

bool ReadRecentLine(LauncherState& state, bool& continuation, std::string_view line, std::string* refusal) {
    if (line.empty()) return true;
    if (state.entryCount < 0) state.entryCount = 0;
    const bool entryLine = StartsWith(line, "Mission=") || StartsWith(line, "Recent=");
    if (HoldsControlByte(line) || (entryLine && state.entryCount >= kMaxRecentMissions)) {
        // Nothing after it belongs to the entry before: a damaged line may have been another entry's.
        continuation = false;
        return false;
    }
    if (entryLine) {
        // An entry line that does not read takes its detail lines with it: they must not land on the
        // entry before it. The older form has none.
        const bool older = StartsWith(line, "Recent=");
        RecentMission& entry = state.entries[state.entryCount];
        InitRecentMission(entry);
        const bool read = older ? ReadOlderEntryLine(line.substr(7), entry, refusal)
                                : ReadEntryLine(line.substr(8), entry, refusal);
        if (read) state.entryCount += 1;
        else InitRecentMission(entry);
        continuation = read && !older;
        return read;
    }
    if (!continuation || state.entryCount == 0) return false;
    const DetailRead read = ReadDetailLine(state.entries[state.entryCount - 1], line, refusal);
    if (read == DetailRead_Unknown) continuation = false;
    return read == DetailRead_Taken;
}

}  // namespace tavrin::screens
