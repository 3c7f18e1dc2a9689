/*
 * Draws the Help menu and the About box, and opens pages of the maker's site. Web items build a
 * full link from a path and open it under the ticket in the screen's AboutBoxState. The About item
 * only sets a flag in that same record, and DrawAboutBox turns it into an open popup, so a screen
 * passes one record to both.
 */
#include "ui/help_about.h"

#include <cstdio>

#include <imgui.h>

#include "ui/action_items.h"
#include "ui/kit_controls.h"
#include "ui/palette.h"
#include "ui/web_links.h"

namespace tavrin::ui {

bool OpenHttpsLink(const char* link, WebLinkTicket& ticket) { return OpenWebLink(link, ticket); }

// Nothing is put between host and path, so the path brings its own leading slash.
static std::string SiteLink(const char* path) { return std::string(kWebSiteHost) + path; }

void OpenUrl(const char* text, WebLinkTicket& ticket) { OpenHttpsLink(SiteLink(text ? text : "").c_str(), ticket); }

void OpenVersionedLink(const char* text, WebLinkTicket& ticket) {
    // The version goes on after host and path are joined, and the path may already hold a query
    // such as "?topic=support".
    OpenHttpsLink(AppendVersionQuery(SiteLink(text ? text : "").c_str(), kAppVersionText).c_str(), ticket);
}

std::string AboutDetailsText() {
    char text[192];
    std::snprintf(text, sizeof text, "Tavrin OVL %s (%s), built %s", kAppVersionText, kReleaseChannelText, kBuildDateText);
    return text;
}

void DrawHelpMenu(AboutBoxState& about) {
    if (DrawMenuItem("User Guide", nullptr, false, true)) OpenUrl("/docs/tavrin-ovl/", about.link);
    ImGui::Separator();
    if (DrawMenuItem("Contact Support", nullptr, false, true)) OpenVersionedLink("/support/?topic=support", about.link);
    if (DrawMenuItem("Report a Problem", nullptr, false, true)) OpenVersionedLink("/support/?topic=problem", about.link);
    if (DrawMenuItem("Send Feedback", nullptr, false, true)) OpenVersionedLink("/support/?topic=feedback", about.link);
    ImGui::Separator();
    if (DrawMenuItem("My Account", nullptr, false, true)) OpenUrl("/portal/", about.link);
    if (DrawMenuItem("Tavrin Website", nullptr, false, true)) OpenUrl("/", about.link);
    ImGui::Separator();
    // Only a request: Dear ImGui ties a popup to the ID stack where it is opened, so DrawAboutBox
    // opens it at the level where it also begins it.
    if (DrawMenuItem("About Tavrin OVL", nullptr, false, true)) about.requested = true;
}

static void AboutRow(const char* label, const char* value) {
    ImGui::TextColored(MutedTextColor(), "%s", label);
    ImGui::SameLine(110);
    ImGui::TextWrapped("%s", value);
}

void DrawAboutBox(AboutBoxState& about) {
    // Clearing the request makes OpenPopup run once for each one, and clearing `copied` keeps an
    // earlier "Copied." from showing in a newly opened box.
    if (about.requested) {
        about.requested = false;
        about.copied = false;
        ImGui::OpenPopup("About Tavrin OVL");
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
    ImGui::SetNextWindowSize({420, 0});
    // The window takes its padding when it begins, so this is pushed ahead of it and popped on
    // both ways out.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {12, 12});
    // The title bar's close button: the library clears `open` and closes the popup when it is clicked.
    bool open = true;
    // When the popup is not showing, EndPopup must not be called; only the style push is undone.
    if (!KitBeginPopupModal("About Tavrin OVL", &open,
                            ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::PopStyleVar();
        return;
    }
    AboutRow("Version", kAppVersionText);
    AboutRow("Built", kBuildDateText);
    AboutRow("Release", kReleaseChannelText);
    ImGui::Separator();
    ImGui::PushStyleColor(ImGuiCol_Text, MutedTextColor());
    ImGui::TextWrapped("Tavrin OVL is early-access software. Check results that matter against an independent source.");
    ImGui::PopStyleColor();
    ImGui::Dummy({0, 4});
    if (DrawToggleButton("Copy details", false, {0, 0})) {
        ImGui::SetClipboardText(AboutDetailsText().c_str());
        about.copied = true;
    }
    ImGui::SameLine();
    // Drawing goes on after the close, so EndPopup and the style pop are still reached in this
    // frame.
    if (DrawToggleButton("Close", false, {0, 0})) ImGui::CloseCurrentPopup();
    if (about.copied) {
        ImGui::SameLine();
        ImGui::TextColored(SuccessColor(1.0f), "Copied.");
    }
    ImGui::EndPopup();
    ImGui::PopStyleVar();
}

}  // namespace tavrin::ui
