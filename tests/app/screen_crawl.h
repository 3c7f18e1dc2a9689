// The crawl of a screen: every item the screen draws that a click acts on (the kit notes each as it is
// drawn, ui/action_items.h) is clicked once, on the program's own frame loop on the shell's window,
// each click the engineer's (the pointer moved there, the button pressed and let go). An item a click
// showed (an entry of a menu, a row of a list, a button of a box) is reached again through the item
// that showed it. After each click the window draws on and a close request is made: the screen must
// answer it (its loop ends, or its prompt stands) within a few frames. A click that ends the screen's
// loop is followed by a fresh visit, as is a close request that ends it. The crawl ends once no item it
// has seen is left unclicked; an item seen and never clicked fails the test that ran it, so a new
// button is driven the day it is drawn; one drawn disabled is looked at again once a click enabled
// another. Whatever the strict mode reports meanwhile names the click it followed. The crawl looks at no
// pixel: the interface's triangles are not filled (the program's own drawing is, the 3D view's too).
//
//   ScreenCrawl crawl(screen);                        // CrawlScreen: the screen's name, its window...
//   RunCrawl(shell, crawl, [&] { RunLauncher(...); }); // one visit: the screen's frame loop, once
//   crawl.ExpectEveryItemClicked();
#pragma once
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/app/loop_window.h"
#include "tests/platform/kept_for_a_look.h"
#include "tests/platform/scoped_environment.h"
#include "ui/action_items.h"

namespace tavrin::app::testing {

// Whether the frame last drawn showed the window of that name (at a frame's start, the library has not
// yet drawn it in this one).
bool WindowDrawnLastFrame(const char* name);

inline constexpr int32_t kShownAtStart = -1;  // on the screen before any click
inline constexpr int32_t kShownByClose = -2;  // shown by a close request (a prompt)

// A click: the item, and which of its instances (the row of a list) it reached.
struct CrawlClick {
    int32_t item;
    ImGuiID instance;
};

// One item the crawl met. An item is known by its identifier, what it shows and the window it is drawn in,
// the figures of its texts and the number the interface library gives a window of each row or body set
// aside: the same control drawn for each row of a list ("Restore Run 03"), or in the editor of each body,
// is one item, clicked once.
struct CrawlItem {
    std::string key;
    std::string label, shown, window;
    int32_t kind = 0;
    int32_t opener = kShownAtStart;  // the item whose click first showed it
    ImGuiID openerInstance = 0;      // the instance of it that was clicked (of a list's rows, the one)
    int32_t enabler = kShownAtStart; // drawn first disabled: the click before it was first enabled
    ImGuiID enablerInstance = 0;
    bool everEnabled = false;
    int32_t clicks = 0;              // clicks that reached it (aimed at it, or on the way to another)
    int32_t misses = 0;              // clicks aimed at it that did not reach it
    int32_t reveals = 0;             // times its openers were clicked to show it again
    int32_t freshStarts = 0;         // fresh visits begun to show it again
    int32_t looks = 0;               // never enabled: clicks made to see it again (LookAgain)
    int32_t lookedInRound = 0;       // and the last round it was seen again in
    int32_t visitKind = 0;           // the kind of visit it was first seen (enabled) in
    bool seenCostly = false;         // first seen while the screen drew at a cost
    float scrollY = 0.0f;            // its window's scroll when it was first seen
    std::vector<CrawlClick> path;    // the clicks of its visit before it was first seen (or first enabled)
    bool leftTheScreen = false;      // a click on it ended the screen's loop
    std::string problem;             // why the crawl could not click it
};

// What the crawl needs of the screen it walks.
struct CrawlScreen {
    std::string name;
    GLFWwindow* window = nullptr;
    // The frames after a close request: whether the screen answered it without ending its loop (its
    // prompt stands). A loop that ends answers by ending. Null: only ending answers.
    std::function<bool()> closeAnsweredOnScreen;
    // The screen put back after such an answer, as the engineer's Esc does (the prompt cancelled).
    bool escapeAfterClose = false;
    int32_t drawOnFrames = 0;   // frames drawn after a click before the one the close request is made in
    // false: a close request follows only the clicks that put up or took down a window (a box, a prompt,
    // a menu, a tool window); after the others the screen would meet it as it did before the click.
    bool closeAfterEveryClick = true;
    int32_t closeFrames = 3;    // frames a close request has to be answered in
    int64_t frameLimit = 30000;
    // Frames a screen that answered a close request by ending (a box saying what it waits for) may
    // take to end.
    int32_t endingFrames = 600;
    // Items never clicked, each with the reason: "label" of the item as the kit notes it.
    std::vector<std::pair<std::string, std::string>> leftOut;
    // One control for each of several things, each with the reason: the entries of a menu (its window's
    // name, "Minimize###Menu_") or of a list (the label of its combo box) are one item, one of them clicked.
    std::vector<std::pair<std::string, std::string>> oneItemFor;
    // Kinds of visit (a built-in mission flown, a saved one continued): the screen asks VisitKind() at
    // the start of each. The visits take turns, but one that seeks an item is of the kind it was seen in.
    int32_t visitKinds = 1;
    // Whether the screen draws now at many times its usual cost to the software driver (the 3D view):
    // once it does in a visit that began without it, the items first seen since are clicked, then a fresh
    // visit begins without it. Null: never.
    std::function<bool()> costly;
    // The test's own doings as each frame starts (before the crawl acts); may be empty.
    std::function<void(int64_t frame)> onFrameStart;
};

class ScreenCrawl {
public:
    explicit ScreenCrawl(CrawlScreen screen);
    ~ScreenCrawl();
    ScreenCrawl(const ScreenCrawl&) = delete;
    ScreenCrawl& operator=(const ScreenCrawl&) = delete;

