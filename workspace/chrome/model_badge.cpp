/*
 * Condenses the snapshot's model settings into one line, which the craft panel of presentation
 * mode shows as its propagation row.
 */
#include "workspace/chrome/model_badge.h"

#include <cstring>

#include "workspace/core/snapshot.h"

namespace tavrin::workspace {

std::string ModelBadgeText(const WorkspaceSnapshot& snapshot) {
    const char* integrator = snapshot.integratorText;
    const char* comma = std::strchr(integrator, ',');
    std::string text(integrator, comma ? static_cast<size_t>(comma - integrator) : std::strlen(integrator));
    // Only a match at the start shortens a name; any other integrator keeps its text up to the
    // comma.
    if (text.rfind("Dormand-Prince", 0) == 0) text = "DP 5(4)";
    else if (text.rfind("Fehlberg", 0) == 0) text = "RKF 7(8)";
    else if (text.rfind("Semi-implicit", 0) == 0) text = "Euler";
    if (text.empty()) text = "-";
    // Empty and "Off" both count as no field. A field hides the J2 mark.
    if (snapshot.gravityFieldText[0] != '\0' && std::strcmp(snapshot.gravityFieldText, "Off") != 0) {
        text += "  \xC2\xB7  EGM96";
    } else if (snapshot.j2Enabled) {
        text += "  \xC2\xB7  J2";
    }
    if (snapshot.dragEnabled) text += "  \xC2\xB7  DRAG";
    return text;
}

}  // namespace tavrin::workspace
