#include "core/frame/headless_send.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/headless_frame.h"
#include "core/job/job_runner.h"
#include "core/link/link_state.h"
#include "core/link/link_transport.h"
#include "core/link/machine_commands.h"

namespace quorlax {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps the latest stream progress of the job thread for the next progress line.
class ProgressListener : public JobRunnerListener {
  public:
    void SendProgress(int64_t sent, int64_t total) override {
        sent_ = sent;
        total_ = total;
    }
    void Clear() { sent_ = total_ = 0; }
    int64_t Sent() const { return sent_; }
    int64_t Total() const { return total_; }

  private:
    std::atomic<int64_t> sent_{0};
    std::atomic<int64_t> total_{0};
};

class SendRun {
  public:
    SendRun(CQuorlaxDoc& doc, const HeadlessSendOptions& options)
        : doc_(doc),
          options_(options),
          runner_(doc, &listener_),
          frame_(doc, runner_),
          totalPages_(static_cast<int>(doc.pages.size())),
          copies_(options.copies > 1 ? options.copies : 1) {}

    HeadlessSendResult Run();

  private:
    bool Finished();
    void OnJobDone(int doneCode);
    void OnTick();
    void NoteLink();
    void Print(const char* what);
    int Interrupts() const { return options_.interrupts ? options_.interrupts->load() : 0; }
    void Fail(const std::string& reason) {
        if (result_.reason.empty()) {
            result_.reason = reason;
        }
    }

