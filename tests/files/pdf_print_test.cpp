#include "files/pdf_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "files/text_file.h"
#include "platform/child_process.h"
#include "tests/platform/process_runs.h"
#include "tests/files/file_test_helpers.h"
#include "tests/platform/bounded_wait.h"
#include "tests/platform/loopback_http_server.h"

namespace fs = std::filesystem;
using namespace tavrin::files;
using tavrin::files::testing::ReadAll;
using tavrin::files::testing::TempFolder;

namespace {

void WriteScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

using tavrin::platform::testing::ProcessRuns;

}  // namespace

TEST(PdfPrint, FindsTheFirstBrowserInAbsolutePathEntries) {
    TempFolder folder("tavrin-browsers");
    fs::create_directories(folder.path / "a");
    fs::create_directories(folder.path / "b");
    WriteScript(folder.path / "a" / "chromium", "exit 0\n");
    WriteScript(folder.path / "b" / "google-chrome", "exit 0\n");
    std::ofstream(folder.path / "a" / "microsoft-edge") << "not executable";
    const std::string a = (folder.path / "a").string(), b = (folder.path / "b").string();
    struct Case { const char* name; std::string searchPath; std::string expected; };
    const Case kCases[] = {
        {"chrome before chromium", a + ":" + b, b + "/google-chrome"},
        {"only chromium", a, a + "/chromium"},
        {"non-executable edge skipped", a + ":/nonexistent", a + "/chromium"},
        {"relative entries skipped", "relative/dir:.", ""},
        {"empty path", "", ""},
    };
    for (const Case& c : kCases) EXPECT_EQ(FindBrowserExecutable(c.searchPath), c.expected) << c.name;
}

TEST(PdfPrint, ArgumentVectorAndFileUrl) {
    const std::string pdf = "/home/eng/My Reports/Mission \"Zeta\".pdf";
    const std::vector<std::string> asRoot =
        BuildHeadlessPrintArguments("/usr/bin/chromium", "/tmp/x y/r\xC3\xA9.html", pdf, "/tmp/p", true);
    const std::vector<std::string> asUser =
        BuildHeadlessPrintArguments("/usr/bin/chromium", "/tmp/x y/r\xC3\xA9.html", pdf, "/tmp/p", false);
    EXPECT_NE(std::find(asRoot.begin(), asRoot.end(), "--no-sandbox"), asRoot.end());
    EXPECT_EQ(std::find(asUser.begin(), asUser.end(), "--no-sandbox"), asUser.end());
    EXPECT_NE(std::find(asUser.begin(), asUser.end(), "--disable-background-networking"), asUser.end());
    EXPECT_NE(std::find(asUser.begin(), asUser.end(), "--headless"), asUser.end());
    // The path reaches the browser as one argument, unquoted and unchanged.
    EXPECT_NE(std::find(asUser.begin(), asUser.end(), "--print-to-pdf=" + pdf), asUser.end());
    EXPECT_EQ(asUser.back(), "file:///tmp/x%20y/r%C3%A9.html");
    EXPECT_EQ(PathToFileUrl("/a/b-c._~:d"), "file:///a/b-c._~:d");
}

// The printed page carries a policy that forbids scripts and requests, placed before anything the
// page loads; the browser sends whatever is still asked for to a proxy that is not there.
TEST(PdfPrint, PrintedPageForbidsScriptsAndRequests) {
    const std::string policy = kPrintContentPolicy;
    struct Case { const char* name; const char* html; const char* printed; };
    const std::string kPolicy = "{P}";
    const Case kCases[] = {
        {"plain head", "<!doctype html><html><head><meta charset=\"utf-8\">x", "<!doctype html><html><head>{P}<meta charset=\"utf-8\">x"},
        {"head in capitals with attributes", "<HTML><HEAD lang=\"en\"><script>", "<HTML><HEAD lang=\"en\">{P}<script>"},
        {"header is not head", "<header><head>", "<header><head>{P}"},
        {"no head", "<p>x</p>", "{P}<p>x</p>"},
        {"empty", "", "{P}"},
    };
    for (const Case& c : kCases) {
        std::string expected = c.printed;
        expected.replace(expected.find(kPolicy), kPolicy.size(), policy);
        EXPECT_EQ(WithPrintContentPolicy(c.html), expected) << c.name;
    }
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    const std::vector<std::string> args = BuildHeadlessPrintArguments("/usr/bin/chromium", "/tmp/r.html", "/tmp/r.pdf", "/tmp/p", false);
    EXPECT_NE(std::find(args.begin(), args.end(), "--proxy-server=127.0.0.1:9"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "--proxy-bypass-list=<-loopback>"), args.end());
}

