/*
 * Builds the JSON answers of the HTTP API and runs the server that sends them. A request passes
 * the rate limit, then the token check unless it asks for the status page, and then reaches a
 * route, which for the API calls the HttpApiBackend and writes its reply with Send. The free
 * functions are pieces from which such a backend can build its replies. A posted file goes through
 * a private folder and the plot file reader to the caller's add function. Start and Stop bracket
 * the serving thread; the server keeps only a reference to the backend, which must outlive it.
 */
#include "core/frame/http_api.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/control_panel.h"
#include "core/job/job_runner.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/work_log.h"
#include "core/platform/work_log_lines.h"
#include "core/plotfile/read_status.h"

namespace quorlax {
namespace {

using nlohmann::json;

// Texts from files and the machine may hold any bytes: invalid UTF-8 is replaced, never thrown.
std::string Dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ApiReply JsonReply(int status, const json& j) {
    return {status, Dump(j), "application/json"};
}

constexpr size_t kLogLines = 20;

// A posted file while it is read: in a folder of its own, made for it, under AppDir.
class PostedFile {
  public:
    // Path() left empty is the only sign of a failure. dir_ is set as soon as the folder exists,
    // so the destructor removes the folder even when the file could not be made or written.
    PostedFile(const std::string& appDir, const std::string& name, const std::string& body) {
        const std::string base = appDir + "http-incoming/";
        ::mkdir(base.c_str(), 0700);
        // mkdtemp replaces the X's in place with a unique ending, so two posts of the same name
        // get different folders. appDir is joined as it is and must end in '/'.
        std::string dir = base + "XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr) {
            return;
        }
        dir_ = dir;
        const std::string path = dir_ + "/" + name;
        // O_EXCL and O_NOFOLLOW make the open fail rather than write into an existing file or
        // through a symbolic link.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return;
        }
        const bool written = WriteAll(fd, body.data(), body.size());
        ::close(fd);
        if (written) {
            path_ = path;
        } else {
            ::unlink(path.c_str());
        }
    }
    // A copy would delete the file and folder while the other object still names them.
    PostedFile(const PostedFile&) = delete;
    PostedFile& operator=(const PostedFile&) = delete;
    // The file has to go first, since rmdir removes only an empty folder.
    ~PostedFile() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
        if (!dir_.empty()) {
            ::rmdir(dir_.c_str());
        }
    }
    const std::string& Path() const { return path_; }

  private:
    std::string dir_;
    std::string path_;
};

const char* ControlName(ApiControl what) {
    switch (what) {
        case ApiControl::Pause:
            return "pause";
        case ApiControl::Resume:
            return "resume";
        case ApiControl::Cancel:
            return "cancel";
    }
    return "";
}

}  // namespace

ApiReply ApiError(int status, std::string_view text) {
    return JsonReply(status, json{{"error", std::string(text)}});
}

std::string StatusJson(const ApiStatus& s) {
    json j{{"link", s.linkUp},         {"machineState", s.machineState},
           {"stateText", s.stateText}, {"head", {{"xMm", s.headXmm}, {"yMm", s.headYmm}}},
           {"autoWork", s.autoWork},   {"jobRunning", s.jobRunning}};
    // Without a worked page the whole "worked" member is null and any progress in s is left out;
    // with one, an unknown progress or time is null, which a reader can tell from 0.
    if (s.workedPage) {
        json w{{"name", *s.workedPage}, {"index", s.workedIndex}, {"copies", s.workedCopies}};
        w["progress"] = s.progress ? json(*s.progress) : json(nullptr);
        w["remainingSeconds"] = s.remainingSeconds ? json(*s.remainingSeconds) : json(nullptr);
        j["worked"] = std::move(w);
    } else {
        j["worked"] = nullptr;
    }
    return Dump(j);
}

ApiStatus CurrentStatus(const CQuorlaxDoc& doc, const CJobRunner& runner) {
    const CSettings& settings = Settings();
    ApiStatus st;
    // Loaded once, so that linkUp and the state text rest on the same value even if another thread
    // changes the link in between.
    const int linkUp = LinkUp.load();
    st.linkUp = linkUp != 0;
    st.machineState = MachineState.load();
    st.stateText = PanelStateText(linkUp, MachineState.load(), runner.AwaitingPanelConfirm());
    // Pulses divided by pulses per millimetre: 4000 pulses at 40 per mm give 100 mm. Without a
    // link the position stays 0, 0 instead of repeating an old one.
    if (st.linkUp) {
        st.headXmm = HeadPosX.load() / settings.XPulsePerMm.load();
        st.headYmm = HeadPosY.load() / settings.YPulsePerMm.load();
    }
    st.autoWork = settings.AutoStartWork.load() != 0;
    st.jobRunning = runner.JobThreadExists();
    const WorkedPage& worked = doc.Worked();
    if (worked.Active()) {
        st.workedPage = worked.Name();
        st.workedIndex = worked.IndexIn(doc.pages);
        st.workedCopies = worked.CopiesAtStart();
    }
    return st;
}

