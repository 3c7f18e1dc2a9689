#include "tests/app/screen_crawl.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavrin::app::testing {

namespace {

constexpr int32_t kMaxMisses = 3;    // clicks aimed at an item that did not reach it, before it is given up
// Showing an item again, in stages: the items that showed it are clicked (kRevealsPerStage times at
// most: one that shows it when clicked may hide it when clicked again), or, drawn but not enabled, the
// click that enabled it; then a fresh visit is begun and they are clicked from there; then another,
// which first makes again the last click of the visit it was first seen in (a mission set running shows
// "Pause"); then another, which makes again every click of that visit before it (a setting made long
// before enables it: telemetry recorded, then a run made). Then it is given up.
constexpr int32_t kRevealsPerStage = 5;
constexpr int32_t kMaxFreshStarts = 3;
constexpr int32_t kLookRounds = 3;   // rounds of looking again at what was never enabled (LookAgain)
constexpr int32_t kIdleToFinish = 3; // frames of a visit with nothing left to click before the crawl ends

ImVec2 Centre(ImVec2 min, ImVec2 max) { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }

// A window's name without the numbers the interface library gives the windows of each row or body
// ("##editor_tab_content_2B1D6495" is the editor of some body).
std::string WithoutInstanceNumbers(const std::string& window) {
    std::string out;
    size_t start = 0;
    while (start <= window.size()) {
        size_t end = window.find('/', start);
        if (end == std::string::npos) end = window.size();
        std::string part = window.substr(start, end - start);
        if (part.size() > 9 && part[part.size() - 9] == '_' &&
            part.find_first_not_of("0123456789abcdefABCDEF", part.size() - 8) == std::string::npos)
            part.resize(part.size() - 9);
        out += (start > 0 ? "/" : "") + part;
        start = end + 1;
    }
    return out;
}

// A label without its figures: "Restore Run 03" and "MORE (2)…" name one control whatever the count.
std::string WithoutDigits(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < '0' || *c > '9') out += *c;
    return out;
}

std::string Named(const CrawlItem& item) {
    return "\"" + item.shown + "\" (" + item.label + ") in \"" + item.window + "\"";
}

}  // namespace

bool WindowDrawnLastFrame(const char* name) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    return window != nullptr && window->WasActive && !window->Hidden;
}

ScreenCrawl::ScreenCrawl(CrawlScreen screen)
    : screen_(std::move(screen)), logFolder_("tavrin_crawl_log"), logPath_(logFolder_.Path() / "crawl.log") {
    log_ = std::make_unique<std::ofstream>(logPath_);
}

void ScreenCrawl::Log(const char* what, int32_t index) {
    *log_ << frame_ << " " << what;
    if (index >= 0) *log_ << " " << Named(items_[index]);
    *log_ << "\n";
}

ScreenCrawl::~ScreenCrawl() { ui::SetActionItemObserver(nullptr, nullptr); }

void ScreenCrawl::Note(const ui::ActionItem& item) {
    if (item.id == 0) return;
    // The entries of a list (a combo box's) are known with the list they are in (every list opens in a
    // window of one name), and one control for each of several things (a window to minimise, a body to
    // plot) is one item.
    const std::string window = item.window;
    const bool inList = window.rfind("##Combo_", 0) == 0 && openList_ >= 0;
    std::string key =
        WithoutDigits(item.label) + '\x1f' + WithoutDigits(item.shown) + '\x1f' + WithoutInstanceNumbers(window);
    if (inList) key += '\x1f' + items_[openList_].key;
    for (const auto& [what, why] : screen_.oneItemFor)
        if (window.rfind(what, 0) == 0 || (inList && items_[openList_].label == what)) key = "one of\x1f" + what;
    auto found = byKey_.find(key);
    const bool fresh = found == byKey_.end();
    // What shows an item is what was clicked last before it was first seen. An entry of a menu
    // ("View###Menu_00") is shown by its menu's title, whatever was clicked last (an open menu of the bar
    // opens another as the pointer passes over its title).
    int32_t opener = opener_;
    if (fresh) {
        if (const size_t menu = window.find("###Menu_"); menu != std::string::npos) {
            const std::string title = window.substr(0, menu);
            for (int32_t i = static_cast<int32_t>(items_.size()) - 1; i >= 0; --i)
                if (items_[i].kind == ui::ActionItem_Menu && items_[i].label == title && DrawnThisFrame(i)) {
                    opener = i;
                    break;
                }
        }
    }
    // The clicks that led to it, made again from a fresh start when nothing else shows it (a button a
    // setting on another page enables).
    if (!fresh && item.enabled && !items_[found->second].everEnabled) items_[found->second].path = visitPath_;
    if (fresh) {
        CrawlItem added;
        added.path = visitPath_;
        added.key = key;
        added.label = item.label;
        added.shown = item.shown;
        added.window = item.window;
        added.kind = item.kind;
        added.opener = opener;
        added.openerInstance = opener == opener_ ? openerInstance_ : 0;
        added.visitKind = visitKind_;
        scrollNotes_.push_back(static_cast<int32_t>(items_.size()));
        if (screen_.costly) newlySeen_.push_back(static_cast<int32_t>(items_.size()));
        found = byKey_.emplace(key, static_cast<int32_t>(items_.size())).first;
        items_.push_back(std::move(added));
    }
    CrawlItem& known = items_[found->second];
    // Drawn before, but not enabled: what shows it stays what it is, and the click that enabled it is
    // noted beside (a file imported enables EXPORT, a run made enables the Export Center's buttons): the
    // last of this visit, but a menu's title (the menu opened again shows it, enabled by what went before).
    if (!fresh && item.enabled && !known.everEnabled) {
        lookDue_ = lookRounds_ < kLookRounds;
        known.visitKind = visitKind_;
        known.enabler = kShownAtStart;
        for (auto click = visitPath_.rbegin(); click != visitPath_.rend(); ++click)
            if (items_[click->item].kind != ui::ActionItem_Menu) {
                known.enabler = click->item;
                known.enablerInstance = click->instance;
                break;
            }
    }
    known.everEnabled = known.everEnabled || item.enabled;
    if (known.shown.empty() && item.shown[0] != '\0') known.shown = item.shown;
    drawing_.push_back({found->second, item.id, item.enabled, item.visible, item.min, item.max});
}

