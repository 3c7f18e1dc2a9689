#include "app/mission_leave_words.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "app/mission_runs.h"
#include "app/mission_runtime.h"
#include "app/mission_save.h"
#include "engine/core/text_field.h"
#include "files/run_write_beside_frame.h"
#include "platform/atomic_target.h"
#include "platform/export_beside_frame.h"
#include "platform/write_left_words.h"
#include "ui/export_names.h"

namespace tavrin::app {
namespace {

using engine::core::QuotedForSentence;

using platform::FileFateOf;
using platform::FileFateWords;
using platform::FilesFateWords;

std::string NumbersInWords(const std::vector<int32_t>& numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += i + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

// "Run 2", "Runs 2, 3 and 4" of the mission.
std::string RunsOfTheMission(const MissionRuntime& mission, const std::vector<int32_t>& numbers) {
    return (numbers.size() == 1 ? "Run " : "Runs ") + NumbersInWords(numbers) + " of the mission " +
           QuotedForSentence(mission.runs.missionKey);
}

// The mission's save on its way: what may not be kept, and what each of its files holds.
std::string SaveNotKept(const MissionSave& save, const std::string& passed) {
    const MissionSaveOrder& order = save.order;
    const bool withScenario = !order.chosenScenario.empty();
    // The session's name is found by the save's own thread when the frame did not yet know its folder.
    std::string said = order.sessionPath.empty()
                           ? std::string("The mission saved with its state in its session's folder, not yet found,")
                           : "The mission saved with its state as " + QuotedForSentence(order.sessionPath);
    if (withScenario) said += " and its scenario file " + QuotedForSentence(order.chosenScenario);
    said += std::string(" may not be kept: the disk had not finished writing ") + (withScenario ? "them" : "it") +
            " after " + passed + ".";
    const MissionSaveSeen& seen = *save.seen;
    if (!withScenario) return said + FilesFateWords({{"file", FileFateOf(seen.session)}});
    std::vector<std::pair<const char*, int32_t>> files = {{"scenario file", FileFateOf(seen.chosenScenario)}};
    const bool withCopy = !order.composerFile.empty() || (order.sessionPath.empty() && !order.key.empty());
    if (withCopy) files.push_back({"copy of the scenario beside the session", FileFateOf(seen.composerFile)});
    files.push_back({"session file", FileFateOf(seen.session)});
    return said + FilesFateWords(files);
}

// The runs file's opening read had not come back: the writes of this visit, which read the same file
// first, had not come back either, and the window goes without them.
std::string RunsReadNotBack(const MissionRuntime& mission, const std::string& passed) {
    return "The runs of this visit to the mission " + QuotedForSentence(mission.runs.missionKey) +
           " were not written: the runs file's opening read had not come back after " + passed +
           ", so nothing was written to the runs file.";
}

// The runs file's opening read had not come back, and no write of this visit waited for it: nothing
// was lost but the read.
std::string RunsFileNotRead(const MissionRuntime& mission, const std::string& passed) {
    return "The runs file of the mission " + QuotedForSentence(mission.runs.missionKey) +
           " was not read: its opening read had not come back after " + passed +
           ". No run of this visit waited to be written to it.";
}

// The write on its way: what it carries, and what the runs file holds as its writer saw it.
std::string RunsWriteNotKept(const MissionRuntime& mission, const files::RunsWriter& writer, const std::string& passed) {
    const std::vector<int32_t>& runs = writer.runsSent;
    std::string what = runs.empty() ? "What the runs file of the mission " + QuotedForSentence(mission.runs.missionKey)
                                    : RunsOfTheMission(mission, runs);
    if (runs.empty()) what += " was to take (a removal, a sequence version)";
    if (writer.unwritten && writer.unwrittenRuns > 0)
        what += ", and the " + std::to_string(writer.unwrittenRuns) + " runs its runs file already lacked,";
    const int32_t fate = FileFateOf(writer.fileNote);
    if (platform::FileFateKept(fate)) return what + " was written." + FileFateWords("runs file", fate);
    return what + " may not be kept: the disk had not finished writing the runs file after " + passed + "." +
           FileFateWords("runs file", fate);
}

// Runs archived while the write before them was on its way: their write never began.
std::string RunsHeldNotWritten(const MissionRuntime& mission, const files::RunsWriter& writer) {
    const std::vector<int32_t> held = files::RunsWaitingForTheWrite(writer);
    if (held.empty()) return "";
    const bool one = held.size() == 1;
    return RunsOfTheMission(mission, held) + " may not be kept: " + (one ? "it was" : "they were") +
           " not written, since the write before " + (one ? "it" : "them") + " had not finished.";
}

void Join(std::string& said, const std::string& more) {
    if (more.empty()) return;
    said += (said.empty() ? "" : " ") + more;
}

}  // namespace

std::string EndCauseSentence(bool programAlone) {
    return programAlone ? "Tavrin closed before the program making the export finished, and ended it."
                        : "Tavrin closed before the disk finished.";
}

std::string ExportNameInSentence(const MissionRuntime& mission) {
    if (!platform::ExportOnItsWay(mission.exporter)) return "";
    return QuotedForSentence(platform::ExportFileName(mission.exporter.job->path));
}

std::string NotKeptSentence(const MissionRuntime& mission, double secondsPassed) {
    const std::string passed = engine::core::SecondsInWords(secondsPassed);
    std::string said;
    if (mission.save) said = SaveNotKept(*mission.save, passed);
    const files::RunsWriter* writer = mission.runsWriter.get();
    if (writer != nullptr && files::RunsWriteOnItsWay(*writer)) {
        if (mission.runsRead) {
            Join(said, RunsReadNotBack(mission, passed));
        } else {
            if (writer->job) Join(said, RunsWriteNotKept(mission, *writer, passed));
            Join(said, RunsHeldNotWritten(mission, *writer));
        }
    } else if (mission.runsRead) {
        Join(said, RunsFileNotRead(mission, passed));
    }
    // Let go with the window (platform::LetExportGo): said as its writer saw its file.
    Join(said, platform::ExportLeftSentence(mission.exporter, passed));
    Join(said, FilesAskedNotWrittenSentence(mission));
    return said;
}

std::string FilesAskedNotWrittenSentence(const MissionRuntime& mission) {
    const workspace::FileAsks& asks = mission.fileAsks;
    const auto title = [](int32_t kind) {
        return QuotedForSentence(ui::ExportKindInfoFor(static_cast<uint32_t>(kind)).dialogTitle);
    };
    std::string said;
    if (asks.asking >= 0) said = title(asks.asking) + " was not written: its file was being chosen.";
    const size_t count = asks.waiting.size();
    std::string names;
    for (size_t i = 0; i < count; ++i)
        names += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + title(asks.waiting[i]);
    if (count == 1) said += (said.empty() ? "" : " ") + names + " was not written: it was waiting its turn.";
    if (count > 1) said += (said.empty() ? "" : " ") + names + " were not written: they were waiting their turn.";
    return said;
}

std::string RunNotWrittenSentence(const MissionRuntime& mission) {
    if (!MissionRunFlown(mission)) return "";
    return RunsOfTheMission(mission, {mission.runs.currentRun.number}) +
           " may not be kept: it was not written, since the mission's save had not finished, and runs are written "
           "after it.";
}

}  // namespace tavrin::app
