/*
 * Checks the report template language and the turning of a file into a data URI, each through a
 * table of inputs and expected texts. The rendering cases share one context, so changing an entry
 * there can shift several expected texts; the URI cases rewrite one file in a temporary folder.
 */
#include "files/report_template.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/files/file_test_helpers.h"

using namespace tavrin::files;

namespace {

ReportContext MakeContext() {
    ReportContext context;
    context.values["name"] = "<b>&x'";
    context.values["quote"] = "say \"hi\"";
    context.values["x"] = "outer";
    SetReportFlag(context, "yes", true);
    SetReportFlag(context, "no", false);
    std::vector<ReportRow>& rows = ReportList(context, "rows");
    rows.push_back({{"x", "1"}, {"flag", "1"}});
    // An empty value is false to an #if, as an absent key is: the flags "1", "" and "1" render as
    // yny.
    rows.push_back({{"x", "2"}, {"flag", ""}});
    rows.push_back({{"flag", "1"}});  // lacks x: falls back to the context's values
    // Called for its effect alone: it gives the context a list without rows, a different case from
    // "none", which is never set up.
    ReportList(context, "empty");
    return context;
}

}  // namespace

TEST(ReportTemplate, RendersTheLanguage) {
    struct Case { const char* name; const char* text; const char* expected; };
    // In an #if the last #else divides the branches and an earlier one prints nothing: 1, 2, 3
    // with two elses give "12" when true and "3" when false. In an #each an #else divides nothing,
    // so three rows give ABABAB.
    const Case kCases[] = {
        {"escaped placeholder", "{{name}}", "&lt;b&gt;&amp;x'"},
        {"blanks around name", "{{ name\t}}", "&lt;b&gt;&amp;x'"},
        {"raw placeholder", "{{{name}}}", "<b>&x'"},
        {"three open two close", "{{{name}}", ""},
        {"two open three close", "{{name}}}", "&lt;b&gt;&amp;x'}"},
        {"double quote escaped", "{{quote}}", "say &quot;hi&quot;"},
        {"empty name", "a{{}}b", "ab"},
        {"unknown name", "a{{nothing}}b", "ab"},
        {"unclosed placeholder", "a{{name", "a{{name"},
        {"if true", "<!--#if yes-->A<!--#else-->B<!--#end-->", "A"},
        {"if empty", "<!--#if no-->A<!--#else-->B<!--#end-->", "B"},
        {"if absent", "<!--#if absent-->A<!--#else-->B<!--#end-->", "B"},
        {"two elses true", "<!--#if yes-->1<!--#else-->2<!--#else-->3<!--#end-->", "12"},
        {"two elses false", "<!--#if no-->1<!--#else-->2<!--#else-->3<!--#end-->", "3"},
        {"nested if a b-false", "<!--#if yes-->x<!--#if no-->y<!--#else-->z<!--#end--><!--#else-->w<!--#end-->", "xz"},
        {"nested if a-false", "<!--#if no-->x<!--#if no-->y<!--#else-->z<!--#end--><!--#else-->w<!--#end-->", "w"},
        {"each", "<!--#each rows-->[{{x}}]<!--#end-->", "[1][2][outer]"},
        {"each empty list", "<!--#each empty-->[{{x}}]<!--#end-->", ""},
        {"each absent list", "<!--#each none-->[{{x}}]<!--#end-->", ""},
        {"each with else", "<!--#each rows-->A<!--#else-->B<!--#end-->", "ABABAB"},
        {"if on row flag", "<!--#each rows--><!--#if flag-->y<!--#else-->n<!--#end--><!--#end-->", "yny"},
        {"line feed after keyword", "a<!--#if\nflag-->b<!--#end-->c", "abc"},
        {"if without end", "a<!--#if yes-->b{{x}}", "abouter"},
        {"stray end and unknown", "a<!--#end-->b<!--#frobnicate x-->c", "abc"},
        {"unclosed directive", "a<!--#if yes b", "a<!--#if yes b"},
    };
    const ReportContext context = MakeContext();
    for (const Case& c : kCases) {
        EXPECT_EQ(RenderTemplate(c.text, context), c.expected) << c.name;
    }
}

TEST(ReportTemplate, FileDataUri) {
    const tavrin::files::testing::TempFolder folder("tavrin_data_uri");
    const std::filesystem::path path = folder.path / "data.bin";
    struct Case { const char* bytes; const char* mime; const char* expected; };
    // Base64 turns three bytes into four characters, so "abc", "ab" and "a" cover no, one and two
    // padding signs. A null type falls back to application/octet-stream, and an empty file gives
    // no URI at all, not a bare header.
    const Case kCases[] = {
        {"abc", "image/png", "data:image/png;base64,YWJj"},
        {"ab", nullptr, "data:application/octet-stream;base64,YWI="},
        {"a", "text/plain", "data:text/plain;base64,YQ=="},
        {"", "image/png", ""},
    };
    for (const Case& c : kCases) {
        // Opening with "wb" drops the previous case's bytes, and the close flushes the new ones
        // before FileDataUri reads the path.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(c.bytes, file);
        std::fclose(file);
        EXPECT_EQ(FileDataUri(path.c_str(), c.mime), c.expected) << c.bytes;
    }
    // With the file gone, the same path checks that a missing file gives an empty string too.
    std::filesystem::remove(path);
    EXPECT_EQ(FileDataUri(path.c_str(), "image/png"), "");
}
