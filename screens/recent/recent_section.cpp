// The "[Recent]" section of the settings file: the writer, and the reader the
// settings library feeds one line at a time. The reader also accepts the older
// one-line form "Recent=<key>:<time>"; anything it does not understand is
// skipped, so a damaged file loses only its damaged lines.
#include "screens/recent/recent_missions.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/text_field.h"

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

void AppendRecentEntry(const RecentMission& entry, std::string& out) {
    if (entry.key[0] == 0 && entry.scenarioPath[0] == 0) return;
    AppendFormatted(out, "Mission=%lld|%d|", static_cast<long long>(entry.time), entry.craftCount);
    AppendTextLine(out, "", entry.key[0] ? entry.key : "-", sizeof entry.key);
    AppendTextLine(out, "Name=", entry.name, sizeof entry.name);
    AppendTextLine(out, "About=", entry.about, sizeof entry.about);
    AppendTextLine(out, "File=", entry.scenarioPath, sizeof entry.scenarioPath);
    AppendTextLine(out, "Report=", entry.reportPath, sizeof entry.reportPath);
    AppendTextLine(out, "State=", entry.sessionPath, sizeof entry.sessionPath);
    if (entry.asLeftValid) {
        const AsLeftRecord& left = entry.asLeft;
        AppendFormatted(out, "AsLeft=%d|%.8f|%.3f|%d|%d|%.6f|%d|%.4f|%.4f", left.dated ? 1 : 0,
                        left.startJulianDate, left.elapsedSeconds, left.craftCount, left.conjunctionFound ? 1 : 0,
                        left.missDistanceKm, left.groundPositionValid ? 1 : 0, left.latitudeDegrees,
                        left.longitudeDegrees);
        if (entry.stateTimeKnown) AppendFormatted(out, "|%.3f", entry.stateElapsedSeconds);
        out += '\n';
        AppendTextLine(out, "Craft=", left.craftNames, sizeof left.craftNames);
        AppendTextLine(out, "From=", left.origin, sizeof left.origin);
    }
}

void AppendRecentSection(const LauncherState& state, const char* typeName, std::string& out) {
    AppendFormatted(out, "[%s][Recent]\n", typeName);
    const int32_t count = state.entryCount < 0 ? 0 : (state.entryCount > kMaxRecentMissions ? kMaxRecentMissions
                                                                                              : state.entryCount);
    for (int32_t i = 0; i < count; ++i) AppendRecentEntry(state.entries[i], out);
    out += '\n';
}

bool OpenRecentSection(LauncherState& state, bool& continuation, const char* sectionName) {
    if (sectionName == nullptr || std::strcmp(sectionName, "Recent") != 0) return false;
    state.entryCount = 0;
    continuation = false;
    return true;
}

// The text after `label` when the line starts with it; null otherwise.
static const char* ValueAfter(const char* line, const char* label) {
    const size_t length = std::strlen(label);
    return std::strncmp(line, label, length) == 0 ? line + length : nullptr;
}

static RecentMission* AppendEntry(LauncherState& state) {
    if (state.entryCount < 0) state.entryCount = 0;
    if (state.entryCount >= kMaxRecentMissions) return nullptr;
    RecentMission& entry = state.entries[state.entryCount++];
    InitRecentMission(entry);
    return &entry;
}

// The record's nine values, then the saved state's time when the line holds it (stateTime is then set
// to it and stateTimeKnown to 1, else 0).
static bool ReadAsLeft(const char* value, AsLeftRecord& record, uint8_t& stateTimeKnown, double& stateTime) {
    int dated = 0, craftCount = 0, conjunction = 0, ground = 0;
    double start = 0, elapsed = 0, miss = 0, latitude = 0, longitude = 0, saved = 0;
    const int read = std::sscanf(value, "%d|%lf|%lf|%d|%d|%lf|%d|%lf|%lf|%lf", &dated, &start, &elapsed, &craftCount,
                                 &conjunction, &miss, &ground, &latitude, &longitude, &saved);
    if (read != 9 && read != 10) return false;
    stateTimeKnown = read == 10 ? 1 : 0;
    stateTime = read == 10 ? saved : 0.0;
    record.dated = dated != 0;
    record.startJulianDate = start;
    record.elapsedSeconds = elapsed;
    record.craftCount = craftCount;
    record.conjunctionFound = conjunction != 0;
    record.missDistanceKm = miss;
    record.groundPositionValid = ground != 0;
    record.latitudeDegrees = latitude;
    record.longitudeDegrees = longitude;
    return true;
}

// True when the line was taken into the entry; false for a line of no known field, a path refused
// and an as-left record that does not read.
static bool ReadDetailLine(RecentMission& entry, const char* line) {
    // Paths are taken only when absolute: the program stores nothing else, and a
    // relative one would name a different file from each working folder.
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
    for (const Field& f : fields)
        if (const char* value = ValueAfter(line, f.label)) {
            if (f.path && (!std::filesystem::path(value).is_absolute() || std::strlen(value) >= f.size)) return false;
            CopyTextField(f.field, f.size, value);
            return true;
        }
    if (const char* value = ValueAfter(line, "AsLeft=")) {
        AsLeftRecord record = entry.asLeft;  // keeps Craft= and From= read before it
        if (!ReadAsLeft(value, record, entry.stateTimeKnown, entry.stateElapsedSeconds)) return false;
        entry.asLeft = record;
        entry.asLeftValid = 1;
        return true;
    }
    return false;
}

void DropEmptyRecentEntries(LauncherState& state) {
    for (int32_t i = state.entryCount - 1; i >= 0; --i)
        if (state.entries[i].key[0] == 0 && state.entries[i].scenarioPath[0] == 0) RemoveRecentMission(state, i);
}

bool ReadRecentLine(LauncherState& state, bool& continuation, const char* line) {
    if (line == nullptr || line[0] == '\0') return true;
    char key[32] = {};
    long long time = 0;
    int craftCount = 0;
    if (std::sscanf(line, "Recent=%31[^:]:%lld", key, &time) == 2) {
        continuation = false;
        RecentMission* entry = AppendEntry(state);
        if (entry == nullptr) return false;
        CopyTextField(entry->key, sizeof entry->key, key);
        entry->time = time;
        return true;
    }
    key[0] = 0;
    const int read = std::sscanf(line, "Mission=%lld|%d|%31s", &time, &craftCount, key);
    if (read >= 2) {
        continuation = state.entryCount < kMaxRecentMissions;
        RecentMission* entry = AppendEntry(state);
        if (entry == nullptr) return false;
        entry->time = time;
        entry->craftCount = craftCount;
        if (read == 3 && std::strcmp(key, "-") != 0) CopyTextField(entry->key, sizeof entry->key, key);
        return true;
    }
    if (ValueAfter(line, "Mission=") || ValueAfter(line, "Recent=")) {
        // An entry line that does not read: its detail lines must not land on the entry before it.
        continuation = false;
        return false;
    }
    return continuation && state.entryCount > 0 && ReadDetailLine(state.entries[state.entryCount - 1], line);
}

}  // namespace tavrin::screens