// The program's own options, but a real browser is given minutes: on a loaded machine it may take
// longer to start than the program waits, which is no fault of what is tested.
namespace {
PdfPrintOptions BrowserGivenTime() {
    PdfPrintOptions options = DefaultPdfPrintOptions();
    options.timeoutSeconds = static_cast<int32_t>(tavrin::platform::testing::kHangSeconds);
    return options;
}
}  // namespace

// A layout file from elsewhere with a script and pictures on a server: printed, the script has not
// run and the server heard nothing.
TEST(PdfPrint, RealChromiumRunsNoScriptAndFetchesNothing) {
    const char* path = std::getenv("PATH");
    ASSERT_FALSE(FindBrowserExecutable(path ? path : "").empty()) << "printing needs a Chromium-based browser";
    tavrin::platform::testing::LoopbackHttpServer server(tavrin::platform::testing::LoopbackHttpServer::Mode::Reply,
                                                         "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    TempFolder folder("tavrin-pdf-closed");
    const fs::path target = folder.path / "report.pdf";
    const std::string port = std::to_string(server.Port());
    const std::string html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"http://127.0.0.1:" + port +
        "/s.css\"></head><body><h1>Plain Report</h1>"
        "<script>document.body.insertAdjacentHTML('beforeend', '<p>SCRIPT RAN</p>');"
        "fetch('http://127.0.0.1:" + port + "/fetch');</script>"
        "<img src=\"http://127.0.0.1:" + port + "/a.png\"><img src=\"http://localhost:" + port + "/b.png\">"
        "</body></html>";
    char message[256] = "";
    ASSERT_TRUE(PrintReportToPdf(html, target.c_str(), BrowserGivenTime(), message, sizeof message)) << message;
    const fs::path text = folder.path / "text.txt";
    const std::string pdfArg = target.string(), textArg = text.string();
    const char* args[] = {"pdftotext", pdfArg.c_str(), textArg.c_str(), nullptr};
    char childMessage[256];
    ASSERT_TRUE(tavrin::platform::RunChildProcess(args, childMessage, sizeof childMessage)) << childMessage;
    EXPECT_NE(ReadAll(text).find("Plain Report"), std::string::npos);
    EXPECT_EQ(ReadAll(text).find("SCRIPT RAN"), std::string::npos);
    const std::vector<std::string> requests = server.Requests();
    EXPECT_TRUE(requests.empty()) << requests.size() << " requests, the first: " << requests[0];
}

TEST(PdfPrint, HangingBrowserIsStoppedWithItsWholeGroup) {
    TempFolder folder("tavrin-pdf-hang");
    const fs::path pidFile = folder.path / "helper.pid";
    // A browser that starts a helper process and never finishes.
    WriteScript(folder.path / "hang-browser", "sleep 300 &\necho $! > '" + pidFile.string() + "'\nwait\n");
    const fs::path target = folder.path / "report.pdf";
    std::ofstream(target) << "%PDF-1.4 earlier report";
    PdfPrintOptions options = DefaultPdfPrintOptions();
    const std::string browser = (folder.path / "hang-browser").string();
    options.browserPath = browser.c_str();
    // The time-out runs from the browser's start: on a busy machine it may stop the browser before the
    // helper was started, which shows nothing. It is then doubled until the helper was there in time.
    std::string pidText;
    for (options.timeoutSeconds = 1; options.timeoutSeconds <= 64 && pidText.empty(); options.timeoutSeconds *= 2) {
        char message[256] = "";
        EXPECT_FALSE(PrintReportToPdf("<html></html>", target.c_str(), options, message, sizeof message));
        EXPECT_STREQ(message, "Making the PDF took too long and was stopped.");
        EXPECT_EQ(ReadAll(target), "%PDF-1.4 earlier report");
        pidText = ReadAll(pidFile);
    }
    ASSERT_FALSE(pidText.empty()) << "the browser never started its helper";
    const pid_t helper = static_cast<pid_t>(std::stol(pidText));
    using tavrin::platform::testing::kHangSeconds;
    tavrin::platform::testing::WaitUntil([&] { return !ProcessRuns(helper); }, kHangSeconds);
    EXPECT_FALSE(ProcessRuns(helper));
}

TEST(PdfPrint, FailuresSayWhyAndKeepTheEarlierPdf) {
    TempFolder folder("tavrin-pdf-fail");
    WriteScript(folder.path / "silent-browser", "exit 0\n");
    const fs::path target = folder.path / "report.pdf";
    std::ofstream(target) << "%PDF-1.4 earlier report";
    const std::string silent = (folder.path / "silent-browser").string();
    const std::string emptyFolder = (folder.path / "none").string();
    fs::create_directories(emptyFolder);
    struct Case { const char* name; PdfPrintOptions options; const char* target; const char* message; };
    const Case kCases[] = {
        {"no PDF written", {5, silent.c_str(), nullptr, nullptr, nullptr}, target.c_str(),
         "The browser ran but no PDF was written. Check that the folder can be written to."},
        {"no browser installed", {5, nullptr, emptyFolder.c_str(), nullptr, nullptr}, target.c_str(),
         "Making a PDF needs Microsoft Edge, Google Chrome or Chromium, and none was found. Export the HTML report "
         "and print it to PDF from any browser."},
        {"browser cannot start", {5, "/nonexistent/browser", nullptr, nullptr, nullptr}, target.c_str(),
         "The browser could not be started to make the PDF."},
    };
    for (const Case& c : kCases) {
        char message[256] = "";
        EXPECT_FALSE(PrintReportToPdf("<p>x</p>", c.target, c.options, message, sizeof message)) << c.name;
        EXPECT_STREQ(message, c.message) << c.name;
        EXPECT_EQ(ReadAll(target), "%PDF-1.4 earlier report") << c.name;
    }
}

TEST(PdfPrint, RealChromiumPrintsTheMissionName) {
    const char* path = std::getenv("PATH");
    if (FindBrowserExecutable(path ? path : "").empty()) GTEST_SKIP() << "no Chromium-based browser installed";
    TempFolder folder("tavrin-pdf-real");
    const fs::path target = folder.path / "Mission Report é.pdf";
    char message[256] = "";
    const std::string html =
        "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><h1>Kestrel Rendezvous</h1></body></html>";
    ASSERT_TRUE(PrintReportToPdf(html, target.c_str(), BrowserGivenTime(), message, sizeof message)) << message;
    EXPECT_EQ(ReadAll(target).substr(0, 5), "%PDF-");
    const fs::path text = folder.path / "text.txt";
    const std::string pdfArg = target.string(), textArg = text.string();
    const char* args[] = {"pdftotext", pdfArg.c_str(), textArg.c_str(), nullptr};
    char childMessage[256];
    ASSERT_TRUE(tavrin::platform::RunChildProcess(args, childMessage, sizeof childMessage)) << childMessage;
    EXPECT_NE(ReadAll(text).find("Kestrel Rendezvous"), std::string::npos);
    // Nothing of the private page or profile is left beside the PDF.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator{}), 2);
}

TEST(TextFile, WritesWholeOrKeepsTheOldFile) {
    TempFolder folder("tavrin-text-file");
    const fs::path target = folder.path / "report.html";
    char message[128] = "";
    ASSERT_TRUE(WriteTextFile(target.c_str(), "line\r\nnext\n", message, sizeof message));
    EXPECT_EQ(ReadAll(target), "line\r\nnext\n");
    EXPECT_FALSE(WriteTextFile((folder.path / "missing" / "r.html").c_str(), "x", message, sizeof message));
    EXPECT_STREQ(message, "The file could not be opened for writing. The folder does not exist.");
}

