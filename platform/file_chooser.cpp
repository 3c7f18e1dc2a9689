#include "platform/file_chooser.h"

#include <utility>

namespace tavrin::platform {

FileChooser& FileChooser::operator=(FileChooser&& other) noexcept {
    if (this == &other) return *this;
    EndFileChooser(*this);
    job = std::move(other.job);
    stop = std::move(other.stop);
    purpose = other.purpose;
    title = std::move(other.title);
    save = other.save;
    return *this;
}

FileChooser::~FileChooser() { EndFileChooser(*this); }

bool AskFileChooser(FileChooser& chooser, const FileDialogRequest& request, int32_t purpose) {
    if (FileChooserUp(chooser)) return false;
    chooser.stop = std::make_shared<ChildStop>();
    chooser.purpose = purpose;
    chooser.title = request.title;
    chooser.save = request.save;
    chooser.job = StartReadBesideFrame<FileChooserAnswer>(request.title, [request, stop = chooser.stop](const std::string&) {
        return RunFileChooser(request, stop.get());
    });
    return true;
}

bool TakeFileChooserAnswer(FileChooser& chooser, FileChooserAnswer& answer, int32_t& purpose) {
    if (!chooser.job || !TakeFinishedRead(*chooser.job, answer)) return false;
    chooser.job.reset();  // finished: its thread has only to return
    chooser.stop.reset();
    purpose = chooser.purpose;
    return true;
}

void EndFileChooser(FileChooser& chooser) {
    if (!chooser.job) return;
    StopChild(*chooser.stop);
    // A look at the chosen file the disk holds may take longer: the thread then finishes alone.
    LeaveRead(chooser.job);
    chooser.stop.reset();
}

void WaitForFileChooser(FileChooser& chooser) {
    if (chooser.job) JoinRead(*chooser.job);
}

}  // namespace tavrin::platform
