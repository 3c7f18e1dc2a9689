#include "platform/file_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/program_stubs.h"
#include "tests/platform/scoped_environment.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;
using tavrin::platform::testing::ProgramStubs;
using tavrin::platform::testing::ScopedEnvironment;
using tavrin::platform::testing::ScratchFolder;

using Args = std::vector<std::string>;

namespace {
// A UTF-16 literal with its embedded zero units, without the literal's own terminator.
template <size_t N>
std::u16string Units(const char16_t (&text)[N]) {
    return std::u16string(text, N - 1);
}
}  // namespace

TEST(FileDialogs, BuildFileFilter) {
    struct Case { const char* name; const char* filterName; const char* pattern; std::u16string expected; };
    const std::u16string all = Units(u"All Files (*.*)\0*.*\0\0");
    const Case kCases[] = {
        {"null name and pattern", nullptr, nullptr, Units(u"All Files\0*.*\0") + all},
        {"empty name and pattern", "", "", Units(u"All Files\0*.*\0") + all},
        {"TLE files", "TLE files (*.tle, *.txt)", "*.tle;*.txt",
         Units(u"TLE files (*.tle, *.txt)\0*.tle;*.txt\0") + all},
        {"non-ASCII name", "Szen\xC3\xA4rien", "*.json", Units(u"Szen\u00E4rien\0*.json\0") + all},
    };
    for (const Case& c : kCases) EXPECT_EQ(BuildFileFilter(c.filterName, c.pattern), c.expected) << c.name;
}

TEST(FileDialogs, FileNameHasExtension) {
    struct Case { const char* path; bool expected; };
    const Case kCases[] = {
        {"/a/report.csv", true}, {"/a/report", false},     {"/a/report.", false}, {"/a/.hidden", false},
        {"/a.b/report", false},  {"/a/x.tar.gz", true},    {"name.json", true},   {"name", false},
    };
    for (const Case& c : kCases) EXPECT_EQ(FileNameHasExtension(c.path), c.expected) << c.path;
}

TEST(FileDialogs, ZenityArguments) {
    FileDialogRequest open{};
    open.title = "Open TLE File";
    open.filters = FileFilterPairs("TLE files (*.tle, *.txt)", "*.tle;*.txt");
    open.initialFolder = "/data/tle";
    FileDialogRequest save{};
    save.save = true;
    save.title = "Save Scenario";
    save.filters = FileFilterPairs("Scenario Files (*.json)", "*.json");
    save.defaultExtension = "json";
    save.initialFolder = "/home/eng/Documents/Tavrin OVL/Scenarios/";
    save.defaultFileName = "iss_20260101_000000.json";
    save.parentWindow = 4194305;
    FileDialogRequest bare{};
    bare.filters = FileFilterPairs("Text | Data", " *.Csv ;; *.dat");
    struct Case { const char* name; const FileDialogRequest* request; Args expected; };
    const Case kCases[] = {
        {"open",
         &open,
         {"zenity", "--file-selection", "--title=Open TLE File", "--filename=/data/tle/",
          "--file-filter=TLE files (*.tle, *.txt) | *.[tT][lL][eE] *.[tT][xX][tT]", "--file-filter=All Files (*.*) | *"}},
        {"save over a window",
         &save,
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--title=Save Scenario",
          "--filename=/home/eng/Documents/Tavrin OVL/Scenarios/iss_20260101_000000.json",
          "--file-filter=Scenario Files (*.json) | *.[jJ][sS][oO][nN]", "--file-filter=All Files (*.*) | *", "--modal",
          "--attach=4194305"}},
        {"bar in the name, blanks and empty globs",
         &bare,
         {"zenity", "--file-selection", "--file-filter=Text / Data | *.[Cc][sS][vV] *.[dD][aA][tT]",
          "--file-filter=All Files (*.*) | *"}},
    };
    for (const Case& c : kCases) EXPECT_EQ(ZenityFileSelectionArguments(*c.request), c.expected) << c.name;
}

