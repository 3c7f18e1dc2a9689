#include "platform/window_thread_mark.h"

namespace tavrin::platform {

// Constant-initialised, so reading it costs no call to set it up, from any thread and at any time.
static thread_local constinit bool g_ownCodeOnWindowThread = false;

bool IsOwnCodeOnWindowThread() { return g_ownCodeOnWindowThread; }

OwnCodeOnWindowThread::OwnCodeOnWindowThread() : previous(g_ownCodeOnWindowThread) { g_ownCodeOnWindowThread = true; }
OwnCodeOnWindowThread::~OwnCodeOnWindowThread() { g_ownCodeOnWindowThread = previous; }

TestCodeOnWindowThread::TestCodeOnWindowThread() : previous(g_ownCodeOnWindowThread) { g_ownCodeOnWindowThread = false; }
TestCodeOnWindowThread::~TestCodeOnWindowThread() { g_ownCodeOnWindowThread = previous; }

}  // namespace tavrin::platform
