// One export written beside the frame: the window's thread takes a copy of what is written (cheap memory
// copies), the file is written on the read beside the frame's thread (read_beside_frame.h), and the
// outcome is said at a later frame, when it lands. The write holds everything it touches, so it may be
// let go at the window's end and finish (or never finish) alone. One export is on its way at a time;
// a second asked meanwhile is refused with a sentence (StillWritingSentence).
//
// What the write saw is noted as it goes (ExportSeen), as the mission's writers note theirs: the window's
// end says from it what the chosen file holds when it lets the export go (ExportLeftSentence), and ends
// the child the write started (the PDF's browser), which may run no longer than the end's bound
// (BoundExportChild) and never outlives the program.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/atomic_target.h"
#include "platform/child_process.h"
#include "platform/folders.h"
#include "platform/read_beside_frame.h"
#include "platform/write_left_words.h"

namespace tavrin::platform {

// What the export's thread saw, shared with the window's thread: the chosen file, as its writer noted
// it (looked at before anything is written), and the child the write runs, if any.
struct ExportSeen {
    AtomicWriteNote file;
    ChildStop child;
};

// How long the window's end waits, once it ended the child of an export it lets go, for the write's
// thread to remove what the child wrote in its own temporary folder (milliseconds on a local disk, once
// the child's keeper has ended the child and every helper it started: a moment longer on a busy machine);
// what is left then goes at the next start (app/own_folders_sweep.h).
constexpr double kStoppedChildTidySeconds = 1.0;

// What a write came to: written, or not with the writer's sentence; once written, whether the desktop
// was handed the file (when the caller hands it on beside the frame), or why not.
struct ExportWritten {
    bool written = false;
    std::string failure;
    bool shown = true;
    std::string whyNotShown;
};

// `kind` and `opening` are the caller's own: what the frame says of it when it lands.
struct ExportBesideFrame {
    ReadBesideFramePtr<ExportWritten> job;
    std::shared_ptr<ExportSeen> seen;  // while on its way: what its thread saw
    int32_t kind = 0;
    std::string opening;

