// One export written beside the frame: the window's thread takes a copy of what is written (cheap memory
// copies), the file is written on the read beside the frame's thread (read_beside_frame.h), and the
// outcome is said at a later frame, when it lands. The write holds everything it touches, so it may be
// let go at the window's end and finish (or never finish) alone. One export is on its way at a time;
// a second asked meanwhile is refused with a sentence (StillWritingSentence).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/folders.h"
#include "platform/read_beside_frame.h"

namespace tavrin::platform {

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

// Starts `write(path)` beside the frame, in the folder it writes into made first; the caller has checked
// that none is on its way.
inline void StartExportBesideFrame(ExportBesideFrame& exporter, const std::string& path, int32_t kind,
                                   std::string opening, std::function<ExportWritten(const std::string&)> write) {
    exporter.kind = kind;
    exporter.opening = std::move(opening);
    exporter.job = StartReadBesideFrame<ExportWritten>(path, [write = std::move(write)](const std::string& target) {
        MakeFolderOf(target);
        return write(target);
    });
}

// Once a frame: true with the outcome and the path once the export has landed (it is then no longer
// on its way); false while it is on its way, or when none is.
inline bool TakeLandedExport(ExportBesideFrame& exporter, ExportWritten& written, std::string& path) {
    if (!exporter.job || !TakeFinishedRead(*exporter.job, written)) return false;
    path = exporter.job->path;
    exporter.job.reset();  // finished: its thread has only to return
    return true;
}

// For callers that may wait (tests): until the export on its way, if any, has been written.
inline void WaitForExport(ExportBesideFrame& exporter) {
    if (exporter.job) JoinRead(*exporter.job);
}

// Lets an export still on its way go to its thread, saying so in the log (the file may then never be
// written; its temporary file is never renamed over the name chosen); one that has landed is freed.
// `closing`: the program ends now, else the window only left what asked for it (the write goes on).
inline void LetExportGo(ExportBesideFrame& exporter, bool closing = false) {
    if (!exporter.job) return;
    bool landed = false;
    {
        std::lock_guard<std::mutex> hold(exporter.job->lock);
        landed = exporter.job->done;
    }
    if (!landed && closing)
        std::fprintf(stderr, "[Files] The export to %s had not finished when Tavrin closed; that file may not be written.\n",
                     engine::core::QuotedForSentence(exporter.job->path).c_str());
    else if (!landed)
        std::fprintf(stderr, "[Files] The export to %s had not finished when its screen was left; it is written on alone.\n",
                     engine::core::QuotedForSentence(exporter.job->path).c_str());
    LeaveRead(exporter.job);
}

inline ExportBesideFrame& ExportBesideFrame::operator=(ExportBesideFrame&& other) noexcept {
    if (this == &other) return *this;
    LetExportGo(*this);
    job = std::move(other.job);
    kind = other.kind;
    opening = std::move(other.opening);
    return *this;
}

inline ExportBesideFrame::~ExportBesideFrame() { LetExportGo(*this); }

}  // namespace tavrin::platform
