// A small reader of CCSDS OEM 2.0 key-value text, written apart from the program's writer, that holds a
// file to the message's rules as it reads: the version line first; a header with CREATION_DATE and
// ORIGINATOR; every segment opened by META_START and closed by META_STOP, COMMENT lines only at the
// start of a metadata or data block, the required metadata keys present; data lines of an epoch and six
// numbers, epochs strictly increasing within a segment and inside START_TIME..STOP_TIME (and
// USEABLE_START_TIME..USEABLE_STOP_TIME inside those when given). Epochs are compared as text, which
// orders them because every date has the one fixed-width form "YYYY-MM-DDThh:mm:ss.ffffff".
#pragma once
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin::files::testing {

struct OemState {
    std::string epoch;
    double values[6];  // X, Y, Z km; VX, VY, VZ km/s
};

struct OemSegment {
    std::vector<std::string> comments;           // of the metadata block, in order
    std::map<std::string, std::string> metadata;
    std::vector<OemState> states;
};

struct OemMessage {
    std::vector<std::string> headerComments;
    std::map<std::string, std::string> header;
    std::vector<OemSegment> segments;
};

namespace oem_detail {

inline std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

inline bool SplitKeyValue(const std::string& line, std::string& key, std::string& value) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    key = Trim(line.substr(0, equals));
    value = Trim(line.substr(equals + 1));
    return !key.empty();
}

}  // namespace oem_detail

// False with the first broken rule (and its line number) in `problem`.
inline bool ReadOemMessage(const std::string& text, OemMessage& message, std::string& problem) {
    using oem_detail::SplitKeyValue;
    using oem_detail::Trim;
    enum Where { Version, Header, Metadata, Data } where = Version;
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    bool blockStart = false;  // nothing but comments read since the block began
    const auto fail = [&](const std::string& why) {
        problem = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, raw)) {
        ++number;
        const std::string line = Trim(raw);
        if (line.empty()) continue;
        const bool comment = line.rfind("COMMENT", 0) == 0;
        std::string key, value;
        if (where == Version) {
            if (!SplitKeyValue(line, key, value) || key != "CCSDS_OEM_VERS" || value != "2.0")
                return fail("the first line must be CCSDS_OEM_VERS = 2.0");
            where = Header;
            blockStart = true;
            continue;
        }
        if (line == "META_START") {
            if (where == Metadata) return fail("META_START inside a metadata block");
            if (where == Header && (!message.header.count("CREATION_DATE") || !message.header.count("ORIGINATOR")))
                return fail("the header lacks CREATION_DATE or ORIGINATOR");
            if (where == Data && message.segments.back().states.empty()) return fail("a segment without data");
            message.segments.emplace_back();
            where = Metadata;
            blockStart = true;
            continue;
        }
        if (line == "META_STOP") {
            if (where != Metadata) return fail("META_STOP outside a metadata block");
            const auto& meta = message.segments.back().metadata;
            for (const char* required : {"OBJECT_NAME", "OBJECT_ID", "CENTER_NAME", "REF_FRAME", "TIME_SYSTEM",
                                         "START_TIME", "STOP_TIME"})
                if (!meta.count(required)) return fail(std::string("the metadata lacks ") + required);
            where = Data;
            blockStart = true;
            continue;
        }
        if (comment) {
            if (!blockStart) return fail("a COMMENT after the block's first line");
            const std::string body = Trim(line.substr(7));
            if (where == Header) message.headerComments.push_back(body);
            else if (where == Metadata) message.segments.back().comments.push_back(body);
            continue;
        }
        blockStart = false;
        if (where == Header || where == Metadata) {
            if (!SplitKeyValue(line, key, value)) return fail("not a key = value line");
            auto& into = where == Header ? message.header : message.segments.back().metadata;
            if (into.count(key)) return fail("key " + key + " given twice");
            into[key] = value;
            continue;
        }
        OemState state{};
        std::istringstream fields(line);
        if (!(fields >> state.epoch)) return fail("an empty data line");
        for (double& v : state.values)
            if (!(fields >> v)) return fail("a data line without six numbers");
        std::string extra;
        if (fields >> extra) return fail("a data line with more than six numbers (no accelerations are written)");
        OemSegment& segment = message.segments.back();
        if (!segment.states.empty() && !(segment.states.back().epoch < state.epoch))
            return fail("epoch " + state.epoch + " does not follow " + segment.states.back().epoch);
        segment.states.push_back(state);
    }
    if (where == Version) return fail("an empty message");
    if (where == Metadata) return fail("the last segment's metadata is not closed");
    if (message.segments.empty() || message.segments.back().states.empty()) return fail("a segment without data");
    for (size_t i = 0; i < message.segments.size(); ++i) {
        const OemSegment& segment = message.segments[i];
        const std::string& start = segment.metadata.at("START_TIME");
        const std::string& stop = segment.metadata.at("STOP_TIME");
        const std::string where = "segment " + std::to_string(i + 1) + ": ";
        if (segment.states.front().epoch < start || stop < segment.states.back().epoch) {
            problem = where + "data outside START_TIME..STOP_TIME";
            return false;
        }
        const auto useStart = segment.metadata.find("USEABLE_START_TIME");
        const auto useStop = segment.metadata.find("USEABLE_STOP_TIME");
        if ((useStart != segment.metadata.end() && useStart->second < start) ||
            (useStop != segment.metadata.end() && stop < useStop->second)) {
            problem = where + "USEABLE times outside START_TIME..STOP_TIME";
            return false;
        }
    }
    return true;
}

}  // namespace tavrin::files::testing