    CQuorlaxDoc& doc_;
    const HeadlessSendOptions& options_;
    ProgressListener listener_;
    CJobRunner runner_;
    CHeadlessFrame frame_;
    HeadlessSendResult result_;
    const int totalPages_;
    const int copies_;
    bool cancelSent_ = false;
    Clock::time_point cancelAt_{};
    bool stoppedHard_ = false;
    bool jobSeen_ = false;
    int linkUp_ = 0;
    uint8_t lastState_ = 0;  // the machine's state when last heard before the first job
    Clock::time_point lastLinkUp_ = Clock::now();
    Clock::time_point lastLine_{};
    std::string lastKey_;
};

HeadlessSendResult SendRun::Run() {
    ClearExchangeFailure();
    for (size_t i = 0; i < doc_.pages.size(); ++i) {
        doc_.SetCopies(i, options_.copies);
    }
    frame_.onJobDone = [this](int doneCode) { OnJobDone(doneCode); };
    frame_.onTick = [this] { OnTick(); };
    runner_.SetLostLinkTiming(options_.lostLinkTiming);
    runner_.SetSheet(options_.sheetPage, options_.sheet);
    frame_.RunAutomaticWork(
        options_.statusTiming, [this] { return Finished(); }, [this] { return stoppedHard_; });
    result_.ok = result_.reason.empty();
    return result_;
}

std::string CancelReason(bool confirmed, bool answeredWorking = false) {
    if (!confirmed && answeredWorking) {
        return "cancelled; the machine answered the cancel still working the job, so the cancel "
               "is not confirmed";
    }
    return confirmed ? "cancelled; the machine confirmed the cancel"
                     : "cancelled; the machine could not be told";
}

// What a machine state says about another program driving the machine; empty when nothing.
std::string BusyNote(uint8_t state) {
    const char* what = nullptr;
    switch (state & 0x0F) {
        case kStateProcessingData:
            what = "processing data";
            break;
        case kStateWorking:
            what = "working";
            break;
        case kStatePaused:
            what = "paused";
            break;
        default:
            return {};
    }
    return "; it was busy (state " + std::to_string(state) + ", " + what +
           ") when last heard: another program may hold its link";
}

bool SendRun::Finished() {
    NoteLink();
    const Clock::time_point now = Clock::now();
    if (Interrupts() >= 2) {
        stoppedHard_ = true;
        Fail("interrupted");
        return true;
    }
    if (Interrupts() >= 1 && !cancelSent_) {
        cancelSent_ = true;
        cancelAt_ = now;
        Print("cancelling");
        // With a job thread this is a request that the thread sends at its next state query (or
        // gives up on while the machine cannot be reached); without one the cancel goes out at
        // once and the list is emptied.
        const bool job = runner_.JobThreadExists();
        runner_.OnCancelCommand();
        if (!job) {
            Fail(CancelReason(runner_.LastCancelConfirmed(), runner_.LastCancelAnsweredWorking()));
        }
    }
    if (cancelSent_) {
        if (!runner_.JobThreadExists()) {
            Fail("cancelled");
            return true;
        }
        if (now - cancelAt_ > std::chrono::milliseconds(options_.interruptGraceMs)) {
            stoppedHard_ = true;
            Fail(CancelReason(false));
            return true;
        }
    }
    switch (runner_.LastRefusal()) {
        case StartRefusal::DataOverflow:
            Fail("Data Overflow");
            break;
        case StartRefusal::OutOfSizeX:
            Fail("OutofSize X");
            break;
        case StartRefusal::OutOfSizeY:
            Fail("OutofSize Y");
            break;
        default:
            break;
    }
    bool jobRunning = runner_.JobThreadExists();
    jobSeen_ = jobSeen_ || jobRunning;
    if (!jobRunning && doc_.pages.empty()) {
        return true;
    }
    // A job counts the machine's own answers; between jobs the status thread's picture counts,
    // and a link that keeps coming up without the machine ever answering a state query is as
    // good as none.
    Clock::time_point lastHeard = lastLinkUp_;
    if (jobRunning) {
        lastHeard = std::max(lastHeard, runner_.LastAnswer());
    } else if (LinkUp.load() == 1 && MachineState.load() != kStateLinkLost) {
        lastHeard = lastLinkUp_ = now;
        lastState_ = MachineState.load();
    }
    if (now - lastHeard > std::chrono::milliseconds(options_.connectTimeoutMs)) {
        if (jobRunning) {
            stoppedHard_ = true;
        }
        if (cancelSent_) {
            Fail(CancelReason(false));
        }
        // The machine serves one link: another program that drives it takes the link back,
        // and this run, waiting for the machine to be ready, hears nothing more. A machine that
        // answers, but not as the link expects, is named so.
        const ExchangeFailure failure = LastExchangeFailure();
        const std::string what = ExchangeFailureText(failure);
        if (jobSeen_) {
            const bool answered =
                failure.fault != ExchangeFault::None && failure.fault != ExchangeFault::NotWritten;
            Fail("link to the machine lost" + (answered ? ": " + what : std::string()));
        } else if (failure.fault == ExchangeFault::None ||
                   failure.fault == ExchangeFault::NotWritten) {
            Fail("machine not reachable" + BusyNote(lastState_));
        } else {
            Fail(what + BusyNote(lastState_));
        }
        return true;
    }
    return false;
}

void SendRun::OnJobDone(int doneCode) {
    const JobOutcome& outcome = runner_.LastOutcome();
    if (outcome.unsure) {
        // Neither worked for certain nor sent again: the operator checks the sheet.
        Fail((outcome.sendResult != 0
                  ? "Send Command failed " + std::to_string(outcome.sendResult) + "; "
                  : std::string()) +
             "the end of a job is unsure (" + UnsureCause(outcome) +
             "); that copy was held apart (see the line above)");
    } else if (outcome.sendResult != 0) {
        Fail("Send Command failed " + std::to_string(outcome.sendResult));
    } else if (doneCode == kJobDoneCancelled) {
        Fail(CancelReason(runner_.LastCancelConfirmed(), runner_.LastCancelAnsweredWorking()));
    } else if (outcome.endSeen) {
        ++result_.jobsWorked;
    } else {
        // Never sent again unasked: the machine may have cut it before the link came back.
        Fail(
            "the end of a job was not seen while the link was lost; that copy was not sent "
            "again (see the line above)");
    }
    Print(doneCode == kJobDoneCancelled ? "cancelled"
          : outcome.unsure              ? "unsure"
          : outcome.endSeen             ? "done"
                                        : "end not seen");
    listener_.Clear();
}

void SendRun::OnTick() {
    Print(nullptr);
}

// Link loss and return are events of their own: over the network the link is reopened by
// itself, and the run goes on once it is back.
void SendRun::NoteLink() {
    const int up = LinkUp.load();
    if (up != linkUp_) {
        linkUp_ = up;
        Print(up == 1 ? "link up" : "link lost");
    }
}

// One line: page k of n, copy c of m, machine state, head position, stream bytes acknowledged.
// Printed when the page, copy or state changes, when an event is named, and every second.
void SendRun::Print(const char* what) {
    if (options_.progress == nullptr) {
        return;
    }
    bool jobRunning = runner_.JobThreadExists();
    int remaining = static_cast<int>(doc_.pages.size());
    int page = totalPages_ - remaining + 1;
    int copy = 1;
    if (remaining > 0) {
        int left = doc_.pages[0]->Copies;
        copy = copies_ - (left > 1 ? left : 1) + 1;
    } else {
        page = totalPages_;
    }
    char key[96];
    std::snprintf(key, sizeof key, "page %d/%d copy %d/%d state %d link %d job %d", page,
                  totalPages_, copy, copies_, static_cast<int>(MachineState.load()), LinkUp.load(),
                  jobRunning ? 1 : 0);
    Clock::time_point now = Clock::now();
    if (what == nullptr && key == lastKey_ && now - lastLine_ < std::chrono::seconds(1)) {
        return;
    }
    lastKey_ = key;
    lastLine_ = now;
    char line[256];
    std::snprintf(line, sizeof line, "%s head %d,%d", key, static_cast<int>(HeadPosX.load()),
                  static_cast<int>(HeadPosY.load()));
    std::string text = line;
    if (listener_.Total() > 0) {
        text +=
            " sent " + std::to_string(listener_.Sent()) + "/" + std::to_string(listener_.Total());
    }
    if (what != nullptr) {
        text += std::string(" ") + what;
    }
    *options_.progress << text << '\n' << std::flush;
}

}  // namespace

HeadlessSendResult SendJobList(CQuorlaxDoc& doc, const HeadlessSendOptions& options) {
    SendRun run(doc, options);
    return run.Run();
}

}  // namespace quorlax
