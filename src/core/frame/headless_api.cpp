/*
 * Answers API requests by running the work on the headless frame's loop while the calling thread
 * waits for the reply. Status, job list and control do all their work there; adding a job goes to
 * the loop only with an already prepared file, to change the list.
 */
#include "core/frame/headless_api.h"

#include <memory>
#include <optional>

#include "core/document/quorlax_doc.h"
#include "core/frame/headless_frame.h"
#include "core/job/job_runner.h"
#include "core/link/link_state.h"

namespace quorlax {

ApiReply CHeadlessApi::OnLoop(const std::function<ApiReply()>& f) {
    std::optional<ApiReply> reply;
    // The lambda writes to a local by reference, which holds because Post returns only once the
    // handler has run or the frame is detached. A reply still empty then means f never ran.
    frame_.Post([&] { reply = f(); });
    return reply ? *reply : ApiError(503, "the program is ending");
}

ApiReply CHeadlessApi::Status() {
    return OnLoop([this] { return ApiReply{200, StatusJson(CurrentStatus(doc_, runner_))}; });
}

ApiReply CHeadlessApi::Jobs() {
    return OnLoop([this] { return ApiReply{200, JobsJson(CurrentJobs(doc_, appDir_))}; });
}

ApiReply CHeadlessApi::AddJob(const std::string& name, const std::string& body) {
    return AddPostedFile(appDir_, name, body,
                         [this](std::shared_ptr<PreparedPlotFile> file, const std::string& path,
                                const std::string& shown) {
                             return OnLoop([&] {
                                 // The check and the add share one turn of the loop, so no other
                                 // handler runs between them.
                                 if (!frame_.Handlers().MayTakeIntake()) {
                                     return ApiError(503, "a job is being started: try again");
                                 }
                                 return AddPreparedToList(doc_, *file, path, shown);
                             });
                         });
}

ApiReply CHeadlessApi::Control(ApiControl what, const std::string& body) {
    return OnLoop([&] {
        const ControlDecision d =
            DecideControl(what, MachineState.load(), runner_.JobThreadExists(), body);
        // A refused request returns its reply before the runner is touched.
        if (!d.act) {
            return d.reply;
        }
        switch (what) {
            case ApiControl::Pause:
                runner_.OnPauseCommand();
                break;
            case ApiControl::Resume:
                runner_.OnStartCommand();
                break;
            case ApiControl::Cancel:
                runner_.OnCancelCommand();
                break;
        }
        return ControlDone(what);
    });
}

}  // namespace quorlax
