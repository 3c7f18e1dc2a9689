// Sharing the recent list with the user's other windows: the section read back from a whole
// settings text, and the merge of the list on disk into this window's list before it writes.
#include "screens/recent/recent_missions.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::screens {

namespace {

std::string EntryText(const RecentMission& entry) {
    std::string text;
    AppendRecentEntry(entry, text);
    return text;
}

// The position of the entry for the same mission in the list, or -1.
int32_t FindSameMission(const RecentMission* list, int32_t count, const RecentMission& entry) {
    for (int32_t i = 0; i < count; ++i)
        if (IsSameRecentMission(list[i], entry)) return i;
    return -1;
}

struct Candidate {
    RecentMission entry;
    bool pinned;  // the mission being flown: stays first
};

}  // namespace

bool ReadRecentFromSettingsText(std::string_view text, LauncherState& out, int32_t& leftOut, std::string* refusal) {
    InitLauncherState(out);
    leftOut = 0;
    if (refusal != nullptr) refusal->clear();
    // The settings library's own reading: lines end at '\n' or '\r', ";" starts a comment, a line
    // "[type][name]" opens a section, and lines go to the open section until the next header.
    bool found = false, inSection = false, continuation = false;
    size_t position = 0;
    std::string line;
    while (position < text.size()) {
        while (position < text.size() && (text[position] == '\n' || text[position] == '\r')) ++position;
        size_t end = position;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        line.assign(text.substr(position, end - position));
        position = end;
        if (!line.empty() && line[0] == ';') continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            const size_t typeEnd = line.find(']');
            const size_t nameStart = line.find('[', typeEnd);
            if (typeEnd == line.size() - 1 || nameStart == std::string::npos) continue;
            const std::string type = line.substr(1, typeEnd - 1);
            const std::string name = line.substr(nameStart + 1, line.size() - nameStart - 2);
            const int32_t before = out.entryCount;
            inSection = type == kRecentSettingsType && OpenRecentSection(out, continuation, name.c_str());
            if (inSection) leftOut += before;  // a second section starts the list again
            found = found || inSection;
        } else if (inSection) {
            // Given whole: a zero byte inside is damage the line's reader must see, not the line's end.
            if (!ReadRecentLine(out, continuation, std::string_view(line), refusal)) leftOut += 1;
        }
    }
    const int32_t read = out.entryCount;
    DropEmptyRecentEntries(out);
    leftOut += read - out.entryCount;
    // A mission named twice loses nothing but its older copy: no damage, nothing kept aside.
    FoldSameRecentMissions(out);
    return found;
}

void MergeRecentLists(LauncherState& state, const LauncherState& disk, bool frontIsCurrent) {
    const int32_t count = std::clamp(state.entryCount, 0, kMaxRecentMissions);
    const int32_t diskCount = std::clamp(disk.entryCount, 0, kMaxRecentMissions);
    const int32_t seenCount = std::clamp(state.onDiskCount, 0, kMaxRecentMissions);
    std::vector<Candidate> merged;
    bool diskTaken[kMaxRecentMissions] = {};
    for (int32_t i = 0; i < count; ++i) {
        const RecentMission& mine = state.entries[i];
        const bool pinned = frontIsCurrent && i == 0;
        const int32_t seen = FindSameMission(state.onDisk, seenCount, mine);
        const bool mineChanged = seen < 0 || EntryText(mine) != EntryText(state.onDisk[seen]);
        const int32_t there = FindSameMission(disk.entries, diskCount, mine);
        if (there < 0) {
            // Gone from the file: another window removed it or pushed it off a full list.
            if (mineChanged || pinned) merged.push_back({mine, pinned});
            continue;
        }
        diskTaken[there] = true;
        const RecentMission& theirs = disk.entries[there];
        const bool theirsChanged = seen < 0 || EntryText(theirs) != EntryText(state.onDisk[seen]);
        const bool takeTheirs = theirsChanged && (!mineChanged || theirs.time > mine.time);
        merged.push_back({takeTheirs ? theirs : mine, pinned});
    }
    for (int32_t k = 0; k < diskCount; ++k) {
        if (diskTaken[k]) continue;
        const RecentMission& theirs = disk.entries[k];
        const int32_t seen = FindSameMission(state.onDisk, seenCount, theirs);
        // Seen before and unchanged there: this window removed it (or pushed it off).
        if (seen >= 0 && EntryText(theirs) == EntryText(state.onDisk[seen])) continue;
        merged.push_back({theirs, false});
    }
    std::stable_sort(merged.begin(), merged.end(), [](const Candidate& a, const Candidate& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return a.entry.time > b.entry.time;
    });
    const int32_t kept = std::min<int32_t>(static_cast<int32_t>(merged.size()), kMaxRecentMissions);
    for (int32_t i = 0; i < kept; ++i) state.entries[i] = merged[i].entry;
    InitRecentMissions(state.entries + kept, kMaxRecentMissions - kept);
    state.entryCount = kept;
}

void NoteRecentOnDisk(LauncherState& state, std::string_view settingsText) {
    // On the heap: a list of long paths is some hundreds of kilobytes.
    const auto read = std::make_unique<LauncherState>();
    int32_t leftOut = 0;
    ReadRecentFromSettingsText(settingsText, *read, leftOut);
    std::memcpy(state.onDisk, read->entries, sizeof state.onDisk);
    state.onDiskCount = read->entryCount;
}

bool TakeInRecentFromSettings(std::string_view diskText, std::string& problem) {
    RecentStore& store = GetRecentStore();
    if (store.registered == nullptr) return true;
    const auto disk = std::make_unique<LauncherState>();
    int32_t leftOut = 0;
    std::string refusal;
    // A file without the section (written before there was a list) has nothing to give.
    if (!ReadRecentFromSettingsText(diskText, *disk, leftOut, &refusal)) return true;
    MergeRecentLists(*store.registered, *disk, store.entryIsCurrent);
    store.refreshedOnce = false;  // positions may have moved: the next availability refresh is not put off
    if (leftOut == 0) return true;
    problem = "Its list of recent missions could not be read whole (" + std::to_string(leftOut) +
              (leftOut == 1 ? " line or entry" : " lines or entries") + " left out).";
    if (!refusal.empty()) problem += " " + refusal;
    return false;
}

void NoteRecentSettingsOnDisk(std::string_view settingsText) {
    if (LauncherState* state = GetRecentStore().registered) NoteRecentOnDisk(*state, settingsText);
}

}  // namespace tavrin::screens
