#include "platform/file_chooser.h"

#include <utility>

namespace tavrin::platform {

FileChooser& FileChooser::operator=(FileChooser&& other) noexcept {
    if (this == &other) return *this;
    EndFileChooser(*this);
    job = std::move(other.job);
    stop = std::move(other.stop);
    stage = std::move(other.stage);
    cancelled = other.cancelled;
    dropped = std::move(other.dropped);
    purpose = other.purpose;
    title = std::move(other.title);
    save = other.save;
    return *this;
}

FileChooser::~FileChooser() { EndFileChooser(*this); }

bool AskFileChooser(FileChooser& chooser, const FileDialogRequest& request, int32_t purpose) {
    if (FileChooserUp(chooser)) return false;
    chooser.stop = std::make_shared<ChildStop>();
    chooser.stage = std::make_shared<std::atomic<int32_t>>(request.documentsFolder.empty() ? FileChooserStage_Window
                                                                                           : FileChooserStage_Folder);
    chooser.cancelled = false;  // a cancel's answer not taken by now was for an ask no longer waiting
    chooser.dropped.clear();
    chooser.purpose = purpose;
    chooser.title = request.title;
    chooser.save = request.save;
    // The chooser's environment is this moment's, copied here: its thread, let go at an end, never reads it.
    FileDialogRequest asked = request;
    if (!asked.environment) asked.environment = std::make_shared<const std::vector<std::string>>(ChildEnvironmentNow());
    chooser.job = StartReadBesideFrame<FileChooserAnswer>(request.title, [asked, stop = chooser.stop, stage = chooser.stage](const std::string&) {
        return RunFileChooser(asked, stop.get(), stage.get());
    });
    return true;
}

bool TakeFileChooserAnswer(FileChooser& chooser, FileChooserAnswer& answer, int32_t& purpose) {
    if (chooser.cancelled) {
        chooser.cancelled = false;
        answer = FileChooserAnswer{};
        answer.dropped = std::move(chooser.dropped);
        chooser.dropped.clear();
        purpose = chooser.purpose;
        return true;
    }
    if (!chooser.job || !TakeFinishedRead(*chooser.job, answer)) return false;
    chooser.job.reset();  // finished: its thread has only to return
    chooser.stop.reset();
    chooser.stage.reset();
    purpose = chooser.purpose;
    return true;
}

void EndFileChooser(FileChooser& chooser) {
    if (!chooser.job) return;
    StopChild(*chooser.stop);
    // A look at the chosen file the disk holds may take longer: the thread then finishes alone.
    LeaveRead(chooser.job);
    chooser.stop.reset();
    chooser.stage.reset();
    chooser.cancelled = false;
    chooser.dropped.clear();
}

void CancelFileChooser(FileChooser& chooser, const std::string& why) {
    if (!FileChooserUp(chooser)) return;
    EndFileChooser(chooser);
    chooser.cancelled = true;
    chooser.dropped = why;
}

int32_t FileChooserStageNow(const FileChooser& chooser) {
    return chooser.stage ? chooser.stage->load(std::memory_order_acquire) : FileChooserStage_Window;
}

void WaitForFileChooser(FileChooser& chooser) {
    if (chooser.job) JoinRead(*chooser.job);
}

}  // namespace tavrin::platform