bool ScreenCrawl::DrawnThisFrame(int32_t index) const {
    for (const Drawn& drawn : drawing_)
        if (drawn.index == index) return true;
    return false;
}

const ScreenCrawl::Drawn* ScreenCrawl::DrawnNow(int32_t index, ImGuiID instance) const {
    // The instance asked for when it is drawn and enabled (the row that showed what is sought).
    if (instance != 0)
        for (const Drawn& drawn : drawn_)
            if (drawn.index == index && drawn.id == instance && drawn.enabled) return &drawn;
    // Else of its instances drawn, one that can be clicked: enabled and in sight, else enabled, else any.
    const Drawn* best = nullptr;
    for (const Drawn& drawn : drawn_) {
        if (drawn.index != index) continue;
        const int32_t rank = (drawn.enabled ? 2 : 0) + (drawn.visible ? 1 : 0);
        if (best == nullptr || rank > (best->enabled ? 2 : 0) + (best->visible ? 1 : 0)) best = &drawn;
    }
    return best;
}

// Its window's place, within each window around it (a list's rows inside a scrolled page).
static ImRect ShownPart(const ImGuiWindow* window) {
    ImRect shown = window->Rect();
    for (const ImGuiWindow* in = window; (in->Flags & ImGuiWindowFlags_ChildWindow) != 0 &&
                                         (in->Flags & ImGuiWindowFlags_Popup) == 0 && in->ParentWindow != nullptr;
         in = in->ParentWindow)
        shown.ClipWith(in->ParentWindow->InnerClipRect);
    return shown;
}

// Enough of it inside what its window shows to be clicked (a page may draw past its window's edge,
// where a click meets the window around it).
bool ScreenCrawl::InSight(const Drawn& drawn, const std::string& windowName) {
    const ImGuiWindow* window = ImGui::FindWindowByName(windowName.c_str());
    if (window == nullptr) return true;
    const ImRect shown = ShownPart(window);
    const float width = std::min(drawn.max.x, shown.Max.x) - std::max(drawn.min.x, shown.Min.x);
    const float height = std::min(drawn.max.y, shown.Max.y) - std::max(drawn.min.y, shown.Min.y);
    return width >= std::min(8.0f, drawn.max.x - drawn.min.x) && height >= std::min(8.0f, drawn.max.y - drawn.min.y);
}

// Drawn now in a list or a menu that is open (not a box).
bool ScreenCrawl::InPopup(int32_t index) const {
    if (DrawnNow(index) == nullptr) return false;
    const ImGuiWindow* window = ImGui::FindWindowByName(items_[index].window.c_str());
    return window != nullptr && (window->RootWindow->Flags & ImGuiWindowFlags_Popup) != 0 &&
           (window->RootWindow->Flags & ImGuiWindowFlags_Modal) == 0;
}

bool ScreenCrawl::Clickable(int32_t index) const {
    const Drawn* drawn = DrawnNow(index);
    return drawn != nullptr && drawn->enabled;
}

bool ScreenCrawl::LeftOut(const CrawlItem& item) const {
    for (const auto& [label, why] : screen_.leftOut)
        if (item.label == label) return true;
    return false;
}

// The nearest of the items that showed `index` that is on the screen now, kShownByClose when a close
// request shows it, kShownAtStart when nothing on the screen now can show it.
int32_t ScreenCrawl::RevealerOf(int32_t index, ImGuiID* instance) const {
    // At most as many steps as there are items: what showed what may run in a circle.
    int32_t shown = index;
    int32_t opener = items_[index].opener;
    for (size_t steps = 0; opener != kShownAtStart && steps < items_.size(); ++steps) {
        if (opener == kShownByClose || Clickable(opener)) {
            if (instance != nullptr) *instance = items_[shown].openerInstance;
            return opener;
        }
        shown = opener;
        opener = items_[opener].opener;
    }
    return kShownAtStart;
}

bool ScreenCrawl::Wanted(const CrawlItem& item) const {
    return item.clicks == 0 && item.everEnabled && item.problem.empty() && !LeftOut(item);
}

// A kind of visit never made yet, or one with items left to click that were seen in it.
bool ScreenCrawl::KindLeft(int32_t kind) const {
    if ((kindsVisited_ & (1u << kind)) == 0) return true;
    return std::any_of(items_.begin(), items_.end(),
                       [&](const CrawlItem& item) { return Wanted(item) && item.visitKind == kind; });
}

