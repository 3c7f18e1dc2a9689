// The file chooser beside the frame. The engineer may take as long as they like over a chooser, and the
// chosen file is looked at on a disk that may not answer: so the chooser's child runs on a thread of its
// own (platform/read_beside_frame.h), the window draws on meanwhile with the screen that asked covered
// (ui/ui_frame.h), and the answer is taken at a later frame. Each screen that asks keeps one FileChooser
// in its state; one screen runs at a time, so at most one chooser is up in the program.
//
//   if (!AskFileChooser(screen.chooser, request, Purpose_Open)) return;  // one already up: ignored
//   ...every frame:
//   FileChooserAnswer answer; int32_t purpose = 0;
//   if (TakeFileChooserAnswer(screen.chooser, answer, purpose) && answer.chosen) Open(answer.path);
//   ...a close request, or the screen left:
//   EndFileChooser(screen.chooser);
//   ...the engineer's CANCEL on the cover, or what it was asked for gone (the answer taken as not chosen):
//   CancelFileChooser(screen.chooser, "The chooser for SAVE was closed: the draft was replaced.");
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/child_process.h"
#include "platform/file_dialogs.h"
#include "platform/read_beside_frame.h"

namespace tavrin::platform {

struct FileChooser {
    ReadBesideFramePtr<FileChooserAnswer> job;  // the chooser up; null when none is
    std::shared_ptr<ChildStop> stop;           // ends the chooser's child at once, shared with its thread
    // What the chooser's thread waits for now (FileChooserStage), stored by it and read by the cover.
    std::shared_ptr<std::atomic<int32_t>> stage;
    int32_t purpose = 0;                        // the asker's own word for what the answer is for
    std::string title;                          // the chooser's title, as the cover names it
    bool save = false;                          // a save chooser (else open)
    // Cancelled (CancelFileChooser) and its answer, not chosen, not yet taken; `dropped` says why when
    // not the engineer's own cancel.
    bool cancelled = false;
    std::string dropped;

    FileChooser() = default;
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;
    FileChooser(FileChooser&& other) noexcept { *this = std::move(other); }
    FileChooser& operator=(FileChooser&& other) noexcept;
    // A chooser still up when its screen's state goes is ended (EndFileChooser), never waited for.
    ~FileChooser();
};

inline bool FileChooserUp(const FileChooser& chooser) { return chooser.job != nullptr; }

// Starts the chooser of `request` beside the frame, for `purpose`. One chooser at a time: while one is
// up a second ask is ignored (false, nothing started); the cover already says what is being chosen.
bool AskFileChooser(FileChooser& chooser, const FileDialogRequest& request, int32_t purpose);

// Once a frame: true once the chooser has answered, with its answer (chosen or not) and the purpose it
// was asked for; the chooser is then free for the next ask. False while it is up, or none is. A chooser
// cancelled answers once, not chosen (with `dropped` when it was closed for the engineer).
bool TakeFileChooserAnswer(FileChooser& chooser, FileChooserAnswer& answer, int32_t& purpose);

// A close request while the chooser is up, or its screen left: the chooser's child is ended now with its
// process group (the program may end right after), its answer dropped, and its thread let go to finish
// alone. Never waits.
void EndFileChooser(FileChooser& chooser);

// The cover's CANCEL, or what the chooser was asked for gone (`why` says so; empty for the engineer's
// own cancel): the chooser is ended as EndFileChooser ends it, never waiting, and its next take answers
// not chosen, so that what waits for the answer goes on as after a cancel. Nothing when none is up.
void CancelFileChooser(FileChooser& chooser, const std::string& why = std::string());

// What the chooser up waits for (FileChooserStage), as its thread last stored it.
int32_t FileChooserStageNow(const FileChooser& chooser);

// For callers that may wait (tests): until the chooser up, if any, has answered.
void WaitForFileChooser(FileChooser& chooser);

}  // namespace tavrin::platform
