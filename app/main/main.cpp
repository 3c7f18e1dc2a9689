// Entry point of Tavrin OVL. The command line is not read; every relative path
// ("assets/", "data/") is taken from the executable's folder.
#include "app/run_application.h"
#include "platform/folders.h"

int main(int, char**, char**) {
    tavrin::platform::SetWorkingFolderToExecutable();
    return tavrin::app::RunApplication();
}
