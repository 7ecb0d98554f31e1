/*
 * Serves the status page's requests by turning each into a function that runs on the window
 * thread, while the server's thread blocks for the reply. OnWindow is the one crossing between the
 * threads: the status, job list, control and add-file handlers go through it, so the frame,
 * document and runner are touched on the window thread only. Adding a file may cross several
 * times, until the window is free to take it. Start and Stop bracket this, and stopping_ is the
 * flag by which waiting requests learn that the window thread will not come to them.
 */
#include "ui/app/http_service.h"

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
#include "core/job/job_runner.h"
#include "core/link/link_state.h"
#include "core/platform/message.h"
#include "ui/frame/job_feedback.h"
#include "ui/frame/main_frame.h"
#include "ui/views/my_list_view.h"
#include "ui/views/quorlax_view.h"

namespace quorlax {
namespace {

// Bounds each wait for the window to start a call, and separately the retries of AddJob. A try
// begun just before AddJob's deadline may wait as long again, so a posted file can take about 60
// seconds to be refused.
constexpr auto kWindowWait = std::chrono::seconds(30);
// The window could not add a posted file yet: asked again shortly.
constexpr int kNotYet = -1;

}  // namespace

CHttpService::CHttpService(CMainFrame& frame) : frame_(frame) {}

CHttpService::~CHttpService() {
    Stop();
}

// Does nothing while a server exists. stopping_ is never cleared, so this belongs before Stop:
// afterwards OnWindow would answer 503 to each call.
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
    // The cast has to be written here: the base is private, so make_unique could not convert the
    // reference itself.
    auto server = std::make_unique<CHttpApiServer>(static_cast<HttpApiBackend&>(*this), settings,
                                                   std::move(token));
    if (!server->Start(&error)) {
        ShowNotice(error, NoticeLevel::Warning);
        return;
    }
    std::fprintf(stderr, "quorlax: status page on http://%s:%d/\n", settings.address.c_str(),
                 server->Port());
    // Kept only once it listens, so after a failure Port() stays 0 and Start may be tried again.
    server_ = std::move(server);
}

void CHttpService::Stop() {
    // Set before the server is stopped: a request waiting in OnWindow gives up on seeing it, where
    // otherwise it could hold up the end for the full 30 seconds.
    stopping_ = true;
    if (server_) {
        server_->Stop();
        server_.reset();
    }
}

// For the server's threads only. Called on the window thread it would block the very loop that has
// to run f, and end in a 503.
ApiReply CHttpService::OnWindow(std::function<ApiReply()> f) {
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<ApiReply> reply;
        // Once started, f runs to its end on the window thread and is waited for; once
        // abandoned, it never starts (what it refers to may be gone).
        bool started = false;
        bool abandoned = false;
    };
    // Shared, because a caller that gives up returns while the queued call still holds the state
    // and will lock its mutex later.
    auto pending = std::make_shared<Pending>();
    QMetaObject::invokeMethod(
        this,
        [this, pending, f = std::move(f)] {
            {
                // Starting and abandoning are both decided under this mutex, so just one of them
                // can happen.
                std::lock_guard<std::mutex> lock(pending->mutex);
                if (pending->abandoned) {
                    return;
                }
                pending->started = true;
            }
            // Run without the lock, so that the waiting thread can wake meanwhile and see that f
            // has started.
            ApiReply reply = stopping_ ? ApiError(503, "the program is closing") : f();
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->reply = std::move(reply);
            pending->done.notify_all();
        },
        Qt::QueuedConnection);
    // Limits the wait for f to start, not its run: an f started after 29 seconds that takes 10 is
    // still answered, at 39.
    const auto until = std::chrono::steady_clock::now() + kWindowWait;
    std::unique_lock<std::mutex> lock(pending->mutex);
    while (!pending->reply) {
        // The window thread may be waiting for this thread to end (Stop): never wait for it
        // then, unless it runs f already.
        if (!pending->started && (stopping_ || std::chrono::steady_clock::now() > until)) {
            pending->abandoned = true;
            return ApiError(503, "the window does not answer");
        }
        // Wakes every 50 ms because Stop sets its flag without notifying this condition.
        pending->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return *pending->reply;
}

ApiReply CHttpService::Status() {
    return OnWindow([this] {
        ApiStatus st = CurrentStatus(frame_.Doc(), frame_.Runner());
        if (st.workedPage) {
            if (const CJobTrack* track = frame_.Feedback()->Track()) {
                st.progress = track->Fraction();
                // Without a positive estimate the remaining time is left as CurrentStatus set it.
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
        return ApiReply{200, JobsJson(CurrentJobs(frame_.Doc(), Settings().AppDir))};
    });
}

ApiReply CHttpService::AddJob(const std::string& name, const std::string& body) {
    return AddPostedFile(Settings().AppDir, name, body,
                         [this](std::shared_ptr<PreparedPlotFile> file, const std::string& path,
                                const std::string& shown) {
                             // The window takes no file while a start waits for the operator;
                             // the request waits as long as for any other answer, then says so.
                             const auto deadline = std::chrono::steady_clock::now() + kWindowWait;
                             for (;;) {
                                 // file is captured by value, so a call left in the queue after
                                 // its caller gave up still owns what it refers to.
                                 ApiReply r = OnWindow([this, file, path, shown]() -> ApiReply {
                                     // Not while a job is being started, which may wait in a
                                     // message box.
                                     if (!frame_.Handlers().MayTakeIntake()) {
                                         return ApiReply{kNotYet, {}};
                                     }
                                     ApiReply added =
                                         AddPreparedToList(frame_.Doc(), *file, path, shown);
                                     frame_.JobList()->RefreshList();
                                     frame_.GraphicView()->ShowPage(0);
                                     frame_.GraphicView()->Redraw();
                                     return added;
                                 });
                                 // Also ends the retries on OnWindow's own 503, so a closing
                                 // program is not asked again. kNotYet itself never reaches the
                                 // client.
                                 if (r.status != kNotYet) {
                                     return r;
                                 }
                                 if (std::chrono::steady_clock::now() >= deadline) {
                                     return ApiError(503, "the window takes no file now");
                                 }
                                 // Sleeps on the server's thread, leaving the window free to
                                 // finish its start; 30 seconds allow about 300 tries.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
                             }
                         });
}

ApiReply CHttpService::Control(ApiControl what, const std::string& body) {
    return OnWindow([this, what, body] {
        // Decided in the same window call that acts, so no other window command can slip in
        // between.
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
                // Brings the action's enabled state up to date before it is tested. A disabled
                // QAction ignores trigger(), and without the test the client would be told the
                // command was done.
                frame_.RefreshWorkCommands();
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