// The item to click next: what a list or a menu the last click opened holds; then the unclicked ones the
// last click showed or enabled (shown again by clicking it again if the close request after it put them
// away), then its siblings, then any on the screen now; then one that an item on the screen shows; then
// one a fresh visit shows. Of several, the first seen, but a click that acts before one that changes a
// setting: a setting changed may disable what acts on it (a product unticked leaves nothing to export).
// -1: none.
int32_t ScreenCrawl::NextTarget() const {
    // An item is sought in a visit of the kind it was seen in.
    const auto first = [this](const auto& chosen) {
        int32_t found = -1;
        for (int32_t i = 0; i < static_cast<int32_t>(items_.size()); ++i) {
            if (!Wanted(items_[i]) || items_[i].visitKind != visitKind_ || !chosen(i)) continue;
            const int32_t kind = items_[i].kind;
            if (kind != ui::ActionItem_Check && kind != ui::ActionItem_Field && kind != ui::ActionItem_Slider &&
                kind != ui::ActionItem_Choice)
                return i;
            if (found < 0) found = i;
        }
        return found;
    };
    // A list or a menu left open is closed by a click elsewhere (a list's button is not drawn while it is).
    if (lastClicked_ >= 0)
        if (const int32_t i = first([&](int32_t i) { return items_[i].opener == lastClicked_ && Clickable(i) && InPopup(i); });
            i >= 0)
            return i;
    const int32_t lastOpener = lastClicked_ >= 0 ? items_[lastClicked_].opener : kShownAtStart;
    const auto shownBy = [this](int32_t i, int32_t shower) {
        return shower >= 0 && (items_[i].opener == shower || items_[i].enabler == shower);
    };
    for (const int32_t shower : {lastClicked_, lastOpener})
        if (shower >= 0 && Clickable(shower))
            if (const int32_t i = first([&](int32_t i) { return shownBy(i, shower); }); i >= 0) return i;
    for (const int32_t shower : {lastClicked_, lastOpener})
        if (const int32_t i = first([&](int32_t i) { return shownBy(i, shower) && Clickable(i); }); i >= 0) return i;
    if (const int32_t i = first([&](int32_t i) { return Clickable(i); }); i >= 0) return i;
    if (const int32_t i = first([&](int32_t i) { return RevealerOf(i) != kShownAtStart; }); i >= 0) return i;
    // Then one that a fresh visit shows (a click of this visit hid it: a window closed, a mode changed).
    return first([&](int32_t i) { return !Clickable(i) && items_[i].freshStarts <= kMaxFreshStarts; });
}

// A click enabled what was drawn disabled: what else was drawn disabled and never enabled is looked at
// again (telemetry recorded enables its exports in the menus as in the Export Center), what shows it
// clicked, up to kRevealsPerStage times for each. False once each is drawn again, or cannot be shown.
bool ScreenCrawl::LookAgain() {
    target_ = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(items_.size()); ++i) {
        CrawlItem& item = items_[i];
        if (item.everEnabled || item.lookedInRound > lookRounds_ || LeftOut(item)) continue;
        ImGuiID instance = 0;
        const int32_t revealer = DrawnNow(i) != nullptr || item.looks >= kRevealsPerStage ? kShownAtStart
                                                                                          : RevealerOf(i, &instance);
        if (revealer < 0) {
            item.lookedInRound = lookRounds_ + 1;
            item.looks = 0;
            continue;
        }
        item.looks += 1;
        Log("looks again for", i);
        Press(revealer, true, instance);
        return true;
    }
    return false;
}

// The last `count` clicks of the visit `target` was first seen in, made again from the next visit's
// start; a menu's title is not counted (it opens the menu an entry of which is made again).
void ScreenCrawl::ReplayPathOf(const CrawlItem& target, size_t count) {
    auto from = target.path.end();
    for (size_t counted = 0; from != target.path.begin() && counted < count;)
        if (items_[(--from)->item].kind != ui::ActionItem_Menu) ++counted;
    replay_.assign(from, target.path.end());
}

bool ScreenCrawl::CostlyNow() const { return screen_.costly && !costlyAtStart_ && screen_.costly(); }

// The first item to click of those first seen while the screen drew at a cost, and on it now; -1: none.
int32_t ScreenCrawl::NextCostlyTarget() const {
    for (int32_t i = 0; i < static_cast<int32_t>(items_.size()); ++i)
        if (Wanted(items_[i]) && items_[i].visitKind == visitKind_ && items_[i].seenCostly && Clickable(i)) return i;
    return -1;
}

void ScreenCrawl::Key(int key) {
    keys_(screen_.window, key, 0, GLFW_PRESS, 0);
    keys_(screen_.window, key, 0, GLFW_RELEASE, 0);
}

int ScreenCrawl::Button() const {
    return items_[pressed_].kind == ui::ActionItem_ContextMenu ? GLFW_MOUSE_BUTTON_RIGHT : GLFW_MOUSE_BUTTON_LEFT;
}

