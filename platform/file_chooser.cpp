#include "platform/file_chooser.h"

#include <utility>

namespace tavrin::platform {

FileChooser& FileChooser::operator=(FileChooser&& other) noexcept {
    if (this == &other) return *this;
    EndFileChooser(*this);
    job = std::move(other.job);
    ending = std::move(other.ending);
    purpose = other.purpose;
    title = std::move(other.title);
    save = other.save;
    return *this;
}

FileChooser::~FileChooser() { EndFileChooser(*this); }

bool AskFileChooser(FileChooser& chooser, const FileDialogRequest& request, int32_t purpose) {
    if (FileChooserUp(chooser)) return false;
    chooser.ending = std::make_shared<ChildEnding>();
    chooser.purpose = purpose;
    chooser.title = request.title;
    chooser.save = request.save;
    chooser.job = StartReadBesideFrame<FileChooserAnswer>(request.title, [request, ending = chooser.ending](const std::string&) {
        return RunFileChooser(request, ending.get());
    });
    return true;
}

bool TakeFileChooserAnswer(FileChooser& chooser, FileChooserAnswer& answer, int32_t& purpose) {
    if (!chooser.job || !TakeFinishedRead(*chooser.job, answer)) return false;
    chooser.job.reset();  // finished: its thread has only to return
    chooser.ending.reset();
    purpose = chooser.purpose;
    return true;
}

void EndFileChooser(FileChooser& chooser) {
    if (!chooser.job) return;
    EndChildNow(*chooser.ending);
    // A look at the chosen file the disk holds may take longer: the thread then finishes alone.
    LeaveRead(chooser.job);
    chooser.ending.reset();
}

void WaitForFileChooser(FileChooser& chooser) {
    if (chooser.job) JoinRead(*chooser.job);
}

}  // namespace tavrin::platform
