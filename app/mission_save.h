// The mission saved with its state as it is left (Save & Quit, Save & Exit, Save & Return to Launcher):
// the scenario file the engineer chose, the copy of it kept beside the session, and the session. A
// disk that is slow to flush, or a network home folder whose server went away, takes seconds or never
// returns, so the disk's part runs on a thread of its own and the window keeps drawing: the frame
// captures what is saved (PrepareMissionSave), the thread writes it (WriteMissionSave), and a later
// frame takes in what landed (TakeInMissionSave): the recent missions, the runs kept with the file,
// and the workspace's word on it. Leaving waits for it (app/mission_leave.h), within the end's bound.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/atomic_target.h"
#include "platform/read_beside_frame.h"
#include "files/saved_mission_state.h"
#include "mission/scenario_description.h"

namespace tavrin::app {

struct MissionHost;
struct MissionRuntime;

// What the frame captured when the save was asked for; the thread reads a copy of its own.
struct MissionSaveOrder {
    std::string chosenScenario;          // the scenario file the engineer chose, written first; empty: none
    std::string key;                     // the runs are kept with this scenario file; empty: the mission's id
    std::string composerFile;            // the scenario's copy beside the session (with a key); empty: none
    std::string sessionPath;             // empty until the Sessions folder is found, beside the frame
    std::string sessionKey;              // what names the session file, for the thread to find its path
    mission::ScenarioDescription scenario;  // what the scenario files hold (with a key)
    files::SavedMissionState state;
    double clock = 0.0;                  // the mission clock the recent mission is left at
    std::string lastReportPath;          // the report exported last in this visit; empty: none
};

struct MissionSaveLanded {
    bool scenarioWritten = false;        // the chosen scenario file is in place
    bool saved = false;                  // all of it is written
    std::string message;                 // why not, one sentence
    std::string sessionPath, composerFile;  // where the thread put them (the order's, once found)
};

// What the save's thread saw of each file it writes, noted there as it goes (whether it stood before
// anything was written, how far its write went) and read by the frame while the save is still on its
// way: a window that ends before the disk finished says from it what each file holds, and the frame
// never looks at the disk itself.
struct MissionSaveSeen {
    platform::AtomicWriteNote chosenScenario;  // the scenario file the engineer chose (none: never noted)
    platform::AtomicWriteNote composerFile;    // the scenario's copy beside the session
    platform::AtomicWriteNote session;
};

// The save on its way: the frame's order and the thread writing it.
struct MissionSave {
    MissionSaveOrder order;
    std::shared_ptr<MissionSaveSeen> seen = std::make_shared<MissionSaveSeen>();
    platform::ReadBesideFramePtr<MissionSaveLanded> job;
};

enum MissionSaveState : int32_t {
    MissionSave_None = 0,     // no save was asked for
    MissionSave_OnItsWay,     // the disk has not finished
    MissionSave_Saved,        // it landed whole (taken in just now)
    MissionSave_Failed,       // it landed with a failure, said on the workspace's state
};

// The order for a save of the running mission: with `chosenScenario` that file is written first and
// the runs are kept with it; without, `missionKey` names the session (a scenario file already saved for
// a composed mission) or, empty, the mission's own id does. False with a sentence when there is nothing
// to save.
bool PrepareMissionSave(const MissionHost& host, const char* chosenScenario, const char* missionKey,
                        MissionSaveOrder& order, std::string& message);
// The disk's part, on any thread: the chosen scenario, the copy beside the session, the session. With
// `seen`, it first notes there which of the files it writes stood before, then how far each write goes.
MissionSaveLanded WriteMissionSave(const MissionSaveOrder& order, MissionSaveSeen* seen = nullptr);
// The frame's part once it has landed: the recent missions take the scenario and the session, and a
// composed mission's runs are kept with its file.
void LandMissionSave(MissionRuntime& mission, const MissionSaveOrder& order, const MissionSaveLanded& landed);

// Starts the save beside the frame; false with the sentence when it could not be prepared (nothing was
// written). One asked for while another is on its way waits for none: it is refused with a sentence.
bool StartMissionSave(MissionHost& host, const char* chosenScenario, std::string& message);
// Takes in the save that landed (with `wait`, waits for it: tests and tools), saying it on the
// workspace's state ("Saved to ..." for the chosen file; a failure in the exit prompt, opened again
// with it, and on the status line). Never waits otherwise.
int32_t TakeInMissionSave(MissionRuntime& mission, bool wait);
bool MissionSaveOnItsWay(const MissionRuntime& mission);

}  // namespace tavrin::app