// The pointer moved onto the item; it is pressed in the next frame, as the engineer's hand first comes
// to rest on what it clicks (a bar dragged from where it was pressed does not jump with the pointer).
void ScreenCrawl::MoveTo(int32_t index, bool reveal, ImGuiID instance) {
    const Drawn& drawn = *DrawnNow(index, instance);
    const CrawlItem& item = items_[index];
    pressed_ = index;
    pressedReveal_ = reveal;
    trace_.reset();
    const std::string why = !reveal        ? ""
                            : target_ >= 0 ? " (on the way to " + Named(items_[target_]) + ")"
                                           : " (to see again what it shows)";
    trace_ = std::make_unique<::testing::ScopedTrace>(
        __FILE__, __LINE__, "the crawl of the " + screen_.name + " had clicked " + Named(item) + why);
    // The middle of what of it shows in its window (an item cut by its window's edge is clicked inside).
    ImVec2 min = drawn.min, max = drawn.max;
    if (const ImGuiWindow* window = ImGui::FindWindowByName(item.window.c_str())) {
        const ImRect shown = ShownPart(window);
        min = {std::max(min.x, shown.Min.x), std::max(min.y, shown.Min.y)};
        max = {std::min(max.x, shown.Max.x), std::min(max.y, shown.Max.y)};
        if (min.x >= max.x || min.y >= max.y) min = drawn.min, max = drawn.max;
    }
    // A click that missed its middle tries another part of it (the middle may lie under a bar drawn over it).
    static constexpr float kTries[][2] = {{0.5f, 0.5f}, {0.25f, 0.3f}, {0.75f, 0.3f}, {0.5f, 0.2f}};
    const float* at = kTries[std::min<int32_t>(item.misses, 3)];
    aimedAt_ = {min.x + (max.x - min.x) * at[0], min.y + (max.y - min.y) * at[1]};
    pressedId_ = drawn.id;
    windowsBefore_ = WindowsDrawn();
    pointer_->move(screen_.window, aimedAt_.x, aimedAt_.y);
    Log(reveal ? "move (on the way)" : "move", index);
    // A bar or a canvas that a drag acts on is pressed a frame after the pointer came to rest on it, so
    // that the press is no drag from where the pointer was; a button is pressed where it lands.
    if (item.kind == ui::ActionItem_Area) {
        step_ = Step_Press;
        return;
    }
    pointer_->button(screen_.window, Button(), GLFW_PRESS, 0);
    step_ = Step_Release;
    stepFrame_ = frame_;
}

// The windows of the items drawn last, but menus and lists (a popup a click opens goes with the next
// click; a box or a window stays).
std::vector<std::string> ScreenCrawl::WindowsDrawn() const {
    std::vector<std::string> windows;
    for (const Drawn& drawn : drawn_) {
        const ImGuiWindow* window = ImGui::FindWindowByName(items_[drawn.index].window.c_str());
        if (window != nullptr && (window->RootWindow->Flags & ImGuiWindowFlags_Popup) != 0 &&
            (window->RootWindow->Flags & ImGuiWindowFlags_Modal) == 0)
            continue;
        windows.push_back(WithoutInstanceNumbers(items_[drawn.index].window));
    }
    // A box over the whole screen with nothing to click is a window too, and so is a cover that takes
    // the screen's input (a file chooser up).
    if (const ImGuiWindow* modal = ImGui::GetTopMostPopupModal()) windows.push_back(modal->Name);
    if (covered_) windows.push_back("(covered)");
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    return windows;
}

void ScreenCrawl::Finish() {
    finished_ = true;
    glfwSetWindowShouldClose(screen_.window, GLFW_TRUE);
}

