// The report template language: "{{name}}" (HTML-escaped value), "{{{name}}}" (raw value, for ready
// markup such as the SVG chart and the logo), and directives written as HTML comments:
// "<!--#if name-->…<!--#else-->…<!--#end-->" and "<!--#each list-->…<!--#end-->", nestable.
// The engine works on bytes and never fails: unknown names render empty, stray directives vanish,
// unclosed placeholders and directives stay as text.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::files {

using ReportRow = std::map<std::string, std::string, std::less<>>;

// Values for placeholders and "if"; lists of rows for "each". A flag is "1" (true) or "" (false).
struct ReportContext {
    std::map<std::string, std::string, std::less<>> values;
    std::map<std::string, std::vector<ReportRow>, std::less<>> lists;
};

constexpr size_t kTemplateNone = static_cast<size_t>(-1);

struct TemplateDirective {
    size_t start = kTemplateNone;  // offset of "<!--#"
    size_t end = kTemplateNone;    // just behind "-->"
    std::string keyword;
    std::string argument;
};

struct TemplateBlockEnd {
    size_t elseStart = kTemplateNone, elseEnd = kTemplateNone;
    std::string elseKeyword, elseArgument;
    size_t endStart = kTemplateNone, endEnd = kTemplateNone;
    std::string endKeyword, endArgument;
};

std::string RenderTemplate(std::string_view templateText, const ReportContext& context);
void RenderTemplateBlock(std::string& out, std::string_view text, const ReportContext& context, const ReportRow* row);
void ExpandPlaceholders(std::string& out, std::string_view text, const ReportContext& context, const ReportRow* row);
TemplateDirective FindDirective(std::string_view text, size_t start);
TemplateBlockEnd FindBlockEnd(std::string_view text, size_t start);

std::string HtmlEscape(std::string_view text);
// "data:<mime>;base64,<content>" of a file, or "" when it is missing, unreadable or empty.
std::string FileDataUri(const char* path, const char* mimeType);
void SetReportFlag(ReportContext& context, const char* name, bool flag);
std::vector<ReportRow>& ReportList(ReportContext& context, const char* name);

}  // namespace tavrin::files
