// A close request of the window (its close button, the system's close, Esc where a screen takes it for
// one) is answered by the box the screen shows when it comes, never by a quit that loses work unasked.
// Every screen's frame loop answers it here, once a frame after the events were polled, naming the kind
// of box it shows over the rest; the kind says what a close means there:
//
//   CloseBox_None            the screen itself, or a box that asks nothing (the About box, a list, the
//                            Composer's create-mission box): the screen's own close, asked first when
//                            work would be lost ("Exit Tavrin", the Composer's discard question)
//   CloseBox_LeaveQuestion   a question before leaving the work for the launcher or another file
//                            ("Return to Launcher", the discard question before going back or opening
//                            another scenario): the engineer asked to quit, not to go there, so the box
//                            becomes the question before closing
//   CloseBox_QuitQuestion    the question before closing: a close again keeps it up (an impatient
//                            double click throws nothing away); its own "quit without saving" answer is
//                            how the engineer leaves unsaved, and the box says so once closed again
//   CloseBox_EndWaits        a box that stands while the end's writes land (the mission's save, its
//                            runs, another window's lock, an export, the disk overdue, runs that could
//                            not be written; the Composer's save before closing): the close is taken as
//                            that box's own answer (close once written, leave without them, quit without
//                            waiting), which the box says
#pragma once
#include <cstdint>

struct GLFWwindow;

namespace tavrin::ui {

enum CloseBox : int32_t {
    CloseBox_None = 0,
    CloseBox_LeaveQuestion,
    CloseBox_QuitQuestion,
    CloseBox_EndWaits,
};

enum CloseMeaning : int32_t {
    CloseMeaning_None = 0,     // no close request came
    CloseMeaning_Close,        // nothing would be lost: the window closes
    CloseMeaning_Ask,          // the screen's question before closing opens, or the box up becomes it
    CloseMeaning_Wait,         // a close again on that question: it stays, waiting for its answer
    CloseMeaning_End,          // the end's box up takes the close as its own answer
};

// What a close means in a box of that kind, with or without work that closing now would lose.
int32_t CloseMeaningIn(int32_t box, bool workUnsaved);

// Once a frame, after the events were polled: the window's close request, when one came, answered as
// `box` means it (the meaning is returned; CloseMeaning_None when none came). The request stands where
// the window is to close now (Close); for Ask, Wait and End it is taken back and the screen carries the
// meaning out. Ask also closes the interface's popups (the About box, a list, a menu): its question is
// not to stand behind one.
int32_t AnswerCloseRequest(GLFWwindow* window, int32_t box, bool workUnsaved);

}  // namespace tavrin::ui