    ExportBesideFrame() = default;
    ExportBesideFrame(const ExportBesideFrame&) = delete;
    ExportBesideFrame& operator=(const ExportBesideFrame&) = delete;
    ExportBesideFrame(ExportBesideFrame&& other) noexcept { *this = std::move(other); }
    ExportBesideFrame& operator=(ExportBesideFrame&& other) noexcept;
    // Never waits for the disk: an export still on its way is let go (LetExportGo), and goes on alone.
    ~ExportBesideFrame();
};

inline bool ExportOnItsWay(const ExportBesideFrame& exporter) { return exporter.job != nullptr; }

// The path's last part, for the sentences while it is on its way.
inline std::string ExportFileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
// "Writing "telemetry.csv"…"
inline std::string WritingSentence(const std::string& path) {
    return "Writing " + engine::core::QuotedForSentence(ExportFileName(path)) + "\xE2\x80\xA6";
}
// Said to a second export asked while one is on its way.
inline std::string StillWritingSentence(const ExportBesideFrame& exporter) {
    const std::string path = exporter.job ? exporter.job->path : std::string();
    return "The export to " + engine::core::QuotedForSentence(ExportFileName(path)) +
           " is still being written: ask again once it is done.";
}

// The write beside the frame: `write(path, seen)` writes the chosen file noting it in `seen.file`, and
// runs its child, if any, with `seen.child` as its stop.
using ExportWrite = std::function<ExportWritten(const std::string& path, ExportSeen& seen)>;

// Starts `write(path, seen)` beside the frame, in the folder it writes into made first and the file
// looked at; the caller has checked that none is on its way.
inline void StartExportBesideFrame(ExportBesideFrame& exporter, const std::string& path, int32_t kind,
                                   std::string opening, ExportWrite write) {
    exporter.kind = kind;
    exporter.opening = std::move(opening);
    exporter.seen = std::make_shared<ExportSeen>();
    exporter.job = StartReadBesideFrame<ExportWritten>(
        path, [write = std::move(write), seen = exporter.seen](const std::string& target) {
            MakeFolderOf(target);
            NoteFileBeforeWrite(&seen->file, target);
            return write(target, *seen);
        });
}

// True while nothing of the export's file is made and the program it runs (the PDF's browser) has not
// finished of itself: what the export waits for is that program, not the disk.
inline bool ExportWaitsForItsProgram(const ExportBesideFrame& exporter) {
    if (!exporter.job || !exporter.seen) return false;
    return ReadWriteNote(exporter.seen->file).step == AtomicStep_NotBegun && ChildUnfinished(exporter.seen->child);
}

// The export on its way as the window's end leaves it after `passed` (engine::core::SecondsInWords):
// "The export to "name" may not be kept: ..." and what its file holds, as its writer saw it; "... was not
// written: the program making it was still running after ..." while it waited for its program.
inline std::string ExportLeftSentence(const ExportBesideFrame& exporter, const std::string& passed) {
    if (!exporter.job || !exporter.seen) return "";
    const std::string what = "The export to " + engine::core::QuotedForSentence(ExportFileName(exporter.job->path));
    if (ExportWaitsForItsProgram(exporter))
        return what + " was not written: the program making it was still running after " + passed + "." +
               FileFateWords("file", FileFateOf(exporter.seen->file));
    return WriteLeftSentence(what, exporter.seen->file, passed);
}

// The window's end began: the export's child may run no later than `deadline` (what is left of the
// end's bound), when it is ended, and the export fails with it.
inline void BoundExportChild(ExportBesideFrame& exporter, std::chrono::steady_clock::time_point deadline) {
    if (exporter.job && exporter.seen) BoundChild(exporter.seen->child, deadline);
}

// Once a frame: true with the outcome and the path once the export has landed (it is then no longer
// on its way); false while it is on its way, or when none is.
inline bool TakeLandedExport(ExportBesideFrame& exporter, ExportWritten& written, std::string& path) {
    if (!exporter.job || !TakeFinishedRead(*exporter.job, written)) return false;
    path = exporter.job->path;
    exporter.job.reset();  // finished: its thread has only to return
    exporter.seen.reset();
    return true;
}

// For callers that may wait (tests): until the export on its way, if any, has been written.
inline void WaitForExport(ExportBesideFrame& exporter) {
    if (exporter.job) JoinRead(*exporter.job);
}

// Lets an export still on its way go to its thread (the file may then never be written; its temporary
// file is never renamed over the name chosen); one that has landed is freed. `closing`: the program ends
// now: the child the write runs is ended, group and all, and its thread is given
// kStoppedChildTidySeconds to remove what the child wrote (what is left goes at the next start); the
// window's end has said the export in its own sentence (ExportLeftSentence), which nothing here says
// again. Else the window only left what asked for it (the write goes on), which the log says.
inline void LetExportGo(ExportBesideFrame& exporter, bool closing = false) {
    if (!exporter.job) return;
    bool landed = false;
    {
        std::lock_guard<std::mutex> hold(exporter.job->lock);
        landed = exporter.job->done;
    }
    if (!landed && closing && exporter.seen && StopChild(exporter.seen->child)) {
        const auto tidied = std::chrono::steady_clock::now() +
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(kStoppedChildTidySeconds));
        WaitForReadUntil(*exporter.job, tidied);
    } else if (!landed && !closing) {
        std::fprintf(stderr, "[Files] The export to %s had not finished when its screen was left; it is written on alone.\n",
                     engine::core::QuotedForSentence(exporter.job->path).c_str());
    }
    LeaveRead(exporter.job);
    exporter.seen.reset();
}

inline ExportBesideFrame& ExportBesideFrame::operator=(ExportBesideFrame&& other) noexcept {
    if (this == &other) return *this;
    LetExportGo(*this);
    job = std::move(other.job);
    seen = std::move(other.seen);
    kind = other.kind;
    opening = std::move(other.opening);
    return *this;
}

inline ExportBesideFrame::~ExportBesideFrame() { LetExportGo(*this); }

}  // namespace tavrin::platform