    // ScriptedFrames' hooks.
    void OnFrameStart();
    void OnRendered();

    // The screen's loop ended: the visit is over (RunCrawl calls it).
    void VisitEnded();
    bool Finished() const { return finished_; }

    // A failure of the running test for each item seen and never clicked (and not left out).
    void ExpectEveryItemClicked() const;
    // One line: the screen, the items clicked, those that left it, the visits and frames.
    std::string Summary() const;
    const std::vector<CrawlItem>& Items() const { return items_; }
    int64_t Frames() const { return frame_; }
    int32_t Visits() const { return visits_; }
    int32_t VisitKind() const { return visitKind_; }

    // Called by the kit's observer.
    void Note(const ui::ActionItem& item);

private:
    enum Step { Step_Aim, Step_Press, Step_Release, Step_DrawOn, Step_AwaitClose, Step_AfterClose };
    struct Drawn {
        int32_t index;  // the item
        ImGuiID id;     // this instance of it
        bool enabled, visible;
        ImVec2 min, max;
    };

    const Drawn* DrawnNow(int32_t index, ImGuiID instance = 0) const;
    bool DrawnThisFrame(int32_t index) const;
    bool Clickable(int32_t index) const;
    bool InPopup(int32_t index) const;
    static bool InSight(const Drawn& drawn, const std::string& window);
    bool LeftOut(const CrawlItem& item) const;
    void Log(const char* what, int32_t index);
    bool Wanted(const CrawlItem& item) const;
    bool KindLeft(int32_t kind) const;
    int32_t NextTarget() const;
    int32_t NextCostlyTarget() const;
    void ReplayPathOf(const CrawlItem& target, size_t count);
    bool LookAgain();
    bool CostlyNow() const;
    int32_t RevealerOf(int32_t index, ImGuiID* instance = nullptr) const;
    void Aim();
    void Press(int32_t index, bool reveal, ImGuiID instance = 0);
    void MoveTo(int32_t index, bool reveal, ImGuiID instance);
    int Button() const;
    void Finish();
    void Key(int key);

