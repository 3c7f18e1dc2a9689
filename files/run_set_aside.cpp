#include "files/run_set_aside.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/core/text_field.h"
#include "files/damaged_copy.h"
#include "files/run_read.h"

namespace tavrin::files {

using engine::core::QuotedForSentence;  // paths in sentences and log lines are outside text
namespace {

// The notice the opening read would have given, with what became of the file: the copy it was kept
// as, or nothing kept (gone meanwhile; or it was an earlier name's file, which is never changed).
void TellUntoldDamage(RunStore& store, const std::string& keptAs) {
    const RunsDamageUntold& damage = store.damageUntold;
    if (damage.path.empty()) return;
    std::string notice = RunsDamageSentence(damage.path, damage.problem, damage.someLeftOut);
    if (!keptAs.empty()) notice += " The file was kept aside as " + QuotedForSentence(keptAs) + (damage.someLeftOut ? "." : " and a new history begins.");
    else if (!damage.someLeftOut) notice += " A new history begins.";
    store.notice = std::move(notice);
    store.damageUntold = RunsDamageUntold{};
    std::fprintf(stderr, "[RealWorld] %s\n", store.notice.c_str());
}

}  // namespace

bool SetDamagedFileAside(RunStore& store, std::string& reason) {
    if (!store.damagedFile) return true;
    const std::string path = RunsFileIn(store.runsFolder);
    std::string aside;
    const DamagedCopyResult kept = KeepDamagedCopy(path, aside);
    const int error = errno;
    if (kept == DamagedCopy_Kept) {
        std::fprintf(stderr, "[RealWorld] The runs file %s could not be read whole; it was kept as %s.\n",
                     QuotedForSentence(path).c_str(), QuotedForSentence(aside).c_str());
    }
    if (kept != DamagedCopy_NotKept) {
        store.damagedFile = false;  // kept, or gone meanwhile: nothing left to keep
        TellUntoldDamage(store, kept == DamagedCopy_Kept ? aside : std::string());
        return true;
    }
    // Damaged, not unreadable: it was read, and what it held past its damage would be lost.
    reason = "The runs file there could not be read whole, and it was not written over since no copy of it could be "
             "kept aside. " + WhyNoDamagedCopy(error);
    return false;
}

}  // namespace tavrin::files
