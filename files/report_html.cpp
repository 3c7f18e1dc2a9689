#include "files/report_html.h"

#include "files/report_format.h"
#include "files/whole_file.h"

namespace tavrin::files {
namespace {

constexpr const char* kBuiltInTemplate =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>{{mission}} - mission report</title></head>"
    "<body><h1>{{mission}}</h1>"
    "<p>Tavrin OVL {{version}}, written {{written_utc}} UTC. The report layout file was not found, so this is a "
    "plain listing.</p>"
    "<p>Start: {{start_utc}}. Elapsed: {{elapsed}}. Integrator: {{integrator}}. Gravity field: {{gravity_field}}. "
    "Zonal harmonics: {{zonal}}. Drag: {{drag}}. Further forces: {{further_forces}}. Sun and Moon gravity: "
    "{{sun_moon}}.</p>"
    "<table border=\"1\"><tr><th>Spacecraft</th><th>Altitude, km</th><th>Perigee, km</th><th>Apogee, km</th>"
    "<th>Inclination, deg</th></tr>"
    "<!--#each spacecraft--><tr><td>{{name}}</td><td>{{altitude}}</td><td>{{perigee}}</td><td>{{apogee}}</td>"
    "<td>{{inclination}}</td></tr><!--#end-->"
    "</table>"
    "<!--#if has_conjunction--><p>Closest approach: {{conj_between}}, {{conj_miss}} km, {{conj_tca}}.</p>"
    "<!--#end-->"
    "</body></html>";

// A cell with no figure to show.
constexpr const char* kNoValue = "—";

const std::string& OrDefault(const std::string& text, const std::string& fallback) {
    return text.empty() ? fallback : text;
}

void FillCraftRows(ReportContext& context, const ReportSnapshot& snapshot) {
    std::vector<ReportRow>& rows = ReportList(context, "spacecraft");
    for (const ReportCraftRow& craft : snapshot.craft) {
        ReportRow row;
        row["name"] = craft.name;
        row["parent"] = craft.parent;
        row["altitude"] = FormatFixed(craft.altitudeKm, 3);
        row["speed"] = FormatFixed(craft.speed, 2);
        row["mass"] = FormatFixed(craft.mass, 1);
        row["closed"] = craft.closed ? "1" : "";
        row["perigee"] = craft.noApsides ? kNoValue : FormatFixed(craft.perigeeKm, 3);
        row["apogee"] = craft.noApsides ? kNoValue : FormatFixed(craft.apogeeKm, 3);
        row["period"] = FormatFixed(craft.periodMinutes, 2);
        row["eccentricity"] = FormatFixed(craft.eccentricity, 6);
        row["inclination"] = FormatFixed(craft.inclinationDegrees, 4);
        row["raan"] = FormatFixed(craft.raanDegrees, 4);
        row["arg_perigee"] = FormatFixed(craft.argumentOfPerigeeDegrees, 4);
        rows.push_back(std::move(row));
    }
}

void FillTextRows(ReportContext& context, const char* list, const std::vector<ReportTextRow>& source,
                  const char* a, const char* b, const char* c, const char* d) {
    std::vector<ReportRow>& rows = ReportList(context, list);
    for (const ReportTextRow& text : source) rows.push_back({{a, text.first}, {b, text.second}, {c, text.third}, {d, text.fourth}});
}

}  // namespace

const char* BuiltInReportTemplate() { return kBuiltInTemplate; }

ReportContext FillReportValues(const ReportSnapshot& s) {
    ReportContext context;
    auto& v = context.values;
    v["mission"] = s.mission;
    v["version"] = s.version;
    v["written_utc"] = s.writtenUtc;
    v["start_utc"] = s.startUtc;
    v["now_utc"] = s.nowUtc;
    v["elapsed"] = FormatElapsed(s.elapsed);
    SetReportFlag(context, "dated", s.hasStartDate);
    SetReportFlag(context, "custom_values", !s.realWorldDefaults);
    v["realism_note"] = s.realismNote;
    const bool withinField = !s.gravityField.empty() && s.gravityField != "Off";
    v["zonal"] = withinField ? "Within the gravity field" : (s.zonalOn ? "On" : "Off");
    v["integrator"] = OrDefault(s.integrator, "Not recorded");
    v["gravity_field"] = OrDefault(s.gravityField, "Off");
    v["further_forces"] = OrDefault(s.furtherForces, "None");
    v["drag"] = !s.dragOn                     ? std::string("Off")
                : s.craftWithoutDrag.empty() ? std::string("On")
                                             : "On. " + s.craftWithoutDrag + ".";
    v["sun_moon"] = s.sunAndMoonPlaced ? "On, with both placed by date"
                                       : (s.hasStartDate ? "Off" : "Off. It needs a start date.");
    v["validation"] = s.validation;
    SetReportFlag(context, "has_spacecraft", !s.craft.empty());
    FillCraftRows(context, s);
    SetReportFlag(context, "has_propulsion", s.propellantCapacity > 0);
    v["controlled"] = s.controlled;
    v["propellant_capacity"] = FormatFixed(s.propellantCapacity, 2);
    v["propellant_remaining"] = FormatFixed(s.propellantRemaining, 2);
    v["propellant_used"] = FormatFixed(s.propellantCapacity - s.propellantRemaining, 2);
    v["delta_v"] = FormatFixed(s.deltaVUsed, 2);
    v["dry_mass"] = FormatFixed(s.dryMass, 2);
    v["isp"] = FormatFixed(s.specificImpulse, 1);
    SetReportFlag(context, "has_sequence", !s.sequence.empty());
    FillTextRows(context, "sequence", s.sequence, "time", "label", "detail", "status");
    SetReportFlag(context, "has_tle_sources", !s.tleSources.empty());
    FillTextRows(context, "tle_sources", s.tleSources, "craft", "satellite", "line1", "line2");
    v["altitude_chart"] = s.altitudeChart;
    v["chart_body"] = s.chartBody;
    SetReportFlag(context, "has_conjunction", s.hasConjunction);
    v["conj_status"] = OrDefault(s.conjunctionStatus, "No other vehicle to assess against.");
    v["conj_between"] = s.controlled + " and " + s.otherVehicle;
    v["conj_miss"] = FormatFixed(s.missDistanceKm, 3);
    std::string tca = FormatElapsed(s.timeOfClosestApproach);
    if (!s.closestApproachUtc.empty()) tca += "  (" + s.closestApproachUtc + " UTC)";
    v["conj_tca"] = tca;
    v["conj_speed"] = FormatFixed(s.relativeSpeed, 1);
    v["conj_horizon"] = s.searchHorizon > 0 ? FormatFixed(s.searchHorizon / 3600.0, 1) : std::string();
    v["conj_burns"] = !s.sequence.empty() ? "Yes, the mission sequence was flown in the search"
                                          : "No scripted steps to include";
    return context;
}

std::string RenderMissionReportFrom(const ReportSnapshot& snapshot, const char* layoutPath, const char* logoPath) {
    std::string layout;
    if (ReadWholeFile(layoutPath, layout) != WholeFileResult_Read || layout.empty()) layout = kBuiltInTemplate;
    ReportContext context = FillReportValues(snapshot);
    context.values["logo"] = FileDataUri(logoPath, "image/png");
    return RenderTemplate(layout, context);
}

std::string RenderMissionReport(const ReportSnapshot& snapshot) {
    return RenderMissionReportFrom(snapshot, kReportLayoutPath, kReportLogoPath);
}

}  // namespace tavrin::files