void ScreenCrawl::Aim() {
    if (frame_ >= screen_.frameLimit) {
        ADD_FAILURE() << "The crawl of the " << screen_.name << " ran out of frames (" << screen_.frameLimit << ").";
        Finish();
        return;
    }
    if (renderedInVisit_ < 2 || frame_ < waitUntil_) return;  // a window's first frame lays it out
    // The item sought is sought until it is clicked or given up: the clicks on the way to it open what
    // shows it, which a click elsewhere would close again.
    const bool pursued = target_ >= 0 && Wanted(items_[target_]);
    if (!pursued && lookDue_ && !CostlyNow()) {
        if (LookAgain()) return;
        lookDue_ = false;
        lookRounds_ += 1;
    }
    if (!pursued) {
        replay_.clear();  // the clicks made again were the last target's
        if (CostlyNow()) {
            // The screen came to draw at a cost in a visit that began without it: the items first seen
            // since are clicked, then a fresh visit of the kind begins without it.
            target_ = NextCostlyTarget();
            if (target_ < 0) {
                restarting_ = true;
                keepKind_ = true;
                glfwSetWindowShouldClose(screen_.window, GLFW_TRUE);
                Log("a fresh visit, without the cost", -1);
                return;
            }
        } else {
            target_ = NextTarget();
        }
    }
    if (target_ < 0) {
        if (++idleFrames_ < kIdleToFinish) return;
        // What is left was seen in another kind of visit, or a kind was never visited: one of that kind
        // is begun.
        for (int32_t kind = 0; kind < screen_.visitKinds; ++kind)
            if (KindLeft(kind) && kind != visitKind_) {
                restarting_ = true;
                glfwSetWindowShouldClose(screen_.window, GLFW_TRUE);
                Log("another kind of visit", -1);
                return;
            }
        // Nothing left on the screen to click, and nothing there shows what is left: the crawl is done.
        for (CrawlItem& item : items_)
            if (Wanted(item)) item.problem = "nothing on the screen at the end showed it again";
        Finish();
        return;
    }
    idleFrames_ = 0;
    CrawlItem& target = items_[target_];
    if (Clickable(target_)) {
        Press(target_, false);
        return;
    }
    // Not on the screen now. It, or the nearest of the items that showed it, whose window is drawn at
    // another scroll than where it was first seen, is scrolled back there (a page draws only what is in
    // sight).
    for (int32_t shown = target_, steps = 0; shown >= 0 && !Clickable(shown) && steps < 16;
         shown = items_[shown].opener, ++steps) {
        ImGuiWindow* window = ImGui::FindWindowByName(items_[shown].window.c_str());
        if (window == nullptr || !window->WasActive || std::fabs(window->Scroll.y - items_[shown].scrollY) <= 1.0f)
            continue;
        if (++target.reveals > kRevealsPerStage) break;
        ImGui::SetScrollY(window, items_[shown].scrollY);
        waitUntil_ = frame_ + 2;
        Log("scrolled back for", target_);
        return;
    }
    // After the last fresh start, the clicks of its own visit before it was seen are made again.
    // A menu's title is not clicked again (a second click closes it): an entry, or any click not on
    // the screen, is shown again as the target is, through what showed it.
    while (replayed_ < replay_.size()) {
        const int32_t next = replay_[replayed_].item;
        const ImGuiID nextInstance = replay_[replayed_].instance;
        if (next == target_ || items_[next].leftTheScreen || items_[next].kind == ui::ActionItem_Menu) {
            ++replayed_;
            continue;
        }
        if (Clickable(next)) {
            ++replayed_;
            replayReveals_ = 0;
            Press(next, true, nextInstance);
            return;
        }
        ImGuiID showerInstance = 0;
        const int32_t shower = RevealerOf(next, &showerInstance);
        if (shower >= 0 && replayReveals_ < kRevealsPerStage) {
            ++replayReveals_;
            Press(shower, true, showerInstance);
            return;
        }
        ++replayed_;
        replayReveals_ = 0;
        Log("replay skips", next);
    }
    // Else the nearest of the items that showed it that is on the screen is clicked; when that did not
    // show it (a tab chosen since, a row chosen again, a setting changed), a fresh visit is begun.
    // Drawn but not enabled, the click that enabled it is made again (or what shows that click's item).
    const bool drawnDisabled = DrawnNow(target_) != nullptr;
    ImGuiID instance = 0;
    int32_t revealer = kShownAtStart;
    if (++target.reveals <= kRevealsPerStage) {
        if (!drawnDisabled) {
            revealer = RevealerOf(target_, &instance);
        } else if (target.enabler >= 0 && Clickable(target.enabler)) {
            revealer = target.enabler;
            instance = target.enablerInstance;
        } else if (target.enabler >= 0) {
            revealer = RevealerOf(target.enabler, &instance);
        }
    }
    if (revealer == kShownAtStart) {
        // Nothing on the screen shows it: the visit ends (the close request made again until it does),
        // and the next, fresh, shows it or what leads to it.
        if (target.freshStarts >= kMaxFreshStarts) {
            target.problem = "the items that showed it once did not show it again, nor a fresh visit";
            Log(drawnDisabled ? "given up (drawn disabled)" : "given up", target_);
            return;
        }
        target.reveals = 0;
        target.freshStarts += 1;
        restarting_ = true;
        // The last click of its path, then all of them: what they set (a page, a tab, a switch, a
        // mission run) is what shows it.
        ReplayPathOf(target, target.freshStarts == kMaxFreshStarts       ? target.path.size()
                             : target.freshStarts == kMaxFreshStarts - 1 ? 1
                                                                         : 0);
        glfwSetWindowShouldClose(screen_.window, GLFW_TRUE);
        Log("fresh start for", target_);
        return;
    }
    if (revealer == kShownByClose) {
        glfwSetWindowShouldClose(screen_.window, GLFW_TRUE);
        revealingByClose_ = true;
        step_ = Step_AwaitClose;
        stepFrame_ = frame_;
        return;
    }
    Press(revealer, true, instance);
}

// The pointer brought to an item on the screen, or the item to the pointer's reach: scrolled into its
// window's sight, as the engineer's wheel would, or its window brought forward.
void ScreenCrawl::Press(int32_t index, bool reveal, ImGuiID instance) {
    CrawlItem& item = items_[index];
    const Drawn* drawn = DrawnNow(index, instance);
    if (drawn->visible && InSight(*drawn, item.window)) {
        // Another window over its place (a floating window over a docked one), or one a click on it met,
        // is not what the engineer clicks: its own window is brought forward first, as the engineer's click
        // on it would.
        if (ImGuiWindow* window = ImGui::FindWindowByName(item.window.c_str())) {
            ImGuiWindow* over = nullptr;
            ImGuiWindow* under = nullptr;
            ImGui::FindHoveredWindowEx(Centre(drawn->min, drawn->max), false, &over, &under);
            if (item.misses > 0 || (over != nullptr && over->RootWindow != window->RootWindow &&
                                    (over->RootWindow->Flags & ImGuiWindowFlags_Popup) == 0)) {
                ImGui::FocusWindow(window->RootWindow);
                ImGui::BringWindowToDisplayFront(window->RootWindow);
            }
        }
        MoveTo(index, reveal, instance);
        return;
    }
    ImGuiWindow* window = ImGui::FindWindowByName(item.window.c_str());
    const ImVec2 centre = Centre(drawn->min, drawn->max);
    if (window != nullptr)
        *log_ << frame_ << " out of sight at " << centre.x << "," << centre.y << " in a window at " << window->Pos.x
              << "," << window->Pos.y << " size " << window->Size.x << "x" << window->Size.y << " scroll "
              << window->Scroll.y << "/" << window->ScrollMax.y << "\n";
    if (window == nullptr || ++item.misses > kMaxMisses) {
        items_[target_].problem = reveal ? "what shows it stood outside its window's visible part and the window "
                                           "could not be scrolled to it"
                                         : "it stood outside its window's visible part and the window could not be "
                                           "scrolled to it";
        return;
    }
    ImGui::SetScrollY(window, window->Scroll.y + centre.y - (window->InnerClipRect.Min.y + window->InnerClipRect.Max.y) * 0.5f);
    ImGui::SetScrollX(window, window->Scroll.x + centre.x - (window->InnerClipRect.Min.x + window->InnerClipRect.Max.x) * 0.5f);
}

