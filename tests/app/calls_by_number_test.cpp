// What the strict mode cannot see: a call to the kernel by number (syscall()) that takes an fd, not a
// path. The program makes no such call: its executable, with everything linked into it, asks the C
// library for no syscall() at all. (The strict mode checks the numbers that take a path; the C++
// library's own calls by number wait on a futex.)
#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The names of the dynamic symbols `path` (a 64-bit ELF executable) leaves to its shared libraries;
// false with `problem` said when it cannot be read as one.
bool UndefinedDynamicSymbols(const std::string& path, std::vector<std::string>& names, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Elf64_Ehdr header{};
    if (bytes.size() < sizeof header) return problem = path + " is not there or too short.", false;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shoff + header.e_shnum * sizeof(Elf64_Shdr) > bytes.size())
        return problem = path + " is no 64-bit ELF file.", false;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    std::memcpy(sections.data(), bytes.data() + header.e_shoff, header.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strings = sections[section.sh_link];
        if (section.sh_offset + section.sh_size > bytes.size() || strings.sh_offset + strings.sh_size > bytes.size())
            return problem = path + " has a symbol table past its end.", false;
        for (size_t at = 0; at + sizeof(Elf64_Sym) <= section.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol{};
            std::memcpy(&symbol, bytes.data() + section.sh_offset + at, sizeof symbol);
            if (symbol.st_shndx != SHN_UNDEF || symbol.st_name == 0 || symbol.st_name >= strings.sh_size) continue;
            const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
            names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
        }
        return true;
    }
    return problem = path + " has no dynamic symbols.", false;
}

TEST(CallsByNumber, TheProgramCallsNoSyscall) {
    const std::string program = std::string(TAVRIN_BINARY_DIR) + "/bin/tavrin";
    std::vector<std::string> undefined;
    std::string problem;
    ASSERT_TRUE(UndefinedDynamicSymbols(program, undefined, problem)) << problem;
    const auto asks = [&undefined](const char* name) {
        return std::find(undefined.begin(), undefined.end(), name) != undefined.end();
    };
    // The reading is sound: the file calls the program makes through the C library are there.
    for (const char* name : {"open", "fopen", "statfs", "fstatfs", "rename"}) EXPECT_TRUE(asks(name)) << name;
    EXPECT_FALSE(asks("syscall")) << "the program calls the kernel by number, which the strict mode sees only for "
                                     "the numbers that take a path";
}

// No code of the program runs in a copy of itself: a copy of a threaded process may find a lock held for
// good by a thread that is not in it. Every child starts fresh (posix_spawn), its keeper too
// (platform/child_keeper.h); the program and everything linked into it ask for no other start of a copy.
// (fork itself is asked for by Dear ImGui's own opener of links, which the program unsets at its start:
// app/run_application.cpp.)
TEST(CallsByNumber, TheProgramForksNoCopyOfItself) {
    const std::string program = std::string(TAVRIN_BINARY_DIR) + "/bin/tavrin";
    std::vector<std::string> undefined;
    std::string problem;
    ASSERT_TRUE(UndefinedDynamicSymbols(program, undefined, problem)) << problem;
    ASSERT_NE(std::find(undefined.begin(), undefined.end(), "posix_spawn"), undefined.end()) << "the reading is unsound";
    for (const char* name : {"vfork", "_Fork", "clone", "clone3", "daemon", "system", "popen"})
        EXPECT_EQ(std::find(undefined.begin(), undefined.end(), name), undefined.end()) << "the program calls " << name;
}

}  // namespace
