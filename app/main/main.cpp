// Entry point of Tavrin OVL. The command line is not read; every relative path
// ("assets/", "data/") is taken from the executable's folder.
#include "app/app_paths.h"
#include "app/run_application.h"

int main(int, char**, char**) {
    tavrin::app::SetWorkingFolderToExecutableFolder();
    return tavrin::app::RunApplication();
}
