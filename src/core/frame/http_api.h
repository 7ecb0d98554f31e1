#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/app/http_access.h"

namespace quorlax {

class CJobRunner;
class CQuorlaxDoc;
struct AddFileReport;
struct PreparedPlotFile;

// One answer of the API: a status code and a JSON body (or the status page).
struct ApiReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};
// {"error": text} with the status.
ApiReply ApiError(int status, std::string_view text);

// What GET /api/status tells.
struct ApiStatus {
    bool linkUp = false;
    int machineState = 0;
    std::string stateText;
    double headXmm = 0;
    double headYmm = 0;
    bool autoWork = false;
    bool jobRunning = false;
    // The page being worked (WorkedPage), while a job runs on a page of the list.
    std::optional<std::string> workedPage;
    long workedIndex = -1;
    int32_t workedCopies = 0;
    // The share of the job done (0..1) and the seconds left, when known.
    std::optional<double> progress;
    std::optional<double> remainingSeconds;
};
std::string StatusJson(const ApiStatus& s);
// The state as the link, the settings, the document and the runner tell it (no progress: the
// one who follows the job adds it).
ApiStatus CurrentStatus(const CQuorlaxDoc& doc, const CJobRunner& runner);

// What GET /api/jobs tells: the list's pages, the held files and the last lines of the work log.
struct ApiPage {
    std::string name;
    std::string size;  // "W*H" in whole millimetres, as the list shows it
    int32_t copies = 1;
    bool worked = false;
};
struct ApiJobs {
    std::vector<ApiPage> pages;
    std::vector<std::string> heldFiles;
    std::vector<std::string> logLines;
};
std::vector<ApiPage> ApiPages(const CQuorlaxDoc& doc);
// The names of the held files in appDir's held folder, oldest first, at most limit (the newest).
std::vector<std::string> HeldFileNames(const std::string& appDir, size_t limit = 100);
// The last count complete lines of the work log at path (read from its last 64 KiB).
std::vector<std::string> LastLogLines(const std::string& path, size_t count);
std::string JobsJson(const ApiJobs& jobs);
// The list's pages, the held files of appDir and the work log's last 20 lines.
ApiJobs CurrentJobs(const CQuorlaxDoc& doc, const std::string& appDir);

// POST /api/jobs: the file name the body is kept under while it is read, from the name the
// sender gave (its last path component; letters, digits, '.', '-', '_' and bytes above 0x7F
// kept, anything else made '_', at most 100 bytes, never starting with '.'), "upload.plt" when
// none is left.
std::string UploadFileName(std::string_view requested);
// The answer to an added file: 201 with the pages it gave, or 422 with the reader's reason.
ApiReply AddJobReply(const std::string& name, int status, const AddFileReport& report);

// POST /api/jobs beside the frame: keeps body in a new private folder under
// AppDir + "http-incoming/" under its UploadFileName, reads it there as the intake reads a file
// (one posted file at a time), and gives the pages read to add, on the caller's thread, with
// the file's path and name; a file the readers refuse is answered without add. The file and
// its folder go once add returns.
using AddPrepared = std::function<ApiReply(std::shared_ptr<PreparedPlotFile> file,
                                           const std::string& path, const std::string& name)>;
ApiReply AddPostedFile(const std::string& appDir, const std::string& name, const std::string& body,
                       const AddPrepared& add);
// The add-file sequence's second half on doc (the file kept where it is).
ApiReply AddPreparedToList(CQuorlaxDoc& doc, PreparedPlotFile& file, const std::string& path,
                           const std::string& name);

// POST /api/pause, /api/resume and /api/cancel act as the control panel's pause, start and
// cancel buttons, under the panel's rule (PanelControlEnabled); a cancel only with the body
// {"confirm": true}.
enum class ApiControl { Pause, Resume, Cancel };
struct ControlDecision {
    bool act = false;
    ApiReply reply;  // the refusal when not act
};
ControlDecision DecideControl(ApiControl what, uint8_t machineState, bool jobThread,
                              std::string_view body);
ApiReply ControlDone(ApiControl what);

// The status page served at "/" (resources/http/status.html, built in).
std::string_view StatusPage();

// What the server asks of the program it serves. Called on the server's threads.
class HttpApiBackend {
  public:
    virtual ~HttpApiBackend() = default;
    virtual ApiReply Status() = 0;
    virtual ApiReply Jobs() = 0;
    // name as the sender gave it (may be empty), body the file's bytes.
    virtual ApiReply AddJob(const std::string& name, const std::string& body) = 0;
    virtual ApiReply Control(ApiControl what, const std::string& body) = 0;
};

// The largest body taken: the plot file readers' limit (413 above it).
size_t MaxApiBody();

// The embedded HTTP server: every request but the status page needs the token as
// "Authorization: Bearer <token>" (401 without), bodies above MaxApiBody get 413, more than the
// settings' requests per minute 429.
class CHttpApiServer {
  public:
    CHttpApiServer(HttpApiBackend& backend, HttpSettings settings, std::string token);
    CHttpApiServer(const CHttpApiServer&) = delete;
    CHttpApiServer& operator=(const CHttpApiServer&) = delete;
    ~CHttpApiServer();

    // Binds to the settings' address and port (0: a free one) and serves on a thread of its
    // own. False with error set when it cannot bind.
    bool Start(std::string* error = nullptr);
    // Stops serving and waits for the server's threads. Idempotent.
    void Stop();
    int Port() const { return port_; }
    bool Running() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace quorlax