    CrawlScreen screen_;
    ScriptedPointer* pointer_ = nullptr;
    GLFWkeyfun keys_ = nullptr;
    std::vector<CrawlItem> items_;
    std::unordered_map<std::string, int32_t> byKey_;
    std::vector<Drawn> drawing_, drawn_;
    int64_t frame_ = 0;
    int32_t visits_ = 0;
    int32_t visitKind_ = 0;
    uint32_t kindsVisited_ = 0;   // a bit for each kind of visit made
    bool keepKind_ = false;       // the next visit is of this one's kind
    bool lookDue_ = false;        // a click enabled what was drawn disabled: LookAgain
    int32_t lookRounds_ = 0;
    bool costlyAtStart_ = false;  // the screen drew at a cost as this visit began
    int32_t openList_ = -1;       // the combo box last clicked, whose list may be open
    Step step_ = Step_Aim;
    int32_t pressed_ = -1;        // the item the last press was aimed at
    ImGuiID pressedId_ = 0;       // the instance of it pressed
    bool pressedReveal_ = false;  // on the way to another item
    int32_t target_ = -1;         // the item the crawl is after
    int32_t lastClicked_ = -1;
    ImGuiID lastClickedInstance_ = 0;
    int32_t opener_ = kShownAtStart;  // what a newly seen item is said to be shown by
    ImGuiID openerInstance_ = 0;      // and which instance of it
    int64_t stepFrame_ = 0;
    int64_t waitUntil_ = 0;       // nothing is sought before this frame (a box shown is laid out first)
    ImVec2 aimedAt_{};            // where the pointer was moved for the press
    std::vector<std::string> windowsBefore_;  // the windows drawn before the press
    std::vector<std::string> WindowsDrawn() const;
    int32_t idleFrames_ = 0;      // frames aimed with nothing to click (a screen still coming up)
    int32_t renderedInVisit_ = 0; // frames drawn in this visit (a window's first frame lays it out)
    bool revealingByClose_ = false;  // the close request made shows the target (a prompt's item)
    // The screen takes no input: a cover over it (a file chooser up, its answer on its way) dropped the
    // pointer the crawl placed. A close request ends what it waits for.
    bool covered_ = false;
    bool coveredAtClose_ = false;
    void RequestClose();
    void RestoreOpener();
    bool restarting_ = false;        // the visit is being ended for a fresh one, which shows the target
    std::vector<CrawlClick> visitPath_; // the clicks of this visit that reached their item, in order
    std::vector<CrawlClick> replay_;    // the clicks of the target's path, made again from a fresh start
    size_t replayed_ = 0;            // how many of them were made
    int32_t replayReveals_ = 0;      // clicks made to show the next of them
    std::vector<int32_t> newlySeen_;    // items first seen in the frame last drawn
    std::vector<int32_t> scrollNotes_;  // items first seen this frame, whose window's scroll is noted once drawn
    bool finished_ = false;
    std::unique_ptr<::testing::ScopedTrace> trace_;
    platform::testing::ScratchFolder logFolder_;
    std::filesystem::path logPath_;
    std::unique_ptr<std::ofstream> log_;  // what the crawl did, frame by frame (kept for a look at its end)
    friend void RunCrawl(LoopWindow&, ScreenCrawl&, const std::function<void()>&);
};

// Runs `visit` (the screen's frame loop, once, from a fresh start: a visit's end is the screen's, and what
// a click showed is shown again by the clicks that led to it from there) under the crawl again and again,
// a fresh visit after each that a click or a close request ended, until the crawl is done. The pointer and the keys are the
// crawl's meanwhile (ScriptedPointer), and the kit's items are noted.
void RunCrawl(LoopWindow& shell, ScreenCrawl& crawl, const std::function<void()>& visit);

}  // namespace tavrin::app::testing
