#include "files/report_template.h"

#include "engine/core/ascii_text.h"
#include "files/whole_file.h"

#include <cstdio>

namespace tavrin::files {

using engine::core::TrimWhitespace;

namespace {

// Lookup for "if" and placeholders: the current row first (even an empty text counts), then the values.
const std::string* LookupName(std::string_view name, const ReportContext& context, const ReportRow* row) {
    if (row) {
        const auto found = row->find(name);
        if (found != row->end()) return &found->second;
    }
    const auto found = context.values.find(name);
    return found != context.values.end() ? &found->second : nullptr;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

TemplateDirective FindDirective(std::string_view text, size_t start) {
    TemplateDirective directive;
    if (text.size() < 5 || start > text.size() || text.size() - start < 5) return directive;
    const size_t open = text.find("<!--#", start);
    if (open == std::string_view::npos) return directive;
    const size_t close = text.find("-->", open + 5);
    if (close == std::string_view::npos) return directive;
    const std::string_view inner = TrimWhitespace(text.substr(open + 5, close - open - 5));
    const size_t blank = inner.find_first_of(" \t");
    directive.keyword = std::string(inner.substr(0, blank));
    if (blank != std::string_view::npos) directive.argument = std::string(TrimWhitespace(inner.substr(blank + 1)));
    directive.start = open;
    directive.end = close + 3;
    return directive;
}

TemplateBlockEnd FindBlockEnd(std::string_view text, size_t start) {
    TemplateBlockEnd block;
    int depth = 0;
    for (TemplateDirective d = FindDirective(text, start); d.start != kTemplateNone; d = FindDirective(text, d.end)) {
        if (d.keyword == "if" || d.keyword == "each") {
            ++depth;
        } else if (d.keyword == "end") {
            if (depth == 0) {
                block.endStart = d.start;
                block.endEnd = d.end;
                block.endKeyword = std::move(d.keyword);
                block.endArgument = std::move(d.argument);
                return block;
            }
            --depth;
        } else if (d.keyword == "else" && depth == 0) {
            block.elseStart = d.start;
            block.elseEnd = d.end;
            block.elseKeyword = d.keyword;
            block.elseArgument = d.argument;
        }
    }
    return block;
}

void ExpandPlaceholders(std::string& out, std::string_view text, const ReportContext& context, const ReportRow* row) {
    size_t a = 0;
    for (;;) {
        const size_t f = text.size() - a >= 2 ? text.find("{{", a) : std::string_view::npos;
        if (f == std::string_view::npos) break;
        const size_t g = text.find("}}", f);
        if (g == std::string_view::npos) break;
        out.append(text.substr(a, f - a));
        const bool raw = text.compare(f, 3, "{{{") == 0 && text.compare(g, 3, "}}}") == 0;
        const size_t nameStart = f + (raw ? 3 : 2);
        const std::string_view name = nameStart <= g ? TrimWhitespace(text.substr(nameStart, g - nameStart))
                                                     : std::string_view();
        if (const std::string* value = LookupName(name, context, row)) out += raw ? *value : HtmlEscape(*value);
        a = g + (raw ? 3 : 2);
    }
    out.append(text.substr(a));
}

void RenderTemplateBlock(std::string& out, std::string_view text, const ReportContext& context, const ReportRow* row) {
    size_t p = 0;
    TemplateDirective d = FindDirective(text, 0);
    while (d.start != kTemplateNone) {
        ExpandPlaceholders(out, text.substr(p, d.start - p), context, row);
        if (d.keyword == "if" || d.keyword == "each") {
            const TemplateBlockEnd block = FindBlockEnd(text, d.end);
            const size_t e = block.endStart != kTemplateNone ? block.endStart : text.size();
            const size_t next = block.endEnd != kTemplateNone ? block.endEnd : text.size();
            if (d.keyword == "if") {
                const std::string* value = LookupName(d.argument, context, row);
                const bool hasElse = block.elseStart != kTemplateNone;
                if (value && !value->empty()) {
                    const size_t stop = hasElse ? block.elseStart : e;
                    RenderTemplateBlock(out, text.substr(d.end, stop - d.end), context, row);
                } else if (hasElse) {
                    RenderTemplateBlock(out, text.substr(block.elseEnd, e - block.elseEnd), context, row);
                }
            } else {
                const auto list = context.lists.find(std::string_view(d.argument));
                if (list != context.lists.end()) {
                    const std::string_view body = text.substr(d.end, e - d.end);
                    for (const ReportRow& each : list->second) RenderTemplateBlock(out, body, context, &each);
                }
            }
            p = next;
        } else {
            p = d.end;  // stray "else"/"end" or an unknown keyword: dropped
        }
        d = FindDirective(text, p);
    }
    ExpandPlaceholders(out, text.substr(p), context, row);
}

std::string RenderTemplate(std::string_view templateText, const ReportContext& context) {
    std::string out;
    out.reserve(templateText.size() * 2);
    RenderTemplateBlock(out, templateText, context, nullptr);
    return out;
}

std::string FileDataUri(const char* path, const char* mimeType) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != WholeFileResult_Read || bytes.empty()) return {};
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "data:";
    out += mimeType ? mimeType : "application/octet-stream";
    out += ";base64,";
    out.reserve(out.size() + bytes.size() * 4 / 3 + 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void SetReportFlag(ReportContext& context, const char* name, bool flag) {
    std::string& value = context.values[name];
    value.clear();
    if (flag) value.push_back('1');
}

std::vector<ReportRow>& ReportList(ReportContext& context, const char* name) {
    return context.lists[name];
}

}  // namespace tavrin::files
