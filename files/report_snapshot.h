// What every report about the open mission is written from: the HTML report and its PDF, and the
// closest-approach CSV. Filled once per report from the workspace's view of the mission; owns its texts.
#pragma once
#include <string>
#include <vector>

namespace tavrin::files {

// Sequence rows: time, label, detail, status. TLE source rows: craft, satellite, line 1, line 2.
struct ReportTextRow {
    std::string first, second, third, fourth;
};

struct ReportCraftRow {
    std::string name;
    std::string parent;             // the body it orbits, empty when none
    double altitudeKm = 0;          // above the parent's reference radius
    double speed = 0;               // m/s relative to the parent
    double mass = 0;                // kg
    bool closed = false;            // the orbit's elements are valid
    // Not in orbit by the rule every shown figure follows (InOrbitAbove: a closed path clear of the
    // parent's surface): perigee and apogee are 0 and the report shows a dash for them.
    bool noApsides = false;
    double perigeeKm = 0;
    double apogeeKm = 0;
    double periodMinutes = 0;
    double eccentricity = 0;
    double inclinationDegrees = 0;
    double raanDegrees = 0;
    double argumentOfPerigeeDegrees = 0;
};

struct ReportSnapshot {
    std::string mission;
    std::string version;
    bool hasStartDate = false;
    std::string startUtc;           // "YYYY-MM-DD hh:mm:ss"; empty without a start date
    std::string nowUtc;             // start plus elapsed; empty without a start date
    std::string writtenUtc;
    double elapsed = 0;             // s
    bool zonalOn = false;
    std::string integrator;
    std::string gravityField;
    std::string furtherForces;
    bool dragOn = false;
    std::string craftWithoutDrag;   // craft flown without drag while the mission flies with it, with why
    bool sunAndMoonPlaced = false;
    std::string validation;
    bool realWorldDefaults = true;
    std::string realismNote;
    std::vector<ReportCraftRow> craft;
    std::vector<ReportTextRow> sequence;
    bool hasPropulsion = false;
    std::string controlled;         // the craft the report is about
    double propellantRemaining = 0; // kg
    double propellantCapacity = 0;  // kg
    double dryMass = 0;             // kg
    double specificImpulse = 0;     // s
    double deltaVUsed = 0;          // m/s
    bool hasConjunction = false;
    std::string conjunctionStatus;
    std::string otherVehicle;
    double missDistanceKm = 0;
    double timeOfClosestApproach = 0;   // s from the mission's start
    std::string closestApproachUtc;     // empty without a result or a start date
    double relativeSpeed = 0;           // m/s
    double searchHorizon = 0;           // s
    bool sequenceInSearch = false;
    std::vector<ReportTextRow> tleSources;
    std::string altitudeChart;      // SVG markup, empty when there is no chart
    std::string chartBody;
};

}  // namespace tavrin::files
