// Whether the program's own code runs on the window's thread now: from the window's opening to its
// end, and in each screen's frame loop. The window's thread must make no file call in the engineer's
// folders (a home on a server that went away would hold the window); the test builds watch every file
// call made while the mark is up and fail the test that made one. Outside the tests nothing reads the
// mark: setting it is one thread-local store per loop, never per frame.
//
//   platform::OwnCodeOnWindowThread mark;   // at the top of a frame loop
#pragma once

namespace tavrin::platform {

// True while an OwnCodeOnWindowThread lives on the calling thread (and no TestCodeOnWindowThread
// inside it). Any thread may ask; the answer is the calling thread's own.
bool IsOwnCodeOnWindowThread();

// Raises the mark for its scope on the thread that makes it, and puts back what was there.
struct OwnCodeOnWindowThread {
    OwnCodeOnWindowThread();
    ~OwnCodeOnWindowThread();
    OwnCodeOnWindowThread(const OwnCodeOnWindowThread&) = delete;
    OwnCodeOnWindowThread& operator=(const OwnCodeOnWindowThread&) = delete;
    bool previous;
};

// Lowers the mark for its scope: a test's own code called from inside a frame (a script run at the
// frame's start, a picture taken of it), which prepares or inspects files as a test may.
struct TestCodeOnWindowThread {
    TestCodeOnWindowThread();
    ~TestCodeOnWindowThread();
    TestCodeOnWindowThread(const TestCodeOnWindowThread&) = delete;
    TestCodeOnWindowThread& operator=(const TestCodeOnWindowThread&) = delete;
    bool previous;
};

}  // namespace tavrin::platform
