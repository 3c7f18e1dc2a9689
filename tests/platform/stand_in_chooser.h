// Test helper: the desktop's file chooser played by a stand-in program (tests/platform/stand_in_zenity),
// put first on PATH under the name the program starts, zenity, for the life of the object. The program's
// own chooser code runs whole (platform/file_chooser.h, RunFileChooser): the child it starts, the answer
// it reads, the chosen file it looks at, the replace question, the end of a chooser held up. The test
// orders each start's answer in turn, reads what each start was asked, and may hold a start up until it
// lets it go (or the program ends it).
//
//   StandInChooser chooser;
//   chooser.Choose("/tmp/x/orbit.json");  // the next start answers this path
//   chooser.Cancel(true);                  // the one after is held up, then cancels when let go
//   ... the program asks ...
//   ASSERT_TRUE(chooser.WaitUntilUp());    // the held start is up
//   chooser.LetGo();                       // or: the program ends it, and WaitUntilGone() sees it gone
//   chooser.Asked(0)                       // its arguments, "--file-selection", "--title=...", ...
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/platform/bounded_wait.h"
#include "tests/platform/process_runs.h"
#include "tests/platform/scoped_environment.h"

namespace tavrin::platform::testing {

class StandInChooser {
public:
    // `name` names the scratch folder of its answers and records.
    explicit StandInChooser(const std::string& name = "tavrin_stand_in_chooser") : folder_(name) {
        const std::filesystem::path bin = folder_.Path() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(folder_.Path() / "asked");
        std::filesystem::create_directories(folder_.Path() / "answers");
        std::filesystem::create_symlink(std::filesystem::path(TAVRIN_SOURCE_DIR) / "tests" / "platform" / "stand_in_zenity",
                                        bin / "zenity");
        const char* path = std::getenv("PATH");
        environment_.Set("PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
        environment_.Set("TAVRIN_STAND_IN_CHOOSER", folder_.Path().string());
    }
    // A start still held is let go, so no stand-in outlives the test.
    ~StandInChooser() { LetGo(); }
    StandInChooser(const StandInChooser&) = delete;
    StandInChooser& operator=(const StandInChooser&) = delete;

    // The next start's answer, in the order given; `held`: it stays up until LetGo, or until ended.
    void Choose(const std::filesystem::path& path, bool held = false) { Queue("choose " + path.string(), held); }
    void ChooseOffered(bool held = false) { Queue("offered", held); }  // the path it was offered (--filename=)
    void Cancel(bool held = false) { Queue("cancel", held); }
    void AnswerReplace(bool replace) { Queue(replace ? "yes" : "no", false); }
    // The next start fails: `line` (none when empty) last on its standard error, then exit `status`.
    void Fail(int status, const std::string& line = "", bool held = false) {
        Queue("fail " + std::to_string(status) + (line.empty() ? "" : " " + line), held);
    }
    // The next start is killed by the signal `name` ("SEGV"), as a chooser that crashes.
    void Crash(const char* name = "SEGV", bool held = false) { Queue(std::string("signal ") + name, held); }
    // From now on no zenity is found: the search path keeps only its folders that hold none (the stand-in's
    // and the system's taken out), for the life of the object.
    void Unfindable() {
        const char* path = std::getenv("PATH");
        const std::string folders = path ? path : "";
        std::string kept;
        size_t start = 0;
        while (start <= folders.size()) {
            size_t end = folders.find(':', start);
            if (end == std::string::npos) end = folders.size();
            const std::string folder = folders.substr(start, end - start);
            std::error_code error;
            if (!folder.empty() && !std::filesystem::exists(std::filesystem::path(folder) / "zenity", error) &&
                !std::filesystem::is_symlink(std::filesystem::path(folder) / "zenity", error))
                kept += (kept.empty() ? "" : ":") + folder;
            start = end + 1;
        }
        environment_.Set("PATH", kept.empty() ? (folder_.Path() / "none").string() : kept);
    }
    // Every start not ordered above: an open chooser answers `folder`/crawl.EXT for the first EXT its
    // filters name that is there ("*.tle;*.txt": crawl.tle), a save chooser the path it was offered, the
    // replace question yes.
    void AnswerEveryStartByFilter(const std::filesystem::path& folder) const {
        std::ofstream(folder_.Path() / "answers" / "every") << "by-filter " << folder.string();
    }

    // Until a held start is up (the suite's hang bound at most).
    bool WaitUntilUp() const {
        return WaitUntil([this] { return std::filesystem::exists(folder_.Path() / "up"); }, kHangSeconds);
    }
    // A held start answers as ordered.
    void LetGo() const {
        if (std::filesystem::exists(folder_.Path() / "up")) std::ofstream(folder_.Path() / "let-go") << "";
    }
    // Until the start last held up and the helper it started are both gone, however they ended (the
    // program ended its chooser, or it answered).
    bool WaitUntilGone(double seconds = kHangSeconds) const {
        pid_t started = 0, helper = 0;
        std::ifstream(folder_.Path() / "up") >> started >> helper;
        if (started <= 0) return !std::filesystem::exists(folder_.Path() / "up");
        // Gone, or dead and not yet reaped by whoever took it in (a zombie): it runs no more.
        if (!WaitUntil([&] { return !ProcessRuns(started) && !ProcessRuns(helper); }, seconds)) return false;
        std::error_code ignored;
        std::filesystem::remove(folder_.Path() / "up", ignored);  // an ended start leaves it behind
        // And the word to let it go, when it was ended before it took it: the next start held would take
        // it at once, and be gone before the test saw it up.
        std::filesystem::remove(folder_.Path() / "let-go", ignored);
        return true;
    }

    // How many times it was started, and the arguments of start `index` (without the program's name).
    int Starts() const {
        int count = 0;
        while (std::filesystem::exists(folder_.Path() / "asked" / std::to_string(count))) ++count;
        return count;
    }
    std::vector<std::string> Asked(int index) const {
        std::ifstream in(folder_.Path() / "asked" / std::to_string(index), std::ios::binary);
        std::vector<std::string> arguments;
        std::string argument;
        while (std::getline(in, argument, '\0')) arguments.push_back(argument);
        return arguments;
    }
    // The value of start `index`'s argument that begins with `option` ("--title="), "" when none does.
    std::string AskedValue(int index, const std::string& option) const {
        for (const std::string& argument : Asked(index))
            if (argument.rfind(option, 0) == 0) return argument.substr(option.size());
        return std::string();
    }

private:
    void Queue(const std::string& answer, bool held) {
        std::ofstream(folder_.Path() / "answers" / std::to_string(queued_++)) << (held ? "hold " : "") << answer;
    }

    ScratchFolder folder_;
    ScopedEnvironment environment_;
    int queued_ = 0;
};

}  // namespace tavrin::platform::testing
