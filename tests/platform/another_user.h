// Test helper: what a piece of a test says when run as a user other than root. Root opens, lists and
// writes any file whatever its mode, so a check of what permissions refuse (a lock file of mode 0000, a
// folder that may be written but not listed) runs in a child that gives root up for "nobody" (65534)
// when the tests run as root, as in CI; any other user runs it in a child as itself.
//
//   EXPECT_EQ(SaidByAnotherUser([&] { return TryTheSave(folder); }), "");
#pragma once
#include <cstdio>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrin::platform::testing {

constexpr uid_t kNobody = 65534;
constexpr unsigned kAnotherUserSeconds = 300;  // minutes: far longer than any child here takes, however loaded

// What `say` returns in the child; "the child failed: " and what it said when it could not say it.
inline std::string SaidByAnotherUser(const std::function<std::string()>& say) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no child";
    if (child == 0) {
        ::close(ends[0]);
        ::alarm(kAnotherUserSeconds);  // a child that hangs ends, and the test fails rather than waits
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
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
