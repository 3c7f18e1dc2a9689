#include "files/scenario_read_worker.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "files/scenario_file.h"

namespace tavrin::files {

namespace {

void ReadScenarioBeside(ScenarioReadWorker* worker) {
    ScenarioFileRead read = ReadScenarioFileWhole(worker->path);
    std::lock_guard<std::mutex> hold(worker->lock);
    worker->result = std::move(read);
    worker->done = true;
}

}  // namespace

ScenarioFileRead ReadScenarioFileWhole(const std::string& path) {
    ScenarioFileRead read;
    char message[192] = {};
    read.read = ReadScenarioFile(path.c_str(), read.description, message, sizeof message);
    if (!read.read) read.message = message;
    return read;
}

void ScenarioReadWorkerStop::operator()(ScenarioReadWorker* worker) const {
    if (worker == nullptr) return;
    if (worker->thread.joinable()) worker->thread.join();
    delete worker;
}

ScenarioReadWorkerPtr StartScenarioRead(const std::string& path) {
    ScenarioReadWorkerPtr worker(new ScenarioReadWorker{});
    worker->path = path;
    try {
        worker->thread = std::thread(ReadScenarioBeside, worker.get());
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "[Files] No thread to read the scenario (%s); it is read in the frame.\n", error.what());
        ReadScenarioBeside(worker.get());
    }
    return worker;
}

bool TakeFinishedScenarioRead(ScenarioReadWorker& worker, ScenarioFileRead& read) {
    std::lock_guard<std::mutex> hold(worker.lock);
    if (!worker.done) return false;
    read = std::move(worker.result);
    return true;
}

void JoinScenarioRead(ScenarioReadWorker& worker) {
    if (worker.thread.joinable()) worker.thread.join();
}

}  // namespace tavrin::files