ApiJobs CurrentJobs(const CQuorlaxDoc& doc, const std::string& appDir) {
    ApiJobs jobs;
    jobs.pages = ApiPages(doc);
    jobs.heldFiles = HeldFileNames(appDir);
    jobs.logLines = LastLogLines(WorkLog().Path(), kLogLines);
    return jobs;
}

std::vector<ApiPage> ApiPages(const CQuorlaxDoc& doc) {
    std::vector<ApiPage> pages;
    pages.reserve(doc.pages.size());
    for (const COnePage* page : doc.pages) {
        pages.push_back(
            {JobListShownName(*page), JobListSizeText(*page), page->Copies, doc.Worked().Is(page)});
    }
    return pages;
}

// A held folder that cannot be opened gives an empty list, not an error.
std::vector<std::string> HeldFileNames(const std::string& appDir, size_t limit) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(HeldDir(appDir).c_str());
    if (dir == nullptr) {
        return names;
    }
    const std::string suffix = kHeldFileSuffix;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Strictly longer than the suffix: a file named by the suffix alone is not listed.
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    // Named after their local time: the name's order is the time's.
    std::sort(names.begin(), names.end());
    // The oldest names stand first, so the surplus is cut from the front: of 130 names with a
    // limit of 100, the first 30 go.
    if (names.size() > limit) {
        names.erase(names.begin(), names.end() - static_cast<std::ptrdiff_t>(limit));
    }
    return names;
}

std::vector<std::string> LastLogLines(const std::string& path, size_t count) {
    if (path.empty() || count == 0) {
        return {};
    }
    // Since only the tail of the file is read, long lines can give fewer than count.
    CWorkLogTail tail(path, 64 * 1024);
    std::vector<std::string> lines = tail.ReadNew();
    if (lines.size() > count) {
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    }
    return lines;
}

std::string JobsJson(const ApiJobs& jobs) {
    json pages = json::array();
    for (const ApiPage& p : jobs.pages) {
        pages.push_back(
            {{"name", p.name}, {"size", p.size}, {"copies", p.copies}, {"worked", p.worked}});
    }
    return Dump(json{{"pages", pages}, {"held", jobs.heldFiles}, {"log", jobs.logLines}});
}

// Works byte by byte: "../jobs/a b.plt" loses everything up to the last slash and becomes
// "a_b.plt". The result is a plain file name that PostedFile can append to its folder.
std::string UploadFileName(std::string_view requested) {
    if (const size_t slash = requested.find_last_of('/'); slash != std::string_view::npos) {
        requested.remove_prefix(slash + 1);
    }
    std::string name;
    for (char c : requested) {
        const auto u = static_cast<unsigned char>(c);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || u >= 0x80;
        // Each byte gives exactly one byte, so the cut falls at 100 bytes, perhaps inside a UTF-8
        // character; Dump replaces such a broken rest when the name is sent back.
        name += kept ? c : '_';
        if (name.size() >= 100) {
            break;
        }
    }
    // Leading dots go after the cut, so ".." ends up empty and becomes "upload.plt" instead of
    // naming the parent folder.
    while (!name.empty() && name.front() == '.') {
        name.erase(0, 1);
    }
    return name.empty() ? std::string("upload.plt") : name;
}

ApiReply AddJobReply(const std::string& name, int status, const AddFileReport& report) {
    // Status 0 means the file was added. report.why serves both ways: as the error of a refused
    // file, with a general text when it is empty, and as a notice beside a successful one.
    if (status != 0) {
        return JsonReply(
            422, json{{"file", name},
                      {"status", status},
                      {"error", report.why.empty() ? PickText("文件打开失败!", "File open failed!")
                                                   : report.why}});
    }
    json j{{"file", name}, {"pagesAdded", report.pagesAdded}};
    if (!report.why.empty()) {
        j["notice"] = report.why;
    }
    if (!report.readNotice.empty()) {
        j["readNotice"] = report.readNotice;
    }
    return JsonReply(201, j);
}