namespace {

// Zenity stand-in: a file selection prints $TAVRIN_ANSWER (exit $TAVRIN_SELECT_EXIT, default 0) on
// its first call and cancels on later ones; a question exits with $TAVRIN_REPLACE_EXIT.
constexpr const char* kZenityBody =
    "if [ \"$1\" = --question ]; then exit \"${TAVRIN_REPLACE_EXIT:-0}\"; fi\n"
    "if [ \"$i\" -ge 1 ]; then exit 1; fi\n"
    "printf '%s\\n' \"$TAVRIN_ANSWER\"\n"
    "exit \"${TAVRIN_SELECT_EXIT:-0}\"";

struct DialogFixture {
    ScratchFolder scratch{"tavrin_dialogs"};
    ScopedEnvironment environment;
    ProgramStubs stubs{scratch.Path(), environment};
    fs::path folder;
    DialogFixture() {
        stubs.Add("zenity", kZenityBody);
        // Spaces, quotes, shell syntax and non-ASCII bytes in the folder the dialog starts in.
        folder = scratch.Path() / "My \"Runs\" it's $(id) \xC3\xBC\xE6\x97\xA5";
        fs::create_directories(folder);
    }
};

}  // namespace

TEST(FileDialogs, OpenDialogThroughZenity) {
    DialogFixture f;
    const fs::path existing = f.folder / "iss 25544.tle";
    std::ofstream(existing) << "x";
    struct Case { const char* name; std::string answer; const char* selectExit; bool ok; std::string path; };
    const Case kCases[] = {
        {"chosen file", existing.string(), "0", true, existing.string()},
        {"cancelled", existing.string(), "1", false, "earlier.tle"},
        {"no display", existing.string(), "255", false, "earlier.tle"},
        {"file that does not exist", (f.folder / "gone.tle").string(), "0", false, "earlier.tle"},
    };
    for (const Case& c : kCases) {
        fs::remove_all(f.scratch.Path() / "calls");
        fs::create_directories(f.scratch.Path() / "calls");
        f.environment.Set("TAVRIN_ANSWER", c.answer);
        f.environment.Set("TAVRIN_SELECT_EXIT", c.selectExit);
        std::string path = "earlier.tle";
        EXPECT_EQ(ShowOpenFileDialog(nullptr, "Open TLE", "TLE files (*.tle, *.txt)", "*.tle;*.txt",
                                     f.folder.string().c_str(), path),
                  c.ok)
            << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        const Args args = f.stubs.Call("zenity", 0);
        ASSERT_GE(args.size(), 3u) << c.name;  // recorded without the program name
        EXPECT_EQ(args[2], "--filename=" + f.folder.string() + "/") << c.name;
    }
}

