/*
 * Decides when a settings file that could not be read at start may be taken in late, and words the
 * reason while it may not. PaysUnreadStart checks each read against this window's own saves and
 * the last sighting held in UnreadStart. NoteUnreadTry relies on the settling flag that call
 * leaves, so it comes after it, with the same read.
 */
#include "ui/settings_unread_start.h"

#include <functional>

#include "engine/core/text_field.h"

namespace tavrin::ui {
namespace {

bool SameText(const OwnSave& a, const OwnSave& b) { return a.size == b.size && a.hash == b.hash; }

}  // namespace

// std::hash promises equal values only within one run, so these are not to be stored.
OwnSave OwnSaveOf(std::string_view text) { return {text.size(), std::hash<std::string_view>{}(text)}; }

std::string UnreadSentence(const std::string& path, const std::string& reason) {
    return "The settings file " + engine::core::QuotedForSentence(path) +
           " could not be read: the saved layout and preferences will be read in once it can be. " + reason;
}

std::string BeingReadSentence(const std::string& path) {
    return "The settings file " + engine::core::QuotedForSentence(path) +
           " is being read: the saved layout and preferences are taken in once it is.";
}

void NoteUnreadTry(UnreadStart& start, const std::string& path, const SettingsRead& read) {
    if (read.result == files::WholeFileResult_Read && start.settling)
        start.sentence = UnreadSentence(path, "A file is being put there: it is read in once it has stood still for 2 "
                                              "seconds.");
    else if (read.result == files::WholeFileResult_Read)
        start.sentence = UnreadSentence(path, "The file there now is this window's own save.");
    else if (read.result == files::WholeFileResult_Missing)
        start.sentence = UnreadSentence(path, "There is no file there now.");
    else
        start.sentence = UnreadSentence(path, read.problem);
}

bool PaysUnreadStart(UnreadStart& start, const SettingsRead& read, double startedAt, double takenAt) {
    const bool before = start.settling;
    // Cleared first, so a failed read, a missing file or an own save makes the next sighting start
    // the wait afresh.
    start.settling = false;
    if (read.result != files::WholeFileResult_Read) return false;
    const OwnSave seen = OwnSaveOf(read.text);
    for (const OwnSave& own : start.own)
        if (SameText(own, seen)) return false;
    start.settling = true;
    if (before && SameText(start.seen, seen) && SameSettingsFileStamp(start.seenStamp, read.stamp)) {
        // Runs from the first sighting's takenAt to this read's startedAt; seenAt stays put
        // meanwhile. With a 2 second limit and seenAt 10.0, 11.9 waits on and 12.0 pays.
        if (startedAt - start.seenAt < kStandStillSeconds) return false;
        start.settling = false;
        return true;
    }
    start.seen = seen;
    start.seenStamp = read.stamp;
    start.seenAt = takenAt;
    return false;
}

}  // namespace tavrin::ui