ApiReply AddPostedFile(const std::string& appDir, const std::string& name, const std::string& body,
                       const AddPrepared& add) {
    // One at a time: a posted file may be as large as the readers take.
    static std::mutex reading;
    // Held until add returns, so a slow add also keeps the next post waiting. Being declared
    // before file, the lock is released only after the posted file has been deleted.
    std::lock_guard<std::mutex> lock(reading);
    const std::string shown = UploadFileName(name);
    const PostedFile file(appDir, shown, body);
    if (file.Path().empty()) {
        return ApiError(500, "the file could not be kept for reading");
    }
    // Shared, so that an add which hands the work to another thread can let that thread hold the
    // pages too. The file on disk lasts only until this function returns.
    auto prepared = std::make_shared<PreparedPlotFile>(PreparePlotFile(file.Path()));
    if (prepared->status != 0) {
        return AddJobReply(shown, prepared->status, prepared->report);
    }
    return add(std::move(prepared), file.Path(), shown);
}

ApiReply AddPreparedToList(CQuorlaxDoc& doc, PreparedPlotFile& file, const std::string& path,
                           const std::string& name) {
    AddFileReport report;
    // Keep leaves the file on disk alone, because PostedFile deletes it. The prepared pages are
    // moved from, so the caller must not add them a second time.
    const int status = doc.AddPreparedPlotFile(std::move(file), path, AfterRead::Keep, report);
    return AddJobReply(name, status, report);
}

ControlDecision DecideControl(ApiControl what, uint8_t machineState, bool jobThread,
                              std::string_view body) {
    ControlDecision d;
    const char* refused = nullptr;
    switch (what) {
        case ApiControl::Pause:
            if (!PanelControlEnabled(kIdPauseWork, machineState, jobThread)) {
                refused = "no job is being worked that could be paused";
            }
            break;
        case ApiControl::Resume:
            // Resumes a paused job only: new work starts by the panel or automatic work.
            if (machineState != kStatePaused ||
                !PanelControlEnabled(kIdStartWork, machineState, jobThread)) {
                refused = "no paused job to resume";
            }
            break;
        case ApiControl::Cancel: {
            // Parsed without exceptions: an empty or broken body gives a discarded value, which is
            // no object. contains has to come before j["confirm"], as reading a missing key of a
            // const object is undefined. Only the boolean counts: {"confirm": 1} is refused.
            const json j = json::parse(body.begin(), body.end(), nullptr, false);
            const bool confirmed = j.is_object() && j.contains("confirm") &&
                                   j["confirm"].is_boolean() && j["confirm"].get<bool>();
            // Tested before the machine's state, so an unconfirmed cancel gets 400 whether or not
            // a job runs; 409 is left for a confirmed one that finds nothing to cancel.
            if (!confirmed) {
                d.reply = ApiError(400, "a cancel needs the body {\"confirm\": true}");
                return d;
            }
            if (!PanelControlEnabled(kIdCancelJob, machineState, jobThread)) {
                refused = "no job to cancel";
            }
            break;
        }
    }
    if (refused != nullptr) {
        d.reply = ApiError(409, refused);
        return d;
    }
    d.act = true;
    return d;
}

ApiReply ControlDone(ApiControl what) {
    return JsonReply(200, json{{"done", ControlName(what)}});
}

size_t MaxApiBody() {
    return static_cast<size_t>(kMaxPlotFileSize);
}

// Keeps httplib out of the header. It lives on the heap because the handlers capture a raw pointer
// to it, which must stay valid for as long as the server runs.
struct CHttpApiServer::Impl {
    Impl(HttpApiBackend& b, HttpSettings s, std::string t)
        : backend(b),
          settings(std::move(s)),
          token(std::move(t)),
          limit(settings.requestsPerMinute) {}
    HttpApiBackend& backend;
    HttpSettings settings;
    std::string token;
    RateLimit limit;
    httplib::Server server;
};

namespace {

void Send(httplib::Response& res, const ApiReply& reply) {
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType.c_str());
}

}  // namespace

