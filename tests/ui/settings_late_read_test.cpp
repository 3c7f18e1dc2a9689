// What of a settings file read in late (after a start that could not read it) goes to the library:
// the file's lines, but for the keys the window changed since its start and the shared sections.
#include "ui/settings_late_read.h"

#include <gtest/gtest.h>

using namespace tavrin::ui;

namespace {

struct Case {
    const char* name;
    const char* file;   // the file's text, as read late
    const char* start;  // the window's settings at its start
    const char* now;    // the window's settings now
    const char* read;   // what goes to the library
};

const Case kCases[] = {
    {"a key the window left as it was takes the file's value", "[W][Layout]\nTheme=1\nExplorer=0\n",
     "[W][Layout]\nTheme=0\nExplorer=1\n", "[W][Layout]\nTheme=0\nExplorer=1\n", "[W][Layout]\nTheme=1\nExplorer=0\n"},
    {"a key the window changed keeps the window's", "[W][Layout]\nTheme=1\nExplorer=0\n",
     "[W][Layout]\nTheme=0\nExplorer=1\n", "[W][Layout]\nTheme=0\nExplorer=0\n", "[W][Layout]\nTheme=1\n"},
    {"a key the window gave since its start keeps the window's", "[W][Layout]\nBrowserWidth=333.0\nTheme=1\n",
     "[W][Layout]\nTheme=0\n", "[W][Layout]\nBrowserWidth=250.0\nTheme=0\n", "[W][Layout]\nTheme=1\n"},
    {"a key the window dropped since its start stays dropped", "[W][Layout]\nBrowserWidth=333.0\n",
     "[W][Layout]\nBrowserWidth=200.0\n", "[W][Layout]\n", "[W][Layout]\n"},
    {"a repeated key changed is the window's as a set", "[W][Layout]\nPopout=Speed:1\nPopout=Mass:2\nTheme=1\n",
     "[W][Layout]\nTheme=0\n", "[W][Layout]\nTheme=0\nPopout=Altitude:3\n", "[W][Layout]\nTheme=1\n"},
    {"a section the window did not hold at its start is the file's whole",
     "[Window][Main]\nPos=300,200\nSize=400,300\n", "[W][Layout]\nTheme=0\n",
     "[Window][Main]\nPos=60,60\nSize=32,32\n[W][Layout]\nTheme=0\n", "[Window][Main]\nPos=300,200\nSize=400,300\n"},
    {"the same key in another section is another key", "[W][Layout]\nTheme=1\n[W][Other]\nTheme=1\n",
     "[W][Layout]\nTheme=0\n[W][Other]\nTheme=0\n", "[W][Layout]\nTheme=1\n[W][Other]\nTheme=0\n",
     "[W][Layout]\n[W][Other]\nTheme=1\n"},
    {"the shared sections are left to their own merge", "[Shared][Recent]\nMission=1|1|a\n[W][Layout]\nTheme=1\n",
     "[Shared][Recent]\n[W][Layout]\nTheme=0\n", "[Shared][Recent]\nMission=2|1|b\n[W][Layout]\nTheme=0\n",
     "[W][Layout]\nTheme=1\n"},
    {"lines split as the library splits them", "\r\n;note\r\n[W][Layout]\r\nTheme=1\r\n\r\nExplorer=0",
     "[W][Layout]\nTheme=0\nExplorer=1\n", "[W][Layout]\nTheme=0\nExplorer=0\n", "[W][Layout]\nTheme=1\n"},
};

TEST(SettingsLateRead, TheFileBesideTheWindowsChanges) {
    for (const Case& c : kCases) EXPECT_EQ(FileTextBesideChanges(c.file, c.start, c.now, "Shared"), c.read) << c.name;
}

}  // namespace