void ScreenCrawl::OnFrameStart() {
    frame_ += 1;
    // Whether the frame that first showed them drew at a cost, told now that the frame is whole.
    for (const int32_t index : newlySeen_) items_[index].seenCostly = screen_.costly();
    newlySeen_.clear();
    if (screen_.onFrameStart) screen_.onFrameStart(frame_);
    if (finished_ || restarting_) {
        app::testing::CloseAndQuitUnsaved(screen_.window);  // and the answer that quits, where a close keeps a question
        opener_ = kShownByClose;
        openerInstance_ = 0;
        return;
    }
    // The library takes one change of input a frame (a key's press, then its release, then a move):
    // the next is given once all before it were taken, so that each lands in the frame it is meant for.
    if (ImGui::GetCurrentContext()->InputEventsQueue.Size > 0) return;
    switch (step_) {
    case Step_Aim: Aim(); break;
    case Step_Press:
        pointer_->button(screen_.window, Button(), GLFW_PRESS, 0);
        Log("press", pressed_);
        step_ = Step_Release;
        stepFrame_ = frame_;
        break;
    case Step_Release: break;  // let go once the press is seen (OnRendered)
    case Step_DrawOn: {
        // The click acted in the frame after the press; the window draws on, then is asked to close.
        const int64_t clickFrame = stepFrame_ + 2;
        if (pressedReveal_) {
            // What the click shows is laid out unseen in the frame after it, and drawn in the next.
            if (frame_ >= clickFrame + 2) {
                step_ = Step_Aim;
                Aim();
            }
            break;
        }
        if (frame_ <= clickFrame + screen_.drawOnFrames) break;
        if (!screen_.closeAfterEveryClick && !covered_) {
            // What the click put up is laid out in the frame after it and drawn in the next: the windows
            // are told apart then.
            if (frame_ < clickFrame + 2) break;
            if (WindowsDrawn() == windowsBefore_) {
                step_ = Step_Aim;
                Aim();
                break;
            }
        }
        revealingByClose_ = false;
        RequestClose();
        break;
    }
    case Step_AwaitClose: {
        // What is drawn from the frame after the request on is the request's (what this frame draws
        // first is the click's).
        if (frame_ > stepFrame_) {
            opener_ = kShownByClose;
            openerInstance_ = 0;
        }
        // A cover went: what it waited for was ended, which answers the request.
        if (coveredAtClose_ && !covered_ && !(screen_.closeAnsweredOnScreen && screen_.closeAnsweredOnScreen())) {
            Log("answered: the cover went", -1);
            RestoreOpener();
            step_ = Step_Aim;
            break;
        }
        if (screen_.closeAnsweredOnScreen && screen_.closeAnsweredOnScreen()) {
            if (revealingByClose_) {
                step_ = Step_Aim;  // the prompt's items are on the screen from the frame after next
                waitUntil_ = frame_ + 2;
            } else if (screen_.escapeAfterClose) {
                Log("answered; Esc", -1);
                Key(GLFW_KEY_ESCAPE);
                step_ = Step_AfterClose;
                stepFrame_ = frame_;
            } else {
                RestoreOpener();
                step_ = Step_Aim;
            }
            break;
        }
        if (frame_ - stepFrame_ > screen_.closeFrames) {
            Log("close request not answered", -1);
            ADD_FAILURE() << "The " << screen_.name << " did not answer a close request within "
                          << screen_.closeFrames << " frames.";
            glfwSetWindowShouldClose(screen_.window, GLFW_FALSE);
            RestoreOpener();
            step_ = Step_Aim;
        }
        break;
    }
    case Step_AfterClose:
        // The prompt cancelled (the next item is sought from the frame after, which no longer draws it);
        // or the screen is ending (the close request stood: its box says what the end waits for), which
        // may take a while.
        if (!screen_.closeAnsweredOnScreen()) {
            RestoreOpener();
            step_ = Step_Aim;
        } else if (frame_ - stepFrame_ > screen_.endingFrames) {
            ADD_FAILURE() << "The " << screen_.name << " neither took Esc nor ended after a close request it answered.";
            Finish();
        }
        break;
    }
}

// What a newly seen item is shown by goes back to the last click aimed at an item (a prompt cancelled
// shows nothing of its own).
void ScreenCrawl::RestoreOpener() {
    opener_ = lastClicked_ >= 0 ? lastClicked_ : kShownAtStart;
    openerInstance_ = lastClicked_ >= 0 ? lastClickedInstance_ : 0;
}

