// Entry point of Tavrin OVL. The command line is not read; every relative path
// ("assets/", "data/") is taken from the executable's folder.
#include <cstdio>

#include "app/run_application.h"
#include "platform/folders.h"
#include "platform/http_client.h"

int main(int, char**, char**) {
    tavrin::platform::SetWorkingFolderToExecutable();
    // The HTTP library is set up once, before any worker thread may post a request.
    char message[256];
    if (!tavrin::platform::InitHttpClientLibrary(message, sizeof message))
        std::fprintf(stderr, "[Tavrin] %s\n", message);
    return tavrin::app::RunApplication();
}
