#include "core/job/job_runner.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/job_list_text.h"
#include "core/document/quorlax_doc.h"
#include "core/job/auto_start.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/platform/message.h"
#include "core/platform/work_log.h"

// The job list's side of a job: what a refused start, the job's end and the exit keep of the
// list, and how the list goes on.

namespace quorlax {
namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

int CJobRunner::FailureCleanUp(const char* message, StartRefusal why) {
    // The list is emptied, but what it held is kept: the message says where.
    const std::string page = JobListNameText(*doc_.pages[0]);
    std::string path;
    const std::string held = HoldList(HoldReason::StartRefused, &path);
    worklog::JobFailed(page, message, held);
    // While the message is open the pages are kept already: a close meanwhile (a signal) does
    // not keep them a second time.
    refusedHeld_ = !path.empty();
    std::string text = std::string(message) + "\n" + held;
    if (const char* hint = RefusalHint(why, *doc_.pages[0])) {
        text += (held.empty() ? "" : "\n") + std::string(hint);
    }
    ShowMessage(text);
    refusedHeld_ = false;
    job_.workPage.Clear();
    doc_.DeleteAllPages();
    ShowFirstPage();
    return Refuse(why);
}

std::string CJobRunner::HoldList(HoldReason why, std::string* heldIn) {
    if (doc_.pages.empty()) {
        return {};
    }
    std::string error;
    const std::string path = HoldAllPages(doc_, why, &error);
    if (heldIn != nullptr) {
        *heldIn = path;
    }
    return HeldNote(doc_.pages.size(), path, error);
}

int CJobRunner::OnJobDone(int doneCode) {
    inJobDone_ = true;
    conversation_.ClearPanelConfirm();
    // outcome_ was stored by the job thread before it sent this event.
    if (outcome_.startSent) {
        // The job's start command used up the confirmation asked for the next start, whatever
        // its reply.
        Settings().NextStartConfirm = 0;
    }
    const bool endSeen = outcome_.endSeen || doneCode != kJobDoneEnded;
    const bool copyGone = ReportJobEnd(doneCode, endSeen);
    // The page the job was started on, wherever it stands now; none when it left the list.
    const long worked = doc_.JobPageIndex();
    if (worked >= 0 && copyGone) {
        const auto at = static_cast<size_t>(worked);
        const int32_t copies = doc_.pages[at]->Copies;
        if (copies >= 2) {
            doc_.SetCopies(at, copies - 1);
        } else {
            doc_.DeletePage(static_cast<int32_t>(at));
        }
    }
    if (doneCode == kJobDoneCancelled) {
        doc_.DeleteAllPages();
    }
    ShowFirstPage();
    Settings().SetPolling(1);
    // After a job whose end was not seen the machine may have restarted: it asks before working
    // the next page, whoever starts it (the unsure copy itself is held, or stays when it could
    // not be).
    if (!doc_.pages.empty() &&
        (NextStartConfirms(Settings().AutoStartWork, doc_.Origins().Of(doc_.pages.front())) ||
         !endSeen || outcome_.unsure)) {
        Settings().NextStartConfirm = 1;
    }
    doc_.EndWork();
    SetJobThreadExists(false);
    inJobDone_ = false;
    return 1;
}

// Says how the job ended, in the work log and, where pages leave the list unworked, to the
// operator; keeps what a cancel or a failed send takes off the list before the list is changed.
// Whether the copy the job was working leaves the list: worked to its end, or kept elsewhere.
bool CJobRunner::ReportJobEnd(int doneCode, bool endSeen) {
    const long at = doc_.JobPageIndex();
    const COnePage* worked = at < 0 ? nullptr : doc_.pages[static_cast<size_t>(at)];
    const std::string page = worked == nullptr ? jobPage_ : JobListNameText(*worked);
    if (doneCode == kJobDoneCancelled) {
        // Every page goes, the cancelled one with the copy it was working.
        const std::string held = HoldList(HoldReason::Cancel);
        worklog::JobCancelled(page, held);
        if (!held.empty()) {
            ShowNotice(held, NoticeLevel::Warning);
        }
        return true;
    }
    if (outcome_.unsure) {
        return HoldUnsureCopy(worked, page, UnsureCause(outcome_));
    }
    if (outcome_.sendResult != 0) {
        // The copy the failed send consumes was never worked: it is kept as one copy.
        std::string held;
        if (worked != nullptr) {
            std::string error;
            const std::string path =
                HoldPages(Settings().AppDir, {{worked, 1}}, HoldReason::SendFailed, &error);
            held = HeldNote(1, path, error);
            ShowNotice(held, NoticeLevel::Warning);
        }
        std::string reason = PickText("发送命令失败,错误码 ", "Send Command failed ") +
                             std::to_string(outcome_.sendResult);
        if (outcome_.sendTries > 1) {
            reason += PickText("，共尝试 ", ", after ") + std::to_string(outcome_.sendTries) +
                      PickText(" 次", " tries");
        }
        worklog::JobFailed(page, reason, held);
        return true;
    }
    if (!endSeen) {
        // The machine may have cut the copy before the link came back, or lost it in a restart.
        // Worked again on the next confirmation it could be cut twice; it is kept apart for the
        // operator to check against the sheet, and the list goes on with what is certain. Where
        // it cannot be kept it stays in the list. The log and the operator are told the same.
        std::string error;
        const std::string path = worked == nullptr ? std::string()
                                                   : HoldPages(Settings().AppDir, {{worked, 1}},
                                                               HoldReason::Interrupted, &error);
        worklog::JobEndNotSeen(page, path, error);
        ShowNotice(EndNotSeenNote(page, path, error), NoticeLevel::Warning);
        return !path.empty();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - jobStart_).count();
    worklog::JobFinished(page, seconds);
    return true;
}

// A copy whose end is unsure is kept apart as the copy of a lost link is: never counted as
// worked, never merged with pages that certainly were not. When it cannot be kept it stays in
// the list, and the machine asks on its panel before working it.
bool CJobRunner::HoldUnsureCopy(const COnePage* worked, const std::string& page,
                                const std::string& cause) {
    worklog::JobEndUnsure(page, cause);
    std::string error;
    const std::string path =
        worked == nullptr ? std::string()
                          : HoldPages(Settings().AppDir, {{worked, 1}}, HoldReason::Unsure, &error);
    const std::string held = UnsureNote(page, cause, path, error);
    worklog::PagesHeld(held);
    ShowNotice(held, NoticeLevel::Warning);
    return !path.empty();
}

std::string UnsureCause(const JobOutcome& outcome) {
    if (outcome.sendResult != 0) {
        return PickText("开始命令未得到回复，机器可能已开始加工",
                        "the start command got no reply; the machine may have started the job");
    }
    std::string state = std::to_string(outcome.endState);
    if (outcome.endState == kStateMemoryError) {
        state += PickText("，内存错误", ", a memory error");
    } else if (outcome.endState == kStateInitialising || outcome.endState == kStateSeekingOrigin) {
        state += PickText("，机器重新启动", ", the machine restarted");
    }
    if (!outcome.seenWorking) {
        return PickText("机器未报告加工中，状态 ",
                        "the machine never reported it working; state ") +
               state;
    }
    return PickText("机器以状态 ", "the machine ended it in state ") + state;
}

std::string CJobRunner::HoldAtExit(bool* kept) {
    if (kept != nullptr) {
        *kept = true;
    }
    std::vector<HeldPage> held;
    const bool working = JobThreadExists();
    // The machine goes on working the current copy of the page the job was started on.
    const long at = working ? doc_.JobPageIndex() : -1;
    const COnePage* worked = at < 0 ? nullptr : doc_.pages[static_cast<size_t>(at)];
    // While a refused start's message is open, its held file has them all.
    for (size_t i = 0; !refusedHeld_ && i < doc_.pages.size(); ++i) {
        const COnePage* page = doc_.pages[i];
        const int32_t copies = page == worked ? page->Copies - 1 : page->Copies;
        if (page != worked || copies >= 1) {
            held.push_back({page, std::max<int32_t>(copies, 1)});
        }
    }
    std::string note;
    if (!held.empty()) {
        std::string error;
        const std::string path = HoldPages(Settings().AppDir, held, HoldReason::Exit, &error);
        if (path.empty() && kept != nullptr) {
            *kept = false;
        }
        note = HeldNote(held.size(), path, error);
        worklog::PagesHeld(note);
    }
    if (working && conversation_.LostSinceJobSeen() && worked != nullptr) {
        // Kept apart, never merged with the pages that were certainly not worked: cutting it
        // again unchecked could cut it twice.
        std::string error;
        const std::string path =
            HoldPages(Settings().AppDir, {{worked, 1}}, HoldReason::Interrupted, &error);
        if (path.empty() && kept != nullptr) {
            *kept = false;
        }
        const std::string unsure = InterruptedNote(jobPage_, path, error);
        worklog::PagesHeld(unsure);
        note += (note.empty() ? "" : "\n") + unsure;
    }
    return note;
}

}  // namespace quorlax
