/*
 * Turns the report's HTML into a PDF by way of a browser run on a temporary copy. PrintReportToPdf
 * picks the browser, writes the page with its content policy into a private folder, lets
 * PrintHtmlToPdf run the browser there, and reads the result into memory. The folder is removed
 * before the target is written, so from then on the bytes in memory are the only copy of the
 * print. A step that fails stops the ones after it, and its sentence in `message` is the one the
 * caller gets.
 */
#include "files/pdf_print.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "files/text_file.h"
#include "files/whole_file.h"
#include "platform/atomic_file.h"
#include "platform/child_process.h"
#include "platform/message.h"
#include "platform/private_folder.h"

namespace tavrin::files {
namespace {

// In order of preference: an earlier name wins wherever in the search path it lies.
constexpr const char* kBrowserNames[] = {"microsoft-edge", "google-chrome", "chromium"};

// stat follows links, so a link to a browser counts. The regular-file test keeps out folders,
// whose execute bit only means they may be entered.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// The nulls mean: search the environment's PATH, report nothing about the write, and let no other
// thread stop the browser.
PdfPrintOptions DefaultPdfPrintOptions() {
    return PdfPrintOptions{kPdfPrintTimeoutSeconds, nullptr, nullptr, nullptr, nullptr};
}

// The names are the outer loop, so the whole list is searched for one browser before the next is
// tried. With "/a:/b", chromium in /a and google-chrome in /b, the answer is "/b/google-chrome".
std::string FindBrowserExecutable(std::string_view searchPath) {
    for (const char* name : kBrowserNames) {
        size_t begin = 0;
        // `<=` lets the last entry end at the text's end: for "/usr/bin" `end` is 8, `begin`
        // becomes 9 and the loop stops. An empty list gives one empty entry, which is skipped.
        while (begin <= searchPath.size()) {
            size_t end = searchPath.find(':', begin);
            if (end == std::string_view::npos) end = searchPath.size();
            const std::string_view folder = searchPath.substr(begin, end - begin);
            // An empty entry, as in "/a::/b", stands for the working folder by PATH's convention,
            // so it is skipped like a relative one.
            if (!folder.empty() && folder[0] == '/') {
                std::string candidate(folder);
                if (candidate.back() != '/') candidate += '/';
                candidate += name;
                if (IsExecutableFile(candidate)) return candidate;
            }
            begin = end + 1;
        }
    }
    return {};
}

std::vector<std::string> BuildHeadlessPrintArguments(const std::string& browserPath, const std::string& htmlPath,
                                                     const std::string& pdfPath, const std::string& profileFolder,
                                                     bool runningAsRoot) {
    std::vector<std::string> args = {browserPath, "--headless", "--disable-gpu", "--no-first-run",
                                     "--disable-extensions"};
    if (runningAsRoot) args.push_back("--no-sandbox");
    args.push_back("--disable-background-networking");
    // The report needs neither scripts nor the network: a layout file from elsewhere must not run
    // code or fetch anything while it is printed. The page's content policy (WithPrintContentPolicy)
    // forbids scripts and requests; should a request still be made, it goes to a proxy that is not
    // there (loopback addresses included). (Switching scripts off in the browser's own settings
    // stops headless printing altogether.)
    args.push_back("--proxy-server=127.0.0.1:9");
    // Chromium goes around a proxy for loopback addresses by default; this entry takes that
    // exception away, so the line above holds for them too.
    args.push_back("--proxy-bypass-list=<-loopback>");
    args.push_back("--disable-component-update");
    args.push_back("--disable-sync");
    args.push_back("--no-default-browser-check");
    args.push_back("--user-data-dir=" + profileFolder);
    // Two spellings of the same switch, as Chromium renamed it; a browser passes over the one it
    // does not know.
    args.push_back("--no-pdf-header-footer");
    args.push_back("--print-to-pdf-no-header");
    args.push_back("--print-to-pdf=" + pdfPath);
    // The page goes last and as a URL, so a "#" or "%" in its path is not read as part of the
    // address syntax. The PDF path above is a plain file path and stays unescaped.
    args.push_back(PathToFileUrl(htmlPath.c_str()));
    return args;
}

// In "<html><head><title>" the tag opens at 6 and its ">" is at 11, so the policy goes in at 12.
// When no head tag is found, or it is never closed, `at` stays 0 and the policy comes first.
std::string WithPrintContentPolicy(std::string_view html) {
    // After the opening of <head> (any case, any attributes), so it holds before anything the page
    // loads; a page without one gets it first.
    size_t at = 0;
    for (size_t i = 0; i + 5 <= html.size(); ++i) {
        if (html[i] != '<') continue;
        std::string tag(html.substr(i + 1, 4));
        for (char& c : tag)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // The character after the name tells "<head>" from "<header>", where it is "e". At the
        // text's end it is a zero, which does not match either.
        const char after = i + 5 < html.size() ? html[i + 5] : '\0';
        if (tag != "head" || !(after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r')) continue;
        const size_t close = html.find('>', i);
        if (close != std::string_view::npos) at = close + 1;
        break;
    }
    std::string out;
    out.reserve(html.size() + sizeof kPrintContentPolicy);
    out.append(html.substr(0, at));
    out += kPrintContentPolicy;
    out.append(html.substr(at));
    return out;
}

// A path that cannot be made absolute is used as given, and null counts as empty. A space becomes
// "%20", and a letter of two UTF-8 bytes becomes two escapes, such as "%C3%A9".
std::string PathToFileUrl(const char* path) {
    std::string absolute = path ? path : "";
    std::error_code error;
    const std::filesystem::path made = std::filesystem::absolute(absolute, error);
    if (!error) absolute = made.string();
    std::string url = "file://";
    if (absolute.empty() || absolute[0] != '/') url += '/';
    for (const char c : absolute) {
        // Unsigned, since a negative char would be widened to more than two hex digits by the
        // format below.
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
        if (plain) {
            url += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            url += escape;
        }
    }
    return url;
}

// Expects the page to be written already and `profileFolder` to be the browser's alone, for it is
// deleted after the run however that ended. Whatever stood at `pdfPath` is lost even when the
// print fails, which is why PrintReportToPdf passes a path in its private folder.
bool PrintHtmlToPdf(const char* browserPath, const char* htmlPath, const char* pdfPath, const char* profileFolder,
                    int32_t timeoutSeconds, char* message, size_t messageSize, platform::ChildStop* stop) {
    std::error_code ignored;
    // Without this, a file left from an earlier print would pass the check at the end as the new
    // one.
    std::filesystem::remove(pdfPath, ignored);
    const std::vector<std::string> args =
        BuildHeadlessPrintArguments(browserPath, htmlPath, pdfPath, profileFolder, ::geteuid() == 0);
    // The pointers lead into the strings of `args`, which must stay alive and unchanged until the
    // browser has ended.
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    platform::ChildProcessOptions options{};
    options.timeoutSeconds = timeoutSeconds;
    options.ownProcessGroup = true;
    options.discardOutput = true;
    options.discardErrors = true;
    options.stop = stop;
    platform::ChildProcessResult result{};
    char childMessage[256];
    platform::RunChildProcess(argv.data(), options, result, childMessage, sizeof childMessage);
    std::filesystem::remove_all(profileFolder, ignored);
    // These tests come before the look at the file: a browser cut short may have left part of a
    // PDF, which must not count as a print.
    if (!result.started) {
        platform::SetMessage(message, messageSize, "The browser could not be started to make the PDF.");
        return false;
    }
    if (result.timedOut) {
        platform::SetMessage(message, messageSize, "Making the PDF took too long and was stopped.");
        return false;
    }
    if (result.stopped) {
        platform::SetMessage(message, messageSize, "Making the PDF was stopped: Tavrin was closing.");
        return false;
    }
    if (result.lost) {
        platform::SetMessage(message, messageSize, "The browser making the PDF was lost: it was ended before it finished.");
        return false;
    }
    // The file decides, not how the browser ended: a run that wrote nothing, or an empty file, is
    // a failure.
    struct stat info {};
    if (::stat(pdfPath, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) {
        platform::SetMessage(message, messageSize,
                             "The browser ran but no PDF was written. Check that the folder can be written to.");
        return false;
    }
    return true;
}

bool PrintReportToPdf(std::string_view html, const char* pdfPath, const PdfPrintOptions& options, char* message,
                      size_t messageSize) {
    if (!pdfPath || !*pdfPath) {
        platform::SetMessage(message, messageSize, "The file could not be opened for writing.");
        return false;
    }
    std::string browser;
    // A browser given by the caller is taken without a check; one that cannot run shows when it is
    // started.
    if (options.browserPath) {
        browser = options.browserPath;
    } else {
        const char* path = options.searchPath ? options.searchPath : std::getenv("PATH");
        browser = FindBrowserExecutable(path ? path : "");
    }
    if (browser.empty()) {
        platform::SetMessage(message, messageSize,
                             "Making a PDF needs Microsoft Edge, Google Chrome or Chromium, and none was found. "
                             "Export the HTML report and print it to PDF from any browser.");
        return false;
    }
    platform::PrivateFolder folder;
    if (!platform::MakePrivateFolder(kPdfPrintFolderKind, folder)) {
        platform::SetMessage(message, messageSize, "The file could not be opened for writing.");
        return false;
    }
    const std::string page = folder.path + "/report.tavrin-print.html";
    const std::string printed = folder.path + "/report.pdf";
    const std::string profile = folder.path + "/profile";
    // The browser runs only when the page was written; whichever step fails has already filled
    // `message`.
    bool ok = WriteTextFile(page.c_str(), WithPrintContentPolicy(html), message, messageSize) &&
              PrintHtmlToPdf(browser.c_str(), page.c_str(), printed.c_str(), profile.c_str(), options.timeoutSeconds,
                             message, messageSize, options.stop);
    std::string bytes, reason;
    const bool read = ok && ReadWholeFile(printed.c_str(), bytes) == WholeFileResult_Read && !bytes.empty();
    // Gone before the engineer's folder is written: a disk that hangs there keeps nothing of the print.
    platform::RemovePrivateFolder(folder);
    if (!ok) return false;
    // A print that could not be read back ends here before the target is touched.
    if (!read || !platform::TryWriteFileAtomically(pdfPath, bytes, reason, options.note)) {
        platform::SetMessage(message, messageSize, "The file could not be written. " + reason);
        return false;
    }
    return true;
}

bool PrintReportToPdf(std::string_view html, const char* pdfPath, char* message, size_t messageSize) {
    return PrintReportToPdf(html, pdfPath, DefaultPdfPrintOptions(), message, messageSize);
}

}  // namespace tavrin::files