TEST(FileDialogs, SaveDialogAppendsTheExtensionAndAsksBeforeReplacing) {
    DialogFixture f;
    const std::string typed = (f.folder / "closest approach").string();
    struct Case {
        const char* name;
        std::string answer;
        bool targetExists;
        const char* replaceExit;
        bool ok;
        std::string path;
        int zenityCalls;
    };
    const Case kCases[] = {
        {"name without extension", typed, false, "0", true, typed + ".csv", 1},
        {"name with its own extension", typed + ".txt", false, "0", true, typed + ".txt", 1},
        {"appended name exists, replace", typed, true, "0", true, typed + ".csv", 2},
        {"appended name exists, keep it: asked again, then cancelled", typed, true, "1", false, "earlier", 3},
    };
    for (const Case& c : kCases) {
        fs::remove_all(f.scratch.Path() / "calls");
        fs::create_directories(f.scratch.Path() / "calls");
        fs::remove(typed + ".csv");
        if (c.targetExists) std::ofstream(typed + ".csv") << "kept";
        f.environment.Set("TAVRIN_ANSWER", c.answer);
        f.environment.Set("TAVRIN_REPLACE_EXIT", c.replaceExit);
        std::string path = "earlier";
        EXPECT_EQ(ShowSaveFileDialog(nullptr, "Export", "CSV Files (*.csv)", "*.csv", "csv", f.folder.string().c_str(),
                                     "ca.csv", path),
                  c.ok)
            << c.name;
        EXPECT_EQ(path, c.path) << c.name;
        EXPECT_TRUE(f.stubs.WasCalled("zenity", c.zenityCalls - 1)) << c.name;
        EXPECT_FALSE(f.stubs.WasCalled("zenity", c.zenityCalls)) << c.name;
        if (c.zenityCalls >= 2) {
            const Args question = f.stubs.Call("zenity", 1);
            ASSERT_GE(question.size(), 4u) << c.name;
            EXPECT_EQ(question[0], "--question") << c.name;
            EXPECT_EQ(question[3], "--text=closest approach.csv already exists.\nDo you want to replace it?") << c.name;
        }
        if (c.zenityCalls == 3) {
            // Shown again on the name that was not to be replaced.
            const Args again = f.stubs.Call("zenity", 2);
            ASSERT_GE(again.size(), 5u) << c.name;
            EXPECT_EQ(again[4], "--filename=" + typed + ".csv") << c.name;
        }
    }
}

TEST(FileDialogs, SaveDialogOffersTheDefaultNameCutTo259Units) {
    DialogFixture f;
    f.environment.Set("TAVRIN_SELECT_EXIT", "1");
    const std::string ascii(300, 'a');
    std::string emoji;  // 200 characters outside the BMP: 400 UTF-16 units
    for (int i = 0; i < 200; ++i) emoji += "\xF0\x9F\x9B\xB0";
    struct Case { const char* name; std::string offered; std::string expected; };
    const Case kCases[] = {
        {"300 ASCII characters", ascii, std::string(259, 'a')},
        {"surrogate pairs are not split", emoji, emoji.substr(0, 129 * 4)},
        {"short name unchanged", "scenario.json", "scenario.json"},
    };
    int call = 0;
    for (const Case& c : kCases) {
        std::string path = "earlier";
        EXPECT_FALSE(ShowSaveFileDialog(nullptr, "Save", "All", "*.*", "json", f.folder.string().c_str(),
                                        c.offered.c_str(), path));
        EXPECT_EQ(path, "earlier") << c.name;
        const Args shown = f.stubs.Call("zenity", call);
        ASSERT_GE(shown.size(), 5u) << c.name;
        EXPECT_EQ(shown[4], "--filename=" + f.folder.string() + "/" + c.expected) << c.name;
        ++call;
    }
}

TEST(FileDialogs, ScriptedDialogsReplaceTheDesktop) {
    struct Scripted final : FileDialogs {
        FileDialogRequest seen{};
        bool answer = true;
        bool Choose(const FileDialogRequest& request, std::string& path) override {
            seen = request;
            if (answer) path = "/tmp/scripted.json";
            return answer;
        }
    } scripted;
    SetFileDialogs(&scripted);
    std::string path = "earlier";
    EXPECT_TRUE(ShowSaveFileDialog(nullptr, "Save Scenario", "Scenario Files (*.json)", "*.json", "json", nullptr,
                                   "mission.json", path));
    EXPECT_EQ(path, "/tmp/scripted.json");
    EXPECT_TRUE(scripted.seen.save);
    EXPECT_EQ(scripted.seen.defaultExtension, "json");
    EXPECT_EQ(scripted.seen.defaultFileName, "mission.json");
    EXPECT_EQ(scripted.seen.filters.size(), 2u);
    scripted.answer = false;
    path = "earlier";
    EXPECT_FALSE(ShowOpenFileDialog(nullptr, "Open", nullptr, nullptr, nullptr, path));
    EXPECT_EQ(path, "earlier");
    EXPECT_FALSE(scripted.seen.save);
    SetFileDialogs(nullptr);
    EXPECT_NE(&CurrentFileDialogs(), &scripted);
}
