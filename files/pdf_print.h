// The PDF form of the mission report: an installed Chromium-based browser prints the HTML page
// headless. The page and the browser's profile live in a private folder of the program's own
// (platform/private_folder.h: "tavrin-pdf-XXXXXX", 0700, held while the print runs); the browser starts
// with an argument vector in a process group of its own and is stopped, group and all, when it runs past
// the limit, or when another thread bounds or stops it (the window's end). The PDF is printed inside the
// private folder, read, the folder removed, and only then written over the target, so a failed print
// never costs the engineer an earlier PDF, and a disk that hangs at the target's write leaves nothing of
// the print behind.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::platform {
struct AtomicWriteNote;
struct ChildStop;
}

namespace tavrin::files {

constexpr int32_t kPdfPrintTimeoutSeconds = 60;

// The kind of the private folders the print makes (platform/private_folder.h).
inline constexpr const char kPdfPrintFolderKind[] = "tavrin-pdf";

// The policy the printed page carries: no scripts, no requests; only its own inline styles and the
// pictures and fonts it holds as data.
inline constexpr const char kPrintContentPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
    "img-src data:; font-src data:\">";

struct PdfPrintOptions {
    int32_t timeoutSeconds;   // wait at most this long for the browser (60)
    const char* browserPath;  // a browser to use instead of searching PATH; null searches
    const char* searchPath;   // the PATH-style list to search; null uses the environment's PATH
    platform::AtomicWriteNote* note;  // told what stood at the target and how far its write went; may be null
    platform::ChildStop* stop;        // another thread's bound or stop of the browser; may be null
};

PdfPrintOptions DefaultPdfPrintOptions();

// Prints the report's HTML text to `pdfPath`. False with one sentence in `message`.
bool PrintReportToPdf(std::string_view html, const char* pdfPath, char* message, size_t messageSize);
bool PrintReportToPdf(std::string_view html, const char* pdfPath, const PdfPrintOptions& options, char* message,
                      size_t messageSize);

// Runs the browser on an HTML file; true when a non-empty PDF exists at `pdfPath` afterwards. `stop`:
// another thread's bound or stop of the browser (may be null).
bool PrintHtmlToPdf(const char* browserPath, const char* htmlPath, const char* pdfPath, const char* profileFolder,
                    int32_t timeoutSeconds, char* message, size_t messageSize, platform::ChildStop* stop = nullptr);

// The first of microsoft-edge, google-chrome and chromium found as an executable file in an absolute
// entry of `searchPath` (relative entries are skipped: they would depend on the working folder).
// Empty when none is installed.
std::string FindBrowserExecutable(std::string_view searchPath);

// The browser's argument vector (without the terminating null): headless, no first-run, no extensions,
// no background networking, every request sent to a proxy that is not there, the
// private profile, no header or footer, and --no-sandbox only when
// running as root (Chromium refuses to start as root otherwise).
std::vector<std::string> BuildHeadlessPrintArguments(const std::string& browserPath, const std::string& htmlPath,
                                                     const std::string& pdfPath, const std::string& profileFolder,
                                                     bool runningAsRoot);

// The page as it is printed: kPrintContentPolicy right after the opening <head> tag, or first when
// the page has none.
std::string WithPrintContentPolicy(std::string_view html);

// "file:///" URL of an absolute form of the path, every byte but letters, digits and "-._~/:" as %XX.
std::string PathToFileUrl(const char* path);

}  // namespace tavrin::files