void ScreenCrawl::RequestClose() {
    glfwSetWindowShouldClose(screen_.window, GLFW_TRUE);
    Log(covered_ ? "close request (covered)" : "close request", -1);
    coveredAtClose_ = covered_;
    step_ = Step_AwaitClose;
    stepFrame_ = frame_;
}

void ScreenCrawl::OnRendered() {
    // The crawl looks at no pixel, and the software driver's filling of the interface's triangles is
    // most of a frame's cost: the interface's draw lists (built, every item noted) are not handed on to
    // the GL back end, which makes no file call and runs no code of the program's. The program's own
    // drawing (the 3D view, the launcher's globe) and the back end's textures go on as ever.
    ImDrawData& drawData = *ImGui::GetDrawData();
    drawData.CmdLists.resize(0);
    drawData.CmdListsCount = drawData.TotalIdxCount = drawData.TotalVtxCount = 0;
    drawn_.swap(drawing_);
    drawing_.clear();
    renderedInVisit_ += 1;
    if (renderedInVisit_ == 2) costlyAtStart_ = screen_.costly && screen_.costly();
    // The pointer the crawl placed was dropped and the input is taken: a cover stands over the screen.
    covered_ = pressed_ >= 0 && !ImGui::IsMousePosValid() && ImGui::GetIO().WantCaptureMouse;
    for (const int32_t index : scrollNotes_)
        if (const ImGuiWindow* window = ImGui::FindWindowByName(items_[index].window.c_str()))
            items_[index].scrollY = window->Scroll.y;
    scrollNotes_.clear();
    if (step_ != Step_Release || frame_ != stepFrame_ + 1) return;
    // The press was taken in this frame: it reached the item when the item was under the pointer (no
    // window or box over it) or was made active by it.
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    CrawlItem& item = items_[pressed_];
    const ImGuiID id = pressedId_;
    bool reached = context.HoveredId == id || context.ActiveId == id ||
                   (context.LastActiveId == id && context.LastActiveIdTimer == 0.0f);
    if (item.kind == ui::ActionItem_Menu) reached = reached || ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
    if (item.kind == ui::ActionItem_ContextMenu) reached = true;  // a right click makes nothing active
    // A field of several parts (a number with its step buttons) is active in one of them.
    if (item.kind == ui::ActionItem_Field && context.ActiveIdWindow != nullptr)
        reached = reached || item.window == context.ActiveIdWindow->Name;
    pointer_->button(screen_.window, Button(), GLFW_RELEASE, 0);
    Log(reached ? "reached" : covered_ ? "covered" : "missed", pressed_);
    if (!reached && covered_) {
        // Not the item's fault: a cover took the press. A close request ends what the cover waits for.
        RequestClose();
        return;
    }
    if (!reached)
        *log_ << frame_ << "   under the pointer: "
              << (context.HoveredWindow != nullptr ? context.HoveredWindow->Name : "no window") << ", item "
              << context.HoveredId << " (" << id << " aimed at " << aimedAt_.x << "," << aimedAt_.y << ")\n";
    if (const ImGuiWindow* window = !reached ? ImGui::FindWindowByName(item.window.c_str()) : nullptr)
        *log_ << frame_ << "   its window at " << window->Pos.x << "," << window->Pos.y << " size " << window->Size.x
              << "x" << window->Size.y << ", clip " << window->ClipRect.Min.x << "," << window->ClipRect.Min.y << "-"
              << window->ClipRect.Max.x << "," << window->ClipRect.Max.y << "\n";
    if (!reached) {
        if (!pressedReveal_ && ++item.misses > kMaxMisses)
            item.problem = "a click on its place did not reach it (another window or a box stood over it)";
        // A list or a menu left open stands over it: Esc closes it, as the engineer's would.
        const ImGuiWindow* over = context.HoveredWindow != nullptr ? context.HoveredWindow->RootWindow : nullptr;
        if (over != nullptr && (over->Flags & ImGuiWindowFlags_Popup) != 0 &&
            item.window.rfind(over->Name, 0) != 0)
            Key(GLFW_KEY_ESCAPE);
        step_ = Step_Aim;
        return;
    }
    if (pressedReveal_) item.misses = 0;  // what shows others is aimed at afresh each time
    if (item.kind == ui::ActionItem_Choice) openList_ = pressed_;
    item.clicks += 1;
    visitPath_.push_back({pressed_, pressedId_});
    if (!pressedReveal_) {
        lastClicked_ = pressed_;
        lastClickedInstance_ = pressedId_;
    }
    opener_ = pressed_;
    openerInstance_ = pressedId_;
    step_ = Step_DrawOn;
}

