// Test helper: what a piece of a test says when run as a user other than root. Root opens, lists and
// writes any file whatever its mode, so a check of what permissions refuse (a lock file of mode 0000, a
// folder that may be written but not listed) runs in a child that gives root up for "nobody" (65534)
// when the tests run as root, as in CI; any other user runs it in a child as itself.
//
//   EXPECT_EQ(SaidByAnotherUser([&] { return TryTheSave(folder); }), "");
#pragma once
#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

#include "tests/platform/said_in_child.h"

namespace tavrin::platform::testing {

constexpr uid_t kNobody = 65534;

// What `say` returns in the child; "the child failed: " and what it said when it could not say it.
inline std::string SaidByAnotherUser(const std::function<std::string()>& say) {
    const auto becomeNobody = [] {
        return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
    };
    return SaidInChild(becomeNobody, say);
}

}  // namespace tavrin::platform::testing
