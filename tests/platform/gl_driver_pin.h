// Keeps the GL driver loaded for the rest of the process, for the GL tests and benchmarks.
#pragma once
#include <cstddef>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace tavrin::platform::testing {

// Keeps Mesa's driver mapped until the process ends. glfwTerminate unloads it otherwise, and the
// leak check at exit then cannot name (so cannot suppress) what the driver keeps for the process's
// life: its frames show as "<unknown module>".
inline void PinGlDriverForLeakCheck() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) -> int {
            const char* name = info->dlpi_name;
            const size_t length = name ? std::strlen(name) : 0;
            if (length > 7 && std::strstr(name, "/dri/") && std::strcmp(name + length - 7, "_dri.so") == 0)
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace tavrin::platform::testing
