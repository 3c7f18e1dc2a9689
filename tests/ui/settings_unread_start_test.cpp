// When a file found where a start could not read the settings file pays that read: only once it has
// stood still, its bytes, size and both times the same in reads two seconds apart (the later begun two
// seconds after the earlier was taken), its last change two seconds old, and it is not this window's own.
#include "ui/settings_unread_start.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tavrin::ui;

constexpr const char* kText = "[Window][Placed]\nPos=300,200\nSize=420,260\nCollapsed=0\n\n";

SettingsRead FileRead(const std::string& text, double changeAgeSeconds) {
    SettingsRead read;
    read.result = tavrin::files::WholeFileResult_Read;
    read.text = text;
    read.stamp.sizeBytes = static_cast<int64_t>(text.size());
    read.stamp.modifiedNanoseconds = 1000;
    read.stamp.changedNanoseconds = 2000;
    read.stamp.changeAgeSeconds = changeAgeSeconds;
    return read;
}

// The second of two reads: what differs from the first, when it was started (the first was taken at 10 s
// of the clock), and whether it pays.
struct SecondRead {
    const char* name;
    void (*change)(SettingsRead& read);
    double startedAt;
    bool pays;
};
const SecondRead kSecondReads[] = {
    {"unchanged, begun two seconds after the first was taken", [](SettingsRead&) {}, 12.0, true},
    {"unchanged, begun 1.9 s after", [](SettingsRead&) {}, 11.9, false},
    {"unchanged, begun after, its last change 1.9 s old", [](SettingsRead& r) { r.stamp.changeAgeSeconds = 1.9; },
     12.0, false},
    {"a line more", [](SettingsRead& r) {
         r.text += "[Window][More]\n";
         r.stamp.sizeBytes = static_cast<int64_t>(r.text.size());
     },
     12.0, false},
    {"other bytes of the same size, the same stamp", [](SettingsRead& r) { r.text[10] = 'X'; }, 12.0, false},
    {"the same bytes, a later change time", [](SettingsRead& r) { r.stamp.changedNanoseconds += 1; }, 12.0, false},
    {"the same bytes, a later modification time", [](SettingsRead& r) { r.stamp.modifiedNanoseconds += 1; }, 12.0,
     false},
    {"the same bytes, the size the file system gave differs (it grew after the read)",
     [](SettingsRead& r) { r.stamp.sizeBytes += 1; }, 12.0, false},
    {"the file could not be looked at after the read", [](SettingsRead& r) { r.stamp.sizeBytes = -1; }, 12.0, false},
    {"no file there now", [](SettingsRead& r) { r.result = tavrin::files::WholeFileResult_Missing; }, 12.0, false},
};

TEST(SettingsUnreadStart, AFileFoundPaysTheOwedReadOnlyOnceItHasStoodStillTwoSeconds) {
    for (const SecondRead& row : kSecondReads) {
        SCOPED_TRACE(row.name);
        UnreadStart start{};
        start.pending = true;
        const SettingsRead first = FileRead(kText, 5.0);
        EXPECT_FALSE(PaysUnreadStart(start, first, 9.0, 10.0)) << "a first sight never pays";
        EXPECT_TRUE(start.settling);
        SettingsRead second = first;
        row.change(second);
        EXPECT_EQ(PaysUnreadStart(start, second, row.startedAt, row.startedAt + 0.1), row.pays);
        EXPECT_EQ(start.settling, !row.pays && second.result == tavrin::files::WholeFileResult_Read);
    }
}

// A file that changes is timed anew from the read that found it changed: reads every quarter second of a
// file that grows for three seconds pay at the first begun two seconds after the growth stopped.
TEST(SettingsUnreadStart, AGrowingFileIsTimedFromItsLastChange) {
    UnreadStart start{};
    start.pending = true;
    std::string text = kText;
    double paidAt = -1;
    for (int i = 0; i < 40 && paidAt < 0; ++i) {
        const double now = 0.25 * i;
        if (now < 3.0) text += "Line=" + std::to_string(i) + "\n";
        SettingsRead read = FileRead(text, 2.0);  // its age alone would let it pay
        read.stamp.changedNanoseconds = static_cast<int64_t>(text.size());
        if (PaysUnreadStart(start, read, now, now + 0.05)) paidAt = now;
    }
    EXPECT_GE(paidAt, 2.75 + 2.0) << "paid while it grew, or before it stood still two seconds";
    EXPECT_LE(paidAt, 2.75 + 2.0 + 0.25 + 0.05);
}

// This window's own save is never the engineer's file, however long it stands.
TEST(SettingsUnreadStart, TheWindowsOwnSaveNeverPays) {
    UnreadStart start{};
    start.pending = true;
    start.own.push_back(OwnSaveOf(kText));
    const SettingsRead read = FileRead(kText, 60.0);
    EXPECT_FALSE(PaysUnreadStart(start, read, 0.0, 0.1));
    EXPECT_FALSE(PaysUnreadStart(start, read, 30.0, 30.1));
    EXPECT_FALSE(start.settling);
}

}  // namespace
