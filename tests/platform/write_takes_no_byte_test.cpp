// A disk that takes fewer bytes than asked, or none: a network or FUSE file system out of room answers
// a write with 0 and no error. The writers' one write loop goes on with a short write and fails at once
// on one that took nothing (it once asked again for ever, a core spinning for the window's life), with
// the previous file whole and no temporary file left. The disk's answer is made real: the loop is told
// to hand the disk no more than the test allows, and a write of 0 bytes returns 0.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"
#include "tests/platform/file_bytes.h"
#include "tests/platform/streamed_save.h"

namespace fs = std::filesystem;
using namespace tavrin::platform;

namespace {

std::atomic<size_t> g_bytesTaken{0};   // per write; 0: none
std::atomic<int> g_writesAsked{0};

// A loop that asked again and again would never end: after a few asks the disk takes them all, so the
// test fails on the count instead of hanging.
size_t TakeFewer(int, size_t wanted) {
    const int asked = ++g_writesAsked;
    return asked > 8 ? wanted : std::min(wanted, g_bytesTaken.load());
}

struct ShortWritingDisk {
    explicit ShortWritingDisk(size_t bytesPerWrite) {
        g_bytesTaken = bytesPerWrite;
        g_writesAsked = 0;
        SetWriteSizeObserver(TakeFewer);
    }
    ~ShortWritingDisk() { SetWriteSizeObserver(nullptr); }
};

using tavrin::platform::testing::ReadAll;
using tavrin::platform::testing::SaveWhole;

}  // namespace

TEST(WriteTakesNoByte, AShortWriteGoesOnAndOneThatTakesNothingFailsAtOnce) {
    struct Writer { const char* name; bool (*save)(const std::string&, const std::string&, std::string&); };
    const Writer kWriters[] = {{"whole file", SaveWhole}, {"streamed", tavrin::platform::testing::SaveStreamed}};
    struct Case { const char* name; size_t bytesPerWrite; bool written; const char* reason; int mostAsks; };
    const Case kCases[] = {
        {"three bytes a write: all of it, in pieces", 3, true, "", 8},
        {"no byte: failed at the first ask", 0, false, kDiskTookNoBytes, 1},
    };
    const fs::path folder = fs::temp_directory_path() / ("tavrin_no_byte_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "session.json").string();
    for (const Writer& writer : kWriters) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(writer.name) + ", " + c.name);
            std::string reason;
            ASSERT_TRUE(SaveWhole(path, "the previous file", reason)) << reason;
            bool written = false;
            {
                ShortWritingDisk disk(c.bytesPerWrite);
                written = writer.save(path, "the new file", reason);
                EXPECT_LE(g_writesAsked.load(), c.mostAsks);
            }
            EXPECT_EQ(written, c.written) << reason;
            if (!c.written) {
                EXPECT_EQ(reason, c.reason);
            }
            EXPECT_EQ(ReadAll(path), c.written ? "the new file" : "the previous file");
            // Nothing but the file itself: a failed save leaves no temporary file behind.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
        }
    }
    fs::remove_all(folder);
}
