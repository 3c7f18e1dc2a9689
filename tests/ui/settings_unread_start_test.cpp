// When a file found where a start could not read the settings file pays that read: only once it has
// stood still, its bytes, size and both times the same in reads two seconds apart (the later begun two
// seconds after the earlier was taken) on the caller's clock, and it is not this window's own. The file's
// times against the wall clock play no part: a file server's clock may run ahead of this computer's.
#include "ui/settings_unread_start.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using namespace tavrin::ui;

constexpr const char* kText = "[Window][Placed]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n";

// The file's times as ReadSettingsFile gives them: of the file system's clock, here `changedAt`
// (nanoseconds of the calendar).
SettingsRead FileRead(const std::string& text, int64_t changedAt) {
    SettingsRead read;
    read.result = tavrin::files::WholeFileResult_Read;
    read.text = text;
    read.stamp.sizeBytes = static_cast<int64_t>(text.size());
    read.stamp.modifiedNanoseconds = changedAt - 1000;
    read.stamp.changedNanoseconds = changedAt;
    return read;
}

// The wall clock now, and `seconds` ahead of it, in nanoseconds of the calendar.
int64_t WallClockAhead(double seconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (static_cast<int64_t>(now.tv_sec) + static_cast<int64_t>(seconds)) * 1000000000 + now.tv_nsec;
}
constexpr double kHour = 3600.0;

// The second of two reads: what differs from the first, when it was started (the first was taken at 10 s
// of the clock), and whether it pays. Both find the file's times `aheadSeconds` ahead of the wall clock
// (0: the wall clock's now, as a file written on this computer).
struct SecondRead {
    const char* name;
    void (*change)(SettingsRead& read);
    double startedAt;
    bool pays;
    double aheadSeconds;
};
const SecondRead kSecondReads[] = {
    {"unchanged, begun two seconds after the first was taken", [](SettingsRead&) {}, 12.0, true, 0},
    {"unchanged, begun 1.9 s after", [](SettingsRead&) {}, 11.9, false, 0},
    {"unchanged, begun two seconds after, its times an hour ahead of the wall clock", [](SettingsRead&) {}, 12.0, true,
     kHour},
    {"unchanged, begun 1.9 s after, its times an hour ahead", [](SettingsRead&) {}, 11.9, false, kHour},
    {"a line more, its times an hour ahead", [](SettingsRead& r) {
         r.text += "[Window][More]\n";
         r.stamp.sizeBytes = static_cast<int64_t>(r.text.size());
         r.stamp.changedNanoseconds += 1;
     },
     12.0, false, kHour},
    {"a line more", [](SettingsRead& r) {
         r.text += "[Window][More]\n";
         r.stamp.sizeBytes = static_cast<int64_t>(r.text.size());
     },
     12.0, false, 0},
    {"other bytes of the same size, the same stamp", [](SettingsRead& r) { r.text[10] = 'X'; }, 12.0, false, 0},
    {"the same bytes, a later change time", [](SettingsRead& r) { r.stamp.changedNanoseconds += 1; }, 12.0, false, 0},
    {"the same bytes, a later modification time", [](SettingsRead& r) { r.stamp.modifiedNanoseconds += 1; }, 12.0,
     false, 0},
    {"the same bytes, the size the file system gave differs (it grew after the read)",
     [](SettingsRead& r) { r.stamp.sizeBytes += 1; }, 12.0, false, 0},
    {"the file could not be looked at after the read", [](SettingsRead& r) { r.stamp.sizeBytes = -1; }, 12.0, false, 0},
    {"no file there now", [](SettingsRead& r) { r.result = tavrin::files::WholeFileResult_Missing; }, 12.0, false, 0},
};

TEST(SettingsUnreadStart, AFileFoundPaysTheOwedReadOnlyOnceItHasStoodStillTwoSeconds) {
    for (const SecondRead& row : kSecondReads) {
        SCOPED_TRACE(row.name);
        UnreadStart start{};
        start.pending = true;
        const SettingsRead first = FileRead(kText, WallClockAhead(row.aheadSeconds));
        EXPECT_FALSE(PaysUnreadStart(start, first, 9.0, 10.0)) << "a first sight never pays";
        EXPECT_TRUE(start.settling);
        SettingsRead second = first;
        row.change(second);
        EXPECT_EQ(PaysUnreadStart(start, second, row.startedAt, row.startedAt + 0.1), row.pays);
        EXPECT_EQ(start.settling, !row.pays && second.result == tavrin::files::WholeFileResult_Read);
    }
}

// A file that changes is timed anew from the read that found it changed: reads every quarter second of a
// file that grows for three seconds pay at the first begun two seconds after the growth stopped, whatever
// the file system's clock stamps it with.
TEST(SettingsUnreadStart, AGrowingFileIsTimedFromItsLastChange) {
    const struct { const char* name; double aheadSeconds; } kRows[] = {
        {"written on this computer", 0},
        {"its times an hour ahead of the wall clock", kHour},
        {"its times an hour behind", -kHour},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        UnreadStart start{};
        start.pending = true;
        std::string text = kText;
        const int64_t stampedFrom = WallClockAhead(row.aheadSeconds);
        double paidAt = -1;
        for (int i = 0; i < 40 && paidAt < 0; ++i) {
            const double now = 0.25 * i;
            if (now < 3.0) text += "Line=" + std::to_string(i) + "\n";
            const SettingsRead read = FileRead(text, stampedFrom + static_cast<int64_t>(text.size()));
            if (PaysUnreadStart(start, read, now, now + 0.05)) paidAt = now;
        }
        EXPECT_GE(paidAt, 2.75 + 2.0) << "paid while it grew, or before it stood still two seconds";
        EXPECT_LE(paidAt, 2.75 + 2.0 + 0.25 + 0.05);
    }
}

// This window's own save is never the engineer's file, however long it stands.
TEST(SettingsUnreadStart, TheWindowsOwnSaveNeverPays) {
    UnreadStart start{};
    start.pending = true;
    start.own.push_back(OwnSaveOf(kText));
    const SettingsRead read = FileRead(kText, WallClockAhead(-60));
    EXPECT_FALSE(PaysUnreadStart(start, read, 0.0, 0.1));
    EXPECT_FALSE(PaysUnreadStart(start, read, 30.0, 30.1));
    EXPECT_FALSE(start.settling);
}

}  // namespace
