#include "ui/web_links.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/text_field.h"
#include "platform/child_process.h"
#include "platform/percent_encode.h"
#include "platform/shell.h"

namespace tavrin::ui {

namespace {

// The web links handed to the desktop and not yet taken back by their screens, each under its ticket:
// the screens' records are plain ones (the workspace's is copied whole), so they hold the number and
// this holds the watch. A ticket dropped with its record (a new visit) leaves its entry behind until
// newer links push it out, so the list never grows past a few.
struct WebLinkOpening {
    WebLinkTicket ticket;
    std::string link;
    platform::DetachedChildWatchPtr opener;  // null when refused at the start
    std::string failure;                     // why it did not open, when known at the start (a refused link)
};
struct WebLinkOpenings {
    std::mutex lock;
    std::vector<WebLinkOpening> entries;
    WebLinkTicket lastTicket;
};
constexpr size_t kMostWebLinkOpenings = 16;
WebLinkOpenings g_webLinkOpenings;

}  // namespace

bool IsHttpsLink(const char* link) {
    return link && std::strlen(link) >= 8 && std::memcmp(link, "https://", 8) == 0;
}

std::string AppendVersionQuery(const char* link, const char* version) {
    std::string result = link ? link : "";
    if (!version || !*version) return result;
    result += result.find('?') != std::string::npos ? "&version=" : "?version=";
    result += platform::PercentEncode(version, "-._");
    return result;
}

std::string WebLinkNotOpenedSentence(const char* link, const char* reason) {
    return std::string("The web page ") + (link ? link : "") + " could not be opened: " +
           engine::core::SentenceAfterColon(reason ? reason : "");
}

bool OpenWebLink(const char* link, WebLinkTicket& ticket) {
    WebLinkOpening opening{0, link ? link : "", nullptr, {}};
    bool started = false;
    if (!IsHttpsLink(link)) {
        opening.failure = WebLinkNotOpenedSentence(link, "Only https:// links are opened.");
    } else {
        // Started beside the frame: the opener is looked up in each folder of the search path, and one of
        // them may lie on a disk that does not answer. One that could not start is said when that lands.
        const char* args[] = {"xdg-open", link, nullptr};
        opening.opener = platform::StartDetachedChildBesideFrame(args);
        started = true;
    }
    std::lock_guard<std::mutex> hold(g_webLinkOpenings.lock);
    std::vector<WebLinkOpening>& entries = g_webLinkOpenings.entries;
    for (size_t i = 0; i < entries.size(); ++i)
        if (ticket != 0 && entries[i].ticket == ticket) {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (entries.size() >= kMostWebLinkOpenings) entries.erase(entries.begin());
    g_webLinkOpenings.lastTicket += 1;
    if (g_webLinkOpenings.lastTicket == 0) g_webLinkOpenings.lastTicket = 1;  // 0 means none
    opening.ticket = g_webLinkOpenings.lastTicket;
    ticket = opening.ticket;
    entries.push_back(std::move(opening));
    return started;
}

bool TakeWebLinkEnd(WebLinkTicket& ticket, std::string& sentence) {
    std::string link;
    return TakeWebLinkEnd(ticket, sentence, link);
}

bool TakeWebLinkEnd(WebLinkTicket& ticket, std::string& sentence, std::string& link) {
    sentence.clear();
    link.clear();
    if (ticket == 0) return false;
    std::lock_guard<std::mutex> hold(g_webLinkOpenings.lock);
    std::vector<WebLinkOpening>& entries = g_webLinkOpenings.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        WebLinkOpening& opening = entries[i];
        if (opening.ticket != ticket) continue;
        if (opening.failure.empty()) {
            platform::ChildProcessResult ending{};
            if (!platform::DetachedChildEnded(opening.opener.get(), ending)) return false;
            // The desktop found no browser for the link, or the one it started failed: the click did
            // nothing the engineer can see.
            const std::string reason = ending.started
                                           ? platform::DesktopOpenerEndSentence(ending, platform::DesktopOpened_WebPage)
                                           : std::string(platform::WebOpenerMissingSentence());
            if (!reason.empty()) sentence = WebLinkNotOpenedSentence(opening.link.c_str(), reason.c_str());
        } else {
            sentence = opening.failure;
        }
        link = opening.link;
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        ticket = 0;
        return true;
    }
    ticket = 0;  // pushed out by newer links: nothing more will be heard of it
    return false;
}

}  // namespace tavrin::ui
