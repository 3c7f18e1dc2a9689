// Test helper: another program writing the settings file line by line on a clock of the test's
// (tests/ui/settings_still_clock_of_test.h), and the lines of what it wrote that a file lacks.
//
//   SlowWriterOfTest writer{lines, 0.03};      // a line every 30 ms of the clock
//   writer.Start(path, StillClockOfTest::Now());
//   ...                                        // after each frame:
//   writer.WriteDue(StillClockOfTest::Now());
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::ui::testing {

// Writes `lines` (each with its line break) a line every `lineSeconds`, with a pause of `pauseSeconds`
// before line `pauseAfter` (from 0; 0: none). It opens the file once and writes into what it opened,
// as a stream does: a file renamed over it meanwhile takes none of what follows. With `timesAheadSeconds`,
// each write stamps the file's times that far ahead of the wall clock, as a file server whose clock runs
// ahead does (its change time the kernel's own: no program can set it).
struct SlowWriterOfTest {
    std::vector<std::string> lines;
    double lineSeconds = 0.03;
    size_t pauseAfter = 0;
    double pauseSeconds = 0;
    double timesAheadSeconds = 0;
    double startedAt = 0;
    size_t written = 0;
    int fd = -1;

    ~SlowWriterOfTest() {
        if (fd >= 0) ::close(fd);
    }
    double DueAt(size_t line) const {
        return startedAt + lineSeconds * static_cast<double>(line) +
               (pauseAfter != 0 && line >= pauseAfter ? pauseSeconds : 0);
    }
    double DoneAt() const { return DueAt(lines.size() - 1); }
    bool Done() const { return written == lines.size(); }
    // Takes away what stands at `path` (a folder) and opens the file there, its first line written.
    void Start(const std::filesystem::path& path, double now) {
        std::filesystem::remove(path);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        startedAt = now;
        WriteDue(now);
    }
    // Writes every line due by `now`; closes the file after the last.
    void WriteDue(double now) {
        const size_t before = written;
        while (fd >= 0 && written < lines.size() && DueAt(written) <= now) {
            const std::string& line = lines[written];
            ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
            written += 1;
        }
        if (fd >= 0 && written != before && timesAheadSeconds != 0) {
            timespec times[2]{};
            ::clock_gettime(CLOCK_REALTIME, &times[0]);
            times[0].tv_sec += static_cast<time_t>(timesAheadSeconds);
            times[1] = times[0];
            ASSERT_EQ(::futimens(fd, times), 0);
        }
        if (fd >= 0 && Done()) {
            ::close(fd);
            fd = -1;
        }
    }
    std::string Text() const {
        std::string text;
        for (size_t i = 0; i < written; ++i) text += lines[i];
        return text;
    }
};

// The lines of settings texts, each with its line break, section after section.
inline std::vector<std::string> LinesOfSections(const std::vector<std::string>& sections) {
    std::vector<std::string> lines;
    for (const std::string& section : sections) {
        std::istringstream in(section);
        for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    }
    return lines;
}

// The lines of `written` (but empty ones) that `file` does not hold in the same section, each said with
// its section's header; a line written twice must be there twice.
inline std::vector<std::string> LinesLost(const std::vector<std::string>& written, const std::string& file) {
    std::map<std::string, std::multiset<std::string>> held;
    std::istringstream in(file);
    std::string header;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        if (line.front() == '[') header = line;
        else held[header].insert(line);
    }
    std::vector<std::string> lost;
    header.clear();
    for (const std::string& full : written) {
        const std::string line = full.substr(0, full.size() - 1);
        if (line.empty()) continue;
        if (line.front() == '[') {
            header = line;
            if (held.count(header) == 0) lost.push_back(header);
            continue;
        }
        std::multiset<std::string>& lines = held[header];
        const auto found = lines.find(line);
        if (found == lines.end()) lost.push_back(header + " " + line);
        else lines.erase(found);
    }
    return lost;
}

}  // namespace tavrin::ui::testing