void ScreenCrawl::VisitEnded() {
    visits_ += 1;
    *log_ << frame_ << " visit of kind " << visitKind_ << " ends\n";
    // The next visit is of the kind the item sought was seen in; else of the next kind that has items
    // left to click.
    const int32_t kinds = std::max(1, screen_.visitKinds);
    if (keepKind_) {
        keepKind_ = false;
    } else if (target_ >= 0 && items_[target_].clicks == 0 && items_[target_].problem.empty()) {
        visitKind_ = items_[target_].visitKind;
    } else {
        int32_t next = (visitKind_ + 1) % kinds;
        kindsVisited_ |= 1u << visitKind_;
        for (int32_t step = 1; step <= kinds; ++step) {
            const int32_t kind = (visitKind_ + step) % kinds;
            if (KindLeft(kind)) {
                next = kind;
                break;
            }
        }
        visitKind_ = next;
    }
    openList_ = -1;
    newlySeen_.clear();
    Log("visit ended", -1);
    // A click ended the loop: the item leaves the screen (a close request's end is its answer).
    if ((step_ == Step_Release || step_ == Step_DrawOn) && pressed_ >= 0 && items_[pressed_].clicks > 0)
        items_[pressed_].leftTheScreen = true;
    if (step_ == Step_Release) pointer_->button(screen_.window, Button(), GLFW_RELEASE, 0);
    if (step_ == Step_AwaitClose && revealingByClose_ && target_ >= 0) {
        // The close request that showed it was made over what the clicks before it had put up (a prompt):
        // the next visit makes the last of them again before the request, then all of them.
        CrawlItem& target = items_[target_];
        if (++target.freshStarts > kMaxFreshStarts) {
            target.problem = "it was shown by a close request, which ended the screen each time it was made again";
        } else {
            ReplayPathOf(target, target.freshStarts == kMaxFreshStarts ? target.path.size() : 1);
        }
    }
    step_ = Step_Aim;
    revealingByClose_ = false;
    restarting_ = false;
    visitPath_.clear();
    replayed_ = 0;
    replayReveals_ = 0;
    // The next visit starts afresh: what it shows before a click is the screen's own.
    lastClicked_ = -1;
    lastClickedInstance_ = 0;
    opener_ = kShownAtStart;
    openerInstance_ = 0;
    drawn_.clear();
    drawing_.clear();
    idleFrames_ = 0;
    renderedInVisit_ = 0;
}

void ScreenCrawl::ExpectEveryItemClicked() const {
    for (const CrawlItem& item : items_) {
        if (item.clicks > 0 || !item.everEnabled || LeftOut(item)) continue;
        const std::string opener = item.opener >= 0 ? Named(items_[item.opener])
                                                    : (item.opener == kShownByClose ? "a close request" : "the screen");
        ADD_FAILURE() << "The crawl of the " << screen_.name << " never clicked " << Named(item) << ", shown by "
                      << opener << (item.problem.empty() ? "" : ": " + item.problem) << ".";
    }
}

std::string ScreenCrawl::Summary() const {
    int32_t clicked = 0, neverEnabled = 0, left = 0, leftOut = 0;
    for (const CrawlItem& item : items_) {
        clicked += item.clicks > 0 ? 1 : 0;
        neverEnabled += item.everEnabled ? 0 : 1;
        left += item.leftTheScreen ? 1 : 0;
        leftOut += LeftOut(item) ? 1 : 0;
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "[Crawl] %s: %d of %d items clicked (%d never enabled, %d left out), %d left the screen; "
                  "%d visits, %lld frames",
                  screen_.name.c_str(), clicked, static_cast<int32_t>(items_.size()), neverEnabled, leftOut, left, visits_,
                  static_cast<long long>(frame_));
    return line;
}

void RunCrawl(LoopWindow& shell, ScreenCrawl& crawl, const std::function<void()>& visit) {
    ScriptedPointer pointer(shell.window);
    pointer.enter(shell.window, GLFW_TRUE);  // the pointer is the crawl's, not the X server's
    crawl.pointer_ = &pointer;
    crawl.keys_ = glfwSetKeyCallback(shell.window, nullptr);
    glfwSetKeyCallback(shell.window, crawl.keys_);
    ui::SetActionItemObserver(
        [](const ui::ActionItem& item, void* user) { static_cast<ScreenCrawl*>(user)->Note(item); }, &crawl);
    {
        const ScriptedFrames<ScreenCrawl> scripted(shell, crawl);
        int32_t emptyVisits = 0;
        while (!crawl.Finished()) {
            const int64_t before = crawl.Frames();
            visit();
            glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
            crawl.VisitEnded();
            emptyVisits = crawl.Frames() == before ? emptyVisits + 1 : 0;
            if (emptyVisits >= 3) {
                ADD_FAILURE() << "The " << crawl.screen_.name << " ended three visits without drawing a frame.";
                break;
            }
        }
    }
    glfwSetWindowShouldClose(shell.window, GLFW_FALSE);
    ui::SetActionItemObserver(nullptr, nullptr);
    crawl.trace_.reset();
    crawl.pointer_ = nullptr;
    // The items met, one a line, and what the crawl did, frame by frame, kept under the build folder
    // (<build>/crawl/<screen>.txt and .log): what the crawl drove, to read after a run.
    crawl.log_->flush();
    platform::testing::KeepCopyForALook(crawl.logPath_, "crawl", crawl.screen_.name + ".log");
    std::ostringstream list;
    list << crawl.Summary() << "\n";
    for (const CrawlItem& item : crawl.items_)
        list << (item.clicks > 0 ? "clicked " : item.everEnabled ? "MISSED  " : "disabled")
             << (item.leftTheScreen ? " leaves " : "        ") << Named(item) << " shown by "
             << (item.opener >= 0 ? Named(crawl.items_[item.opener]) : item.opener == kShownByClose ? "a close" : "the start")
             << (item.problem.empty() ? "" : " -- " + item.problem) << "\n";
    platform::testing::KeepForALook("crawl", crawl.screen_.name + ".txt", list.str());
}

}  // namespace tavrin::app::testing
