// Test helper: what a piece of a test says in a child process of its own, made what the test needs
// first (another user, a kernel that refuses a call), so the test's own process stays as it was.
//
//   EXPECT_EQ(SaidInChild(BecomeNobody, [&] { return TryTheSave(folder); }), "");
#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrin::platform::testing {

constexpr unsigned kChildSeconds = 300;  // minutes: far longer than any child here takes, however loaded

// What `say` returns in a child once `become` made it so (false: it could not, and the child fails);
// "the child failed: " and what it said when it could not say it.
inline std::string SaidInChild(const std::function<bool()>& become, const std::function<std::string()>& say) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(ends[0]);
        ::alarm(kChildSeconds);  // a child that hangs ends, and the test fails rather than waits
        if (!become()) ::_exit(2);
        const std::string said = say();
        const bool sent = ::write(ends[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(sent ? 0 : 3);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + said;
    return said;
}

}  // namespace tavrin::platform::testing