CHttpApiServer::CHttpApiServer(HttpApiBackend& backend, HttpSettings settings, std::string token)
    : impl_(std::make_unique<Impl>(backend, std::move(settings), std::move(token))) {
    httplib::Server& s = impl_->server;
    Impl* impl = impl_.get();
    // With four workers the backend can be called from several threads at once. httplib takes
    // ownership of the queue made here.
    s.new_task_queue = [] { return new httplib::ThreadPool(4); };
    s.set_payload_max_length(MaxApiBody());
    // In seconds: a client that stalls would otherwise keep one of the four workers busy.
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);
    s.set_keep_alive_max_count(20);
    // Runs before the routes: Handled ends the request with the reply set here, Unhandled lets
    // routing go on.
    s.set_pre_routing_handler([impl](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        // Taken before the token is looked at, so requests with a wrong token and those for the
        // status page use up the same allowance.
        if (!impl->limit.Take()) {
            Send(res, ApiError(429, "too many requests"));
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.path == "/" && req.method == "GET") {
            return httplib::Server::HandlerResponse::Unhandled;  // the page holds no data
        }
        if (!BearerMatches(req.get_header_value("Authorization"), impl->token)) {
            res.set_header("WWW-Authenticate", "Bearer");
            Send(res, ApiError(401, "a valid token is needed (Authorization: Bearer <token>)"));
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.Get("/", [](const httplib::Request&, httplib::Response& res) {
        // Lets the page run its inline script and style, while its requests may go only to this
        // server.
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; script-src 'unsafe-inline' 'self'; style-src "
                       "'unsafe-inline'; connect-src 'self'");
        Send(res, {200, std::string(StatusPage()), "text/html; charset=utf-8"});
    });
    s.Get("/api/status", [impl](const httplib::Request&, httplib::Response& res) {
        Send(res, impl->backend.Status());
    });
    s.Get("/api/jobs", [impl](const httplib::Request&, httplib::Response& res) {
        Send(res, impl->backend.Jobs());
    });
    s.Post("/api/jobs", [impl](const httplib::Request& req, httplib::Response& res) {
        // Only a body above the limit is refused; one of exactly MaxApiBody bytes goes on to the
        // backend.
        if (req.body.size() > MaxApiBody()) {
            Send(res, ApiError(413, "the file is larger than the readers take"));
            return;
        }
        Send(res, impl->backend.AddJob(req.get_param_value("name"), req.body));
    });
    const std::pair<const char*, ApiControl> controls[] = {{"/api/pause", ApiControl::Pause},
                                                           {"/api/resume", ApiControl::Resume},
                                                           {"/api/cancel", ApiControl::Cancel}};
    for (const auto& [path, what] : controls) {
        // The init-capture copies the value: controls ends with the constructor, so a reference to
        // it would dangle when a request arrives.
        s.Post(path, [impl, what = what](const httplib::Request& req, httplib::Response& res) {
            Send(res, impl->backend.Control(what, req.body));
        });
    }
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // Replies that already have a body, such as those made by ApiError, stay as they are; a
        // bare refusal by the library gets a JSON text here.
        if (res.body.empty()) {
            const int status = res.status;
            const char* text = status == 413   ? "the body is too large"
                               : status == 404 ? "no such resource"
                               : status == 400 ? "bad request (a POST needs a Content-Length)"
                                               : "request refused";
            Send(res, ApiError(status, text));
        }
    });
}

// The serving thread and its handlers use impl_, so they must have ended before the members are
// destroyed.
CHttpApiServer::~CHttpApiServer() {
    Stop();
}

// Binds on the calling thread, so the port or the failure is known before a thread exists; only
// the serving loop runs on thread_. A call while already started returns true and changes nothing.
bool CHttpApiServer::Start(std::string* error) {
    if (thread_.joinable()) {
        return true;
    }
    httplib::Server& s = impl_->server;
    const HttpSettings& settings = impl_->settings;
    if (settings.port == 0) {
        port_ = s.bind_to_any_port(settings.address);
    } else if (s.bind_to_port(settings.address, settings.port)) {
        port_ = settings.port;
    } else {
        port_ = -1;
    }
    // Both ways of binding give -1 on failure; Port() then goes back to 0.
    if (port_ <= 0) {
        port_ = 0;
        if (error != nullptr) {
            *error = PickText("状态页无法监听 ", "The status page cannot listen on ") +
                     settings.address + ":" + std::to_string(settings.port);
        }
        return false;
    }
    thread_ = std::thread([&s] { s.listen_after_bind(); });
    // A stop before the server runs would be missed: it is running when Start returns.
    for (int i = 0; i < 500 && !s.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// joinable is false before Start and again after the join, so a repeated call does nothing. A
// request handler must not call this: the join would wait for the handler itself to finish.
void CHttpApiServer::Stop() {
    if (thread_.joinable()) {
        impl_->server.stop();
        thread_.join();
    }
}

bool CHttpApiServer::Running() const {
    return impl_->server.is_running();
}

}  // namespace quorlax
