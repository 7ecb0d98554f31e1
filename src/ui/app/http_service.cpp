#include "ui/app/http_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/command_ids.h"
#include "core/frame/control_panel.h"
#include "core/job/job_runner.h"
#include "core/link/link_state.h"
#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/work_log.h"
#include "ui/frame/job_feedback.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"

namespace quorlax {
namespace {

constexpr auto kWindowWait = std::chrono::seconds(30);
constexpr size_t kLogLines = 20;
// The window could not add a posted file yet: asked again shortly.
constexpr int kNotYet = -1;

// A posted file while it is read: in a folder of its own, made for it, under AppDir.
class UploadFile {
  public:
    UploadFile(const std::string& appDir, const std::string& name, const std::string& body) {
        const std::string base = appDir + "http-incoming/";
        ::mkdir(base.c_str(), 0700);
        std::string dir = base + "XXXXXX";
        if (::mkdtemp(dir.data()) == nullptr) {
            return;
        }
        dir_ = dir;
        const std::string path = dir_ + "/" + UploadFileName(name);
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
    UploadFile(const UploadFile&) = delete;
    UploadFile& operator=(const UploadFile&) = delete;
    ~UploadFile() {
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

}  // namespace

CHttpService::CHttpService(CMainFrame& frame) : frame_(frame) {}

CHttpService::~CHttpService() {
    Stop();
}

void CHttpService::Start() {
    const HttpSettings settings = LoadHttpSettings(Settings().AppDir);
    if (!settings.enabled || server_) {
        return;
    }
    std::string error;
    std::string token = LoadOrCreateApiToken(Settings().AppDir, &error);
    if (token.empty()) {
        ShowNotice(error, NoticeLevel::Warning);
        return;
    }
    auto server = std::make_unique<CHttpApiServer>(static_cast<HttpApiBackend&>(*this), settings,
                                                   std::move(token));
    if (!server->Start(&error)) {
        ShowNotice(error, NoticeLevel::Warning);
        return;
    }
    std::fprintf(stderr, "quorlax: status page on http://%s:%d/\n", settings.address.c_str(),
                 server->Port());
    server_ = std::move(server);
}

void CHttpService::Stop() {
    stopping_ = true;
    if (server_) {
        server_->Stop();
        server_.reset();
    }
}

ApiReply CHttpService::OnWindow(std::function<ApiReply()> f) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<ApiReply> reply;
    };
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        this,
        [this, pending, f = std::move(f)] {
            ApiReply reply = stopping_ ? ApiError(503, "the program is closing") : f();
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->reply = std::move(reply);
            pending->done.notify_all();
        },
        Qt::QueuedConnection);
    const auto until = std::chrono::steady_clock::now() + kWindowWait;
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->reply) {
        // The window thread may be waiting for this thread to end (Stop): never wait on it
        // then.
        if (stopping_ || std::chrono::steady_clock::now() > until) {
            return ApiError(503, "the window does not answer");
        }
        pending->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return *pending->reply;
}

ApiReply CHttpService::Status() {
    return OnWindow([this] {
        const CSettings& s = Settings();
        ApiStatus st;
        st.linkUp = LinkUp.load() != 0;
        st.machineState = MachineState.load();
        st.stateText = PanelStateText(LinkUp.load(), MachineState.load(),
                                      frame_.Runner().AwaitingPanelConfirm());
        if (st.linkUp) {
            st.headXmm = HeadPosX.load() / s.XPulsePerMm.load();
            st.headYmm = HeadPosY.load() / s.YPulsePerMm.load();
        }
        st.autoWork = s.AutoStartWork.load() != 0;
        st.jobRunning = frame_.Runner().JobThreadExists();
        const WorkedPage& worked = frame_.Doc().Worked();
        if (worked.Active()) {
            st.workedPage = worked.Name();
            st.workedIndex = worked.IndexIn(frame_.Doc().pages);
            st.workedCopies = worked.CopiesAtStart();
            if (const CJobTrack* track = frame_.Feedback()->Track()) {
                st.progress = track->Fraction();
                if (frame_.Feedback()->JobEstimate() > 0) {
                    st.remainingSeconds = frame_.Feedback()->RemainingSeconds();
                }
            }
        }
        return ApiReply{200, StatusJson(st)};
    });
}

ApiReply CHttpService::Jobs() {
    return OnWindow([this] {
        ApiJobs jobs;
        jobs.pages = ApiPages(frame_.Doc());
        jobs.heldFiles = HeldFileNames(Settings().AppDir);
        jobs.logLines = LastLogLines(WorkLog().Path(), kLogLines);
        return ApiReply{200, JobsJson(jobs)};
    });
}

ApiReply CHttpService::AddJob(const std::string& name, const std::string& body) {
    const UploadFile file(Settings().AppDir, name, body);
    if (file.Path().empty()) {
        return ApiError(500, "the file could not be kept for reading");
    }
    const std::string shown = UploadFileName(name);
    // Read beside the window, as the intake reads; only the pages are added on its thread.
    auto prepared = std::make_shared<PreparedPlotFile>(PreparePlotFile(file.Path()));
    if (prepared->status != 0) {
        return AddJobReply(shown, prepared->status, prepared->report);
    }
    for (;;) {
        ApiReply r = OnWindow([this, &file, &shown, prepared]() -> ApiReply {
            // Not while a job is being started, which may wait in a message box.
            if (!frame_.Handlers().MayTakeIntake()) {
                return ApiReply{kNotYet, {}};
            }
            AddFileReport report;
            const int status = frame_.Doc().AddPreparedPlotFile(std::move(*prepared), file.Path(),
                                                                AfterRead::Keep, report);
            frame_.JobList()->RefreshList();
            frame_.GraphicView()->ShowPage(0);
            frame_.GraphicView()->Redraw();
            return AddJobReply(shown, status, report);
        });
        if (r.status != kNotYet) {
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

ApiReply CHttpService::Control(ApiControl what, const std::string& body) {
    return OnWindow([this, what, body] {
        const ControlDecision d =
            DecideControl(what, MachineState.load(), frame_.Runner().JobThreadExists(), body);
        if (!d.act) {
            return d.reply;
        }
        switch (what) {
            case ApiControl::Pause:
            case ApiControl::Resume: {
                // As the panel's button: its command, when the window allows it now.
                const int id = what == ApiControl::Pause ? kCmdPauseWork : kCmdStartWork;
                QAction* action = frame_.CommandAction(id);
                if (action == nullptr || !action->isEnabled()) {
                    return ApiError(409, "the window does not take the command now");
                }
                action->trigger();
                break;
            }
            case ApiControl::Cancel:
                // Confirmed by the request's body, as the panel's question confirms it.
                frame_.Runner().OnCancelCommand();
                break;
        }
        return ControlDone(what);
    });
}

}  // namespace quorlax
