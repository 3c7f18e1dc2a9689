// What a quitting window says of the writes its end leaves on their way: what may not be kept, and
// what each file holds, as its writer saw it (noted on the writer's own thread as it went; the frame
// never looks at the disk): replaced with the new one; as it was before; none there before; or that it
// cannot be told (a rename asked and not back), in the words every writer at the end is said in
// (platform/write_left_words.h). Each figure of seconds is the time that passed.
#pragma once
#include <string>

namespace tavrin::app {

struct MissionRuntime;

// What leads the end's words in the log: what the end did not wait for. "Tavrin closed before the disk
// finished."; with `programAlone` (all it waited for was a program making an export, the PDF's browser,
// which it ended) it names that program instead.
std::string EndCauseSentence(bool programAlone);
// The mission's save, the runs writes (or the runs file's opening read) and the export still on their
// way after `secondsPassed` since the engineer's word, and the files the exports asked that were never
// written (being chosen, or waiting their turn behind the export on its way): one or more sentences, each
// led by a space-free start; empty when nothing is on its way or asked.
std::string NotKeptSentence(const MissionRuntime& mission, double secondsPassed);
// The export on its way as its sentences name it: its file's name, quoted; empty when none is.
std::string ExportNameInSentence(const MissionRuntime& mission);
// The run flown, not archived at the bound because the mission's save had not landed (runs are written
// after it): said not written; empty when no run was flown.
std::string RunNotWrittenSentence(const MissionRuntime& mission);
// The files the exports asked that the mission leaves unwritten: the one being chosen and those still
// waiting their turn, each by its chooser's title ("\"Export Mission Report\" was not written: it was
// waiting its turn."); empty when none.
std::string FilesAskedNotWrittenSentence(const MissionRuntime& mission);

}  // namespace tavrin::app
