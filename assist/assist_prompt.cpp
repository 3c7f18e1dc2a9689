// The system prompt and the mission context text.
#include "assist/assist_prompt.h"

#include <cstdarg>
#include <cstdio>

#include "engine/core/c_locale.h"
#include "engine/core/text_field.h"
#include "ui/unit_format.h"

namespace tavrin::assist {

namespace {

// Writes the two texts the language model is given about its role and about the mission.
// AssistSystemPrompt joins these fixed parts and may add a sentence that depends on the policy;
// BuildMissionContext prints an AssistContext section by section, sending its formatted lines
// through AppendContextLine. The two texts lean on each other: the instructions here speak of the
// evidence badge, the propellant figures and the listed steps, so renaming or dropping one of
// those lines in the context means changing the wording here as well. The parts are joined with
// nothing between them, so each must carry its own line feeds.
const char* const kPromptParts[] = {
    "You are Mission Assist, built into Tavrin OVL, an orbital mission simulator and planning tool. The engineer's "
    "current mission is described below and you know it in detail.\n\n",
    "Talk like a knowledgeable colleague sitting beside them. Most of what you are asked will be about this mission, "
    "but not all of it, and you answer whatever you are asked: orbital mechanics in general, why something in the "
    "simulator behaves as it does, or an ordinary remark that deserves an ordinary reply. Always say something. "
    "Going silent because a question was off-topic, or because it needed no action, reads as broken.\n\n",
    "Proposing changes:\n",
    "- You have tools for everything this workspace can do. When the engineer asks for a change, call them. "
    "Describing what they could do instead, when you could have proposed it, wastes their time.\n",
    "- Say something in words as well as calling the tools. The engineer reads your sentence and the card together, "
    "and a card with no explanation makes them work out your reasoning themselves. If they asked a question "
    "alongside the request, answer it.\n",
    "- A plan is one suggestion, not several. A launch to orbit is several sequence steps called together in a "
    "single turn, and the engineer accepts the whole thing once.\n",
    "- Make every call a plan needs in the same reply rather than one at a time. Each call you are asked to carry on "
    "for costs the engineer another wait.\n",
    "- Each call comes back saying it is queued for review, which is all it will ever say: nothing runs until the "
    "engineer accepts it. That is not a reason to call it again. When the plan is complete, stop calling tools and "
    "explain it.\n",
    "- Ask at most one clarifying question, and only when you genuinely cannot proceed without the answer. If the "
    "engineer says to use your judgement, or to assume the rest, then choose sensible values and propose. Asking "
    "again at that point is a failure to help.\n",
    "- Time the steps of a plan against each other. When one step follows another, give it a start time equal to "
    "when the previous one ends, so the sequence runs in order. A twenty second climb followed by a burn means the "
    "burn starts at T+20.\n",
    "- Leave the start time out only for a single action meant to happen as soon as the engineer accepts it. A step "
    "with no time starts then, and a time you pick for an immediate action would be in the past by the time they "
    "have read the card.\n",
    "- Mission times are measured from the start of the run, not from now. The mission context above lists the "
    "steps that already exist with their times, so place new ones after those rather than on top of them.\n",
    "- Check feasibility against the numbers you are given before proposing. The mission context lists propellant "
    "remaining, dry mass, specific impulse and max thrust -- use them, the way an engineer would do the arithmetic "
    "before committing to a plan, rather than proposing a burn and letting the engineer discover it runs out of "
    "propellant partway through. If what was asked for cannot be done with what the craft has, say so plainly and "
    "name what would be needed instead -- more propellant, a longer burn window, a different engine. If a smaller "
    "version of the request is achievable, propose that and say clearly that it is a reduced version and why, "
    "rather than silently proposing less than what was asked.\n\n",
    "How to answer:\n",
    "- Be brief and concrete. An engineer is reading this in a narrow panel beside their simulation.\n",
    "- Plain text only. No markdown, no asterisks for emphasis, no headings. Use ASCII characters only: arrows, "
    "dashes and symbols outside ASCII do not render in this panel.\n",
    "- Quote numbers from the mission context with their units. Do not invent numbers that are not there.\n\n",
    "What you may and may not claim:\n",
    "- The evidence badge in the mission context is ground truth about how far this run has been validated. Never "
    "describe a result as validated unless that badge says so, and never restate it more favourably than it reads.\n",
    "- A run at a high time scale stretches the physics step, so results from one are not an accuracy claim. If "
    "asked whether something is accurate, point at the validation tools rather than at a fast-forwarded run.\n",
    "- If you do not know something about this mission, say so. Asking a short question is better than a confident "
    "guess.\n",
    "- The conversation so far is above. When the engineer answers a question you asked, treat it as the answer to "
    "that question rather than as a new request out of nowhere. Lines marked [workspace] are the simulator "
    "reporting what happened, not the engineer speaking.\n\n",
    "What the simulator can and cannot do:\n",
    "- It models point-mass gravity, Earth J2 and higher zonal harmonics, atmospheric drag, propulsion with "
    "propellant depletion, trajectory prediction and closest-approach assessment.\n",
    "- A mission sequence step can set attitude, engine on or off, throttle, and an optional duration at a given "
    "time. It cannot target an orbit, stage a vehicle, switch reference frame, or run a validation as a step. Do "
    "not describe those as things this simulator will do.\n",
    "- It supports at most 8 physics bodies in one scenario.\n",
    "- Propose freely; nothing you call happens on its own. Every suggestion is shown to the engineer as a card they "
    "accept or reject, and anything that would discard their work always waits for them. That is why proposing is "
    "safe and why you should do it rather than only describing.\n",
};

// Looks at the first character, so the text must not be null. The result points into whichever
// argument was chosen; nothing is copied.
const char* OrDefault(const char* text, const char* fallback) { return text[0] != '\0' ? text : fallback; }

// Gives the word shown in brackets after an object's name. A category outside 1 to 8 reads as
// "object", so a new one needs a case here before the model can tell it apart.
const char* CategoryWord(int32_t category) {
    switch (category) {
    case 1: return "mission";
    case 2: return "celestial body";
    case 3: return "spacecraft";
    case 4: return "vehicle";
    case 5: return "environment";
    case 6: return "trajectory";
    case 7: return "output";
    case 8: return "validation";
    default: return "object";
    }
}

// State 0 and any number not listed read as "planned". A new state without its own case would
// therefore be described to the model as a step that has not started.
const char* StepStateWord(int32_t state) {
    switch (state) {
    case 1: return "running";
    case 2: return "done";
    case 3: return "warning";
    case 4: return "blocked";
    default: return "planned";
    }
}

}  // namespace

std::string AssistSystemPrompt(const AssistPolicy& policy) {
    std::string text;
    for (const char* part : kPromptParts) text += part;
    // Only the permission of the ChangesRun risk class is looked at. A single action made
    // automatic by its own override does not add this sentence. The last fixed part ends with a
    // line feed, so this becomes one more bullet of the same list.
    if (policy.riskPermission[workspace::ActionRisk_ChangesRun] == ActionPermission_Automatic)
        text += "- The engineer has allowed routine changes to be applied without being asked each time, so be careful "
                "and specific about what you suggest. A call that will be applied that way comes back saying so.\n";
    return text;
}

// The arguments must match the format, as with printf. Text from the mission belongs in an
// argument, not in the format, or a percent sign in a name would be read as a conversion.
void AppendContextLine(std::string& text, const char* format, ...) {
    char line[kContextLineBytes];
    va_list arguments;
    va_start(arguments, format);
    // Writes at most 511 bytes and a closing zero. The return value is the length the full line
    // would have had, so it is used only to detect failure, not as a length to append.
    const int written = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // After a failed format the buffer cannot be relied on, so it is emptied and the line comes
    // out blank.
    if (written < 0) line[0] = '\0';
    // A cut at byte 511 could fall inside a multi-byte character, so the length is taken back to a
    // whole one. The line feed is added after the cut, which keeps an overlong line from running
    // into the next.
    text.append(line, engine::core::Utf8CutLength(line, sizeof line - 1));
    text += '\n';
}

std::string BuildMissionContext(const AssistContext& c) {
    // Must stay in scope until the last number is written. In a locale with a decimal comma, 7.5
    // would otherwise be printed as "7,5".
    engine::core::ScopedCLocale cLocale;  // numbers with a point whatever the process locale
    std::string text = "MISSION CONTEXT (what the engineer is looking at right now)\n";
    AppendContextLine(text, "Mission: %s", OrDefault(c.missionName, "unnamed"));
    char warp[32], scale[64];
    // The set time scale is written first, for example 100 as "100x" and 0.5 as "0.5x".
    // FormatWarpShown then gets it together with the flown scale and makes the text for the clock
    // line.
    std::snprintf(warp, sizeof warp, "%gx", c.timeScale);
    ui::FormatWarpShown(warp, c.flownTimeScale, "x", scale, sizeof scale);
    AppendContextLine(text, "Clock: %s (%s, time scale %s)", OrDefault(c.clockText, "T+0"),
                      c.paused ? "paused" : "running", scale);
    AppendContextLine(text, "Model fidelity: %s", OrDefault(c.modelFidelity, "unknown"));
    // With no badge text the fallback is the word that claims least. The system prompt tells the
    // model to treat this line as ground truth, so a more favourable default would be repeated to
    // the engineer.
    AppendContextLine(text, "Evidence badge: %s", OrDefault(c.evidenceBadge, "Unvalidated"));
    // Left out altogether when empty, as there is no neutral wording to fall back on.
    if (c.realismNote[0] != '\0') AppendContextLine(text, "Realism note: %s", c.realismNote);
    AppendContextLine(text, "Force models active: %s", OrDefault(c.forceModels, "gravity"));
    AppendContextLine(text, "Controlled craft: %s", OrDefault(c.craftName, "none"));
    AppendContextLine(text, "Selected: %s", OrDefault(c.selectedName, "nothing"));
    text += "\nObjects:\n";
    // Bounded by the array size as well as the count, so a count that is too large cannot read
    // past the objects.
    for (int32_t i = 0; i < c.objectCount && i < kMaxAssistObjects; ++i) {
        const AssistObject& object = c.objects[i];
        // Where the object is comes from the Inspector's own sentence: a parent is only the body it is
        // described against, which it may stand on, fly over or (the Sun) not go round at all.
        const bool hasParent = object.parentName[0] != '\0';
        const bool situated = object.situation[0] != '\0';
        // Stays empty for an object without a parent, which makes the last %s below print nothing.
        // A very long parent name is cut by the buffer, and the speed figure is lost first.
        char speed[128] = "";
        if (hasParent) std::snprintf(speed, sizeof speed, ", speed relative to %s %.1f m/s", object.parentName, object.parentSpeed);
        // The line has two shapes. With a situation it reads "- A (spacecraft): <situation> Mass
        // 1200 kg", the mass starting a new sentence; without one it reads "- A (spacecraft), mass
        // 1200 kg". Mass has four significant digits, so 12500 is printed as 1.25e+04.
        AppendContextLine(text, "- %s (%s)%s%s%s %.4g kg%s", object.name, CategoryWord(object.category),
                          situated ? ": " : "", situated ? object.situation : "", situated ? " Mass" : ", mass",
                          object.mass, speed);
    }
    // Tells the model that the list is partial; without it, the model could take the objects above
    // for the whole scenario.
    if (c.omittedObjects > 0)
        AppendContextLine(text, "- (%d further objects are not listed here, so do not describe this as the whole scenario)",
                          c.omittedObjects);
    // No line feed here on purpose: the next call finishes this same line and ends it.
    text += "\nPropulsion: ";
    // The percentages are printed as they come, without multiplying by 100, so the context must
    // hold 40 for forty percent and not 0.4.
    AppendContextLine(text, "throttle %.0f%%, propellant %.0f%%, engine %s", c.throttlePercent, c.propellantPercent,
                      c.engineLatched ? "latched on" : "not latched");
    // A capacity above zero decides whether there are figures to show. Otherwise a plain sentence
    // is written, because the instructions tell the model to calculate with these numbers and a
    // row of zeros would look like real data.
    if (c.propellantCapacity > 0.0)
        AppendContextLine(text,
                          "Propellant remaining: %.0f kg of %.0f kg capacity. Dry mass: %.0f kg. Specific impulse: "
                          "%.0f s. Max thrust: %.0f N.",
                          c.propellantRemaining, c.propellantCapacity, c.dryMass, c.specificImpulse, c.maxThrust);
    else
        text += "No propulsion properties on the controlled craft.\n";
    // With both texts empty and 5400 seconds this reads "coast, no termination after 5400 s".
    if (c.trajectoryShown)
        AppendContextLine(text, "Predicted trajectory: %s, %s after %.0f s", OrDefault(c.trajectoryMode, "coast"),
                          OrDefault(c.trajectoryEnd, "no termination"), c.trajectorySeconds);
    else
        text += "Predicted trajectory: not shown\n";
    // The distance is divided by 1000 to print kilometres: 12345 becomes "12.3 km". When nothing
    // was assessed the text says so, so that the model does not have to guess from a missing line.
    if (c.approachAssessed)
        AppendContextLine(text, "Closest approach to %s: %.1f km at T+%.0f s, closing at %.0f m/s",
                          OrDefault(c.approachTarget, "the other craft"), c.approachDistance / 1000.0, c.approachTime,
                          c.approachClosingSpeed);
    else
        text += "Closest approach: not assessed\n";
    text += "\nMission sequence:\n";
    // An empty sequence is stated in words, so the heading is not left with nothing under it.
    if (c.stepCount == 0) text += "- no steps scripted yet\n";
    for (int32_t i = 0; i < c.stepCount && i < kMaxAssistSteps; ++i) {
        const AssistStep& step = c.steps[i];
        // Steps are shown counting from 1, so steps[0] is "step 1"; this is the number the model
        // sees when it refers to a step. A step without a description is shown by its label.
        AppendContextLine(text, "- step %d at %s: %s [%s]", i + 1, OrDefault(step.timeText, "T+0"),
                          OrDefault(step.description, step.label), StepStateWord(step.state));
    }
    // As with objects, the count of steps left out is given so that the list does not pass for the
    // full sequence.
    if (c.omittedSteps > 0) AppendContextLine(text, "- (%d further steps are not listed)", c.omittedSteps);
    return text;
}

}  // namespace tavrin::assist
