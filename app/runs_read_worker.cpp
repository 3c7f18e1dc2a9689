#include "app/runs_read_worker.h"

#include <cstdio>
#include <system_error>
#include <utility>

namespace tavrin::app {

namespace {

void ReadRunsBeside(RunsReadWorker* worker) {
    files::RunsFileRead read = files::ReadRunsFileApart(worker->runsFolder);
    std::lock_guard<std::mutex> hold(worker->lock);
    worker->result = std::move(read);
    worker->done = true;
}

}  // namespace

void RunsReadWorkerStop::operator()(RunsReadWorker* worker) const {
    if (worker == nullptr) return;
    if (worker->thread.joinable()) worker->thread.join();
    delete worker;
}

RunsReadWorkerPtr StartRunsRead(const std::string& runsFolder) {
    RunsReadWorkerPtr worker(new RunsReadWorker{});
    worker->runsFolder = runsFolder;
    try {
        worker->thread = std::thread(ReadRunsBeside, worker.get());
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "[RealWorld] No thread to read the runs (%s); they are read in the frame.\n",
                     error.what());
        return nullptr;
    }
    return worker;
}

bool TakeFinishedRunsRead(RunsReadWorker& worker, files::RunsFileRead& read) {
    std::lock_guard<std::mutex> hold(worker.lock);
    if (!worker.done) return false;
    read = std::move(worker.result);
    return true;
}

void WaitForRunsRead(RunsReadWorker& worker, files::RunsFileRead& read) {
    if (worker.thread.joinable()) worker.thread.join();
    TakeFinishedRunsRead(worker, read);
}

}  // namespace tavrin::app
