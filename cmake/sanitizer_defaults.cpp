// Built into every executable of the AddressSanitizer build (TAVRIN_SANITIZE). Settings given in
// ASAN_OPTIONS at run time are read after these and win.
//
// intercept_tls_get_addr=0: GCC 12's sanitizer runtime watches __tls_get_addr to learn where each
// thread's dynamic TLS blocks lie (those of libraries opened with dlopen, such as Mesa's swrast_dri.so,
// whose 32-byte block comes from malloc). It takes a block whose address is 16 past a 4096 boundary for
// one with an old glibc header and reads the two words before it as the block's start and size. Under
// AddressSanitizer those words are the allocator's own chunk header, so the range it records is
// garbage; the leak check at exit then scans it and its tracer dies on signal 11 ("LeakSanitizer has
// encountered a fatal error") after every test has passed. Whether the block lands there depends on
// how many small allocations came before it (the number of llvmpipe threads, the length of HOME, the
// test filter), which is why it looked like a random failure under load. Off, the dynamic TLS of
// dlopen'ed libraries is not scanned for pointers; the program's own thread_local data lives in the
// static TLS block, which is still scanned, so leak checking of the project's code is unchanged.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
