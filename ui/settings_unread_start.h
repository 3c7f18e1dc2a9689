// A start whose read of the settings file did not read it (a read error, a folder, a link, a FIFO: what
// the file holds is unknown). The window began from the defaults; the file is read in before anything
// is written over it, keeping what the window changed since `text`, its settings at that start
// (ui/settings_late_read.h): by the first save that reads it, or by the read tried again beside the
// frame, whichever comes first (ui/settings_file.h).
//
// Only a file this window did not write pays it: what stands at the path once nothing stood there
// and a save wrote the window's own is not the engineer's file, which may still be put back. And only
// a file that has stood still: a plain copy or a stream makes the file empty and then fills it, line
// by line, maybe with pauses, and a read in between finds what its writer has not yet left there.
// Such a file pays once a read (beside the frame or under a save's lock) begun kStandStillSeconds
// after the one that first found it finds it unchanged (its bytes, size, modification and change
// time); until then nothing is written over it. Standing still is what this program saw, timed by one
// steady clock, the caller's (the interface's, run on by the window's end while it lasts): never the
// file's times against the wall clock, which a clock set back or a file server's clock running ahead
// puts behind them, so such a file would never count as still.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/read_beside_frame.h"
#include "ui/settings_read.h"

namespace tavrin::ui {

// Once an unread start is pending, the file is read again beside the frame this often (seconds of the
// interface's clock), so it is read in soon after it can be, save or no save.
constexpr double kUnreadRetrySeconds = 1.0;
// A file owed its read is taken whole only once it has stood still this long: the same size, times
// and bytes in reads this far apart. A program that streams it line by line, or pauses mid-file for a
// second, has not finished it before that.
constexpr double kStandStillSeconds = 2.0;
// While such a file is watched, it is read again this often, so it is taken soon after it stands still.
constexpr double kSettlingReadSeconds = 0.25;

// A text this window wrote, told from another by its size and hash (a window may save at every frame
// while its start's read is owed: the texts themselves are not kept).
struct OwnSave {
    size_t size;
    size_t hash;
};
OwnSave OwnSaveOf(std::string_view text);

struct UnreadStart {
    bool pending;
    std::string text;
    std::string sentence;  // what the screens say of it while it is pending (UnreadSettingsSentence)
    double nextTry;        // when the read beside the frame is tried again
    platform::ReadBesideFramePtr<SettingsRead> retry;  // the read running beside the frame, if any
    // What this window's saves wrote while it was pending, as their texts' sizes and hashes: the last
    // one before the read beside the frame started and every one since. That read may find any of them,
    // whichever of it and a save landed first; a file read under the lock, only the last.
    std::vector<OwnSave> own;
    // The latest read found another file than the window's own, whole, not yet seen to stand still:
    // `seen` and `seenStamp` say what it held, `seenAt` when the first read that found it so was taken
    // (that read was made before).
    bool settling;
    OwnSave seen;
    SettingsFileStamp seenStamp{};
    double seenAt = 0;
    double retryStartedAt = 0;  // when `retry` was started (its read is made after)
    // The start's own read is out beside the frame (StartSettingsFile): what it finds is taken as the
    // start's read before the first frame was, a file read whole at once, one that did not read owed
    // its read as above.
    bool startRead = false;
};

// What the screens say while the file is owed a read, with the reason of the latest try.
std::string UnreadSentence(const std::string& path, const std::string& reason);
// What they say while the start's own read is out.
std::string BeingReadSentence(const std::string& path);

// A try of the owed read that did not pay it (a file too large is kept aside, not tried again): the
// line says why, as of this try. A file read whole here is this window's own save, or one not yet
// seen to stand still.
void NoteUnreadTry(UnreadStart& start, const std::string& path, const SettingsRead& read);

// True when `read` pays the owed read: a file read whole that this window did not write itself, that
// has stood still: the reads before it found the same bytes and stamp (`start.settling`, which this
// read updates; each read is taken here once) since one taken kStandStillSeconds or more before this
// read was started (`startedAt`; `takenAt` is now). Any other read leaves the next one to find the
// file anew.
bool PaysUnreadStart(UnreadStart& start, const SettingsRead& read, double startedAt, double takenAt);

}  // namespace tavrin::ui
