// The saves the start found not landed, by their session's path (recent_missions.h). The start's sweep
// notes them from its own thread while the launcher draws: the list is guarded, and held for a moment only.
#include <mutex>
#include <string>
#include <vector>

#include "screens/recent/recent_missions.h"

namespace tavrin::screens {
namespace {

struct NotLanded {
    std::string sessionPath;  // absolute and normal, as an entry holds it
    bool cannotTell = false;
};

std::mutex& NotLandedLock() {
    static std::mutex lock;
    return lock;
}
// Never freed: the sweep's thread may note one as the program ends.
std::vector<NotLanded>& NotLandedSaves() {
    static auto* saves = new std::vector<NotLanded>();
    return *saves;
}

}  // namespace

void NoteRecentSaveNotLanded(const std::string& sessionPath, bool cannotTell) {
    std::string normal;
    if (!NormalRecentPath(sessionPath.c_str(), normal)) return;
    std::lock_guard<std::mutex> hold(NotLandedLock());
    for (NotLanded& saved : NotLandedSaves()) {
        if (saved.sessionPath != normal) continue;
        saved.cannotTell = saved.cannotTell || cannotTell;
        return;
    }
    NotLandedSaves().push_back({normal, cannotTell});
}

bool RecentSaveNotLanded(const RecentMission& entry, bool& cannotTell) {
    cannotTell = false;
    if (entry.sessionPath[0] == '\0') return false;
    std::lock_guard<std::mutex> hold(NotLandedLock());
    for (const NotLanded& saved : NotLandedSaves()) {
        if (saved.sessionPath != entry.sessionPath) continue;
        cannotTell = saved.cannotTell;
        return true;
    }
    return false;
}

static RecentSaveNotLandedForgotten& Forgotten() {
    static RecentSaveNotLandedForgotten forgotten = nullptr;
    return forgotten;
}

void SetRecentSaveNotLandedForgotten(RecentSaveNotLandedForgotten forgotten) { Forgotten() = forgotten; }

void ForgetRecentSaveNotLanded(const char* sessionPath) {
    bool held = false;
    {
        std::lock_guard<std::mutex> hold(NotLandedLock());
        std::vector<NotLanded>& saves = NotLandedSaves();
        for (size_t i = 0; i < saves.size() && !held; ++i) {
            if (saves[i].sessionPath != sessionPath) continue;
            saves.erase(saves.begin() + static_cast<std::ptrdiff_t>(i));
            held = true;
        }
    }
    if (held && Forgotten() != nullptr) Forgotten()(sessionPath);
}

}  // namespace tavrin::screens
