/*
 * Simulates the cutting machine behind the link: it takes command frames and point-stream chunks,
 * keeps the machine's state and shapes each reply, with faults mixed in on request. No thread
 * moves it; Advance brings boot, jog and job up to the current time whenever a frame, a chunk or a
 * time-dependent query arrives. A job runs from the begin command through HandleBulk, which
 * gathers bytes, to the start command, where StartJob turns them into a path that AdvanceJob
 * follows. Public methods take mutex_ and the helpers rely on it being held.
 */
#include "sim/machine_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "core/app/settings.h"
#include "core/link/machine_commands.h"
#include "core/platform/little_endian.h"

namespace quorlax::sim {
namespace {

constexpr size_t kRecordSize = 12;
// The largest stream a machine takes: 600000 records, padded to whole 1400-byte chunks.
constexpr size_t kMaxJobBytes = 7200200;
// A non-zero answer to the preconnect query.
constexpr uint8_t kPreconnectReply[4] = {0x51, 0x58, 0x06, 0x00};

int32_t ReadInt32(const uint8_t* p) {
    return quorlax::LoadLEInt32(p);
}

void AppendInt32(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    quorlax::StoreLEInt32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Copies the value out with memcpy, as a double or integer may sit unaligned in the block. The
// caller must keep offset plus the size of T within the block.
template <typename T>
T Field(const MachineParamBlock& block, int offset) {
    T v;
    std::memcpy(&v, block.data() + offset, sizeof v);
    return v;
}

bool IsLoopback(uint32_t ip) {
    return (ip & 0xFFu) == 127u;
}

}  // namespace

MachineParamBlock DefaultSimParams(uint32_t machineIP) {
    CSettings settings;
    settings.MachineIP.store(machineIP);
    MachineParamBlock block{};
    PackParams(settings, block);
    return block;
}

MachineModel::MachineModel(SimOptions options)
    : options_(std::move(options)), params_(DefaultSimParams(MakeIPv4(127, 0, 0, 1))) {
    // Now() may call options_.clock, so it is read once the options are in place. Boot starts
    // counting here.
    bootStart_ = Now();
    // A seed of 0 stands for none and is replaced by 1. The seed is read here and not in
    // SetFaults, so faults set later carry on the same sequence.
    random_ = options_.faults.flakySeed != 0 ? options_.faults.flakySeed : 1;
}

// Milliseconds from the supplied clock if there is one, which lets a caller steer time, and
// otherwise from the steady clock, which changes to the system time do not disturb.
int64_t MachineModel::Now() const {
    if (options_.clock) {
        return options_.clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MachineModel::Log(const std::string& text) const {
    if (options_.verbose) {
        std::fprintf(stderr, "quorlax-sim: %s\n", text.c_str());
    }
}

// Brings the model up to the present and must run before state_ or the head position is read or
// acted on. Boot takes twice startupMs: with 1000 the state is initialising up to 999 ms, seeking
// origin from 1000 to 1999, and ready from 2000 with the head at zero.
void MachineModel::Advance() {
    int64_t now = Now();
    if (booting_) {
        int64_t elapsed = now - bootStart_;
        if (elapsed < options_.timing.startupMs) {
            state_ = kStateInitialising;
            return;
        }
        if (elapsed < 2 * static_cast<int64_t>(options_.timing.startupMs)) {
            state_ = kStateSeekingOrigin;
            return;
        }
        booting_ = false;
        state_ = kStateReady;
        headX_ = 0;
        headY_ = 0;
        lastJogUpdate_ = now;
    }
    // -1 means no timer is running. The state is released only if it is still the memory error, so
    // a state set meanwhile by a command survives. StartFault arms this timer; a memory error from
    // a bad start or an overlong stream does not.
    if (memoryErrorUntil_ >= 0 && now >= memoryErrorUntil_) {
        memoryErrorUntil_ = -1;
        if (state_ == kStateMemoryError) {
            state_ = kStateReady;
        }
    }
    AdvanceJog(now);
    AdvanceJob(now);
}

void MachineModel::AdvanceJog(int64_t now) {
    int64_t elapsed = now - lastJogUpdate_;
    // Moved on even when nothing jogs, or the idle time before a jog would count as travel once it
    // starts.
    lastJogUpdate_ = now;
    if ((jogDX_ == 0 && jogDY_ == 0) || (state_ != kStateReady && state_ != kStatePaused)) {
        return;
    }
    // Elapsed milliseconds times pulses per second: 250 ms at 2000 gives 500 pulses.
    double distance = static_cast<double>(elapsed) * options_.timing.jogPulsesPerSecond / 1000.0;
    double limitX = Field<uint16_t>(params_, 24) * Field<double>(params_, 0);
    double limitY = Field<uint16_t>(params_, 26) * Field<double>(params_, 8);
    // The upper bound is held at zero or more because std::clamp requires it not to lie below the
    // lower one.
    headX_ = std::clamp(headX_ + jogDX_ * distance, 0.0, std::max(0.0, limitX));
    headY_ = std::clamp(headY_ + jogDY_ * distance, 0.0, std::max(0.0, limitY));
}

void MachineModel::AdvanceJob(int64_t now) {
    // A negative confirmMs switches the automatic confirmation off, and the job then waits for the
    // resume command.
    if (awaitingConfirm_ && state_ == kStatePaused && options_.timing.confirmMs >= 0 &&
        now - confirmFrom_ >= options_.timing.confirmMs) {
        awaitingConfirm_ = false;
        state_ = kStateWorking;
        // The job counts from the moment of confirmation, not from when it is noticed. With
        // confirmFrom_ 1000, confirmMs 300 and a call at 1500, 200 ms of work are credited at
        // once.
        lastJobUpdate_ = confirmFrom_ + options_.timing.confirmMs;
    }
    // A working state set through ForceState may have no path, and pathDistance_.back() must not
    // be read then.
    if (state_ != kStateWorking || path_.empty()) {
        return;
    }
    jobProgress_ +=
        static_cast<double>(now - lastJobUpdate_) * options_.timing.jobPulsesPerSecond / 1000.0;
    lastJobUpdate_ = now;
    // A job ends only after some reply has told the host it is working. Until then the head waits
    // at the last point, so even a very short job is seen running.
    if (jobProgress_ >= pathDistance_.back() && reportedWorking_) {
        FinishJob();
        return;
    }
    jobProgress_ = std::min(jobProgress_, pathDistance_.back());
    std::tie(headX_, headY_) = PositionAlongJob(jobProgress_);
}

// Interpolates between the path points around a distance; path_ and pathDistance_ must be
// non-empty and of equal length. With distances 0, 10, 30 and a distance of 15, upper_bound finds
// index 2 and t = 5 / 20 = 0.25, a quarter of the way from point 1 to point 2.
std::pair<double, double> MachineModel::PositionAlongJob(double distance) const {
    auto it = std::upper_bound(pathDistance_.begin(), pathDistance_.end(), distance);
    if (it == pathDistance_.begin()) {
        return path_.front();
    }
    if (it == pathDistance_.end()) {
        return path_.back();
    }
    size_t i = static_cast<size_t>(it - pathDistance_.begin());
    double segment = pathDistance_[i] - pathDistance_[i - 1];
    double t = segment > 0 ? (distance - pathDistance_[i - 1]) / segment : 1.0;
    return {path_[i - 1].first + t * (path_[i].first - path_[i - 1].first),
            path_[i - 1].second + t * (path_[i].second - path_[i - 1].second)};
}

// Puts the head at its resting place in one step: a position from the parameter block when byte 52
// is 1, otherwise the job's largest x and smallest y counted from the job origin. An empty job
// leaves the head alone in the second case. jobPoints_ is kept for later queries.
void MachineModel::FinishJob() {
    state_ = kStateReady;
    if (params_[52] == 1) {
        headX_ = std::trunc(Field<uint16_t>(params_, 32) * Field<double>(params_, 0));
        headY_ = std::trunc(Field<uint16_t>(params_, 34) * Field<double>(params_, 8));
    } else if (!jobPoints_.empty()) {
        int32_t maxX = jobPoints_.front().x;
        int32_t minY = jobPoints_.front().y;
        for (const SimPoint& p : jobPoints_) {
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
        }
        headX_ = static_cast<double>(originX_) + maxX;
        headY_ = static_cast<double>(originY_) + minY;
    }
    path_.clear();
    pathDistance_.clear();
    ++jobsFinished_;
    Log("job finished");
}

void MachineModel::StartJob(uint8_t code, const uint8_t* params, size_t count) {
    // Without a reception or with fewer than 8 parameter bytes nothing changes, and Execute
    // answers with the current state.
    if (!receiving_ || count < 8) {
        return;
    }
    receiving_ = false;
    ++jobsStarted_;
    int32_t declared = ReadInt32(params);
    int32_t maxX = ReadInt32(params + 4);
    // Whole records only, so padding is dropped: a 1400-byte chunk holds 116 records and 8 bytes
    // over. The declared count then cuts off padding that happens to fill whole records.
    size_t available = jobBytes_.size() / kRecordSize;
    size_t take = declared < 0 ? 0 : std::min(available, static_cast<size_t>(declared));
    jobPoints_.clear();
    jobPoints_.reserve(take);
    for (size_t i = 0; i < take; ++i) {
        const uint8_t* r = jobBytes_.data() + i * kRecordSize;
        jobPoints_.push_back(
            {ReadInt32(r), ReadInt32(r + 4), r[8], r[9], static_cast<char>(r[10])});
    }
    // Recorded before the count is checked, so a refused job leaves its files too. It must follow
    // the filling of jobPoints_, whose size sets what is written.
    RecordJob(code, declared, maxX);
    if (declared < 0 || static_cast<size_t>(declared) > available) {
        Log("start with more points than received: memory error");
        state_ = kStateMemoryError;
        return;
    }
    path_.clear();
    pathDistance_.clear();
    // The path begins at the head's present position, so the move to the first point takes time as
    // well.
    path_.emplace_back(headX_, headY_);
    pathDistance_.push_back(0);
    for (const SimPoint& p : jobPoints_) {
        double x = static_cast<double>(originX_) + p.x;
        double y = static_cast<double>(originY_) + p.y;
        double step = std::hypot(x - path_.back().first, y - path_.back().second);
        path_.emplace_back(x, y);
        pathDistance_.push_back(pathDistance_.back() + step);
    }
    jobProgress_ = 0;
    lastJobUpdate_ = Now();
    reportedWorking_ = false;
    const SimFaults& f = options_.faults;
    // With startStateEvery 3 the fault strikes jobs 3, 6, 9 and so on. A negative startState turns
    // it off, and the max keeps the modulo from dividing by zero.
    if (f.startState >= 0 && jobsStarted_ % std::max(1, f.startStateEvery) == 0) {
        StartFault();
        return;
    }
    if (jobPoints_.empty()) {
        FinishJob();
    } else if (code == CMD_START_AFTER_CONFIRM) {
        state_ = kStatePaused;
        awaitingConfirm_ = true;
        confirmFrom_ = lastJobUpdate_;
    } else {
        state_ = kStateWorking;
    }
    Log("job " + std::to_string(jobsStarted_) + " started with " + std::to_string(take) +
        " points");
}

// Writes the records taken, without padding, to a .bin file and a readable listing to .txt. Names
// follow jobsStarted_, so files of the same number already in the directory are overwritten. A
// write failure is reported on standard error and does not stop the job.
void MachineModel::RecordJob(uint8_t code, int32_t declared, int32_t maxX) {
    if (options_.recordDir.empty()) {
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "job-%04d", jobsStarted_);
    std::string base = options_.recordDir + "/" + name;
    std::ofstream bin(base + ".bin", std::ios::binary | std::ios::trunc);
    bin.write(reinterpret_cast<const char*>(jobBytes_.data()),
              static_cast<std::streamsize>(jobPoints_.size() * kRecordSize));
    std::ofstream txt(base + ".txt", std::ios::trunc);
    txt << "start " << int{code} << "\npoints " << declared << "\nmax_x " << maxX
        << "\nbytes_received " << jobBytes_.size() << "\nrecords " << jobPoints_.size()
        << "\n# x y speed look_ahead type\n";
    for (const SimPoint& p : jobPoints_) {
        txt << p.x << ' ' << p.y << ' ' << int{p.speed} << ' ' << int{p.lookAhead} << ' '
            << (p.type >= 32 && p.type < 127 ? p.type : '?') << '\n';
    }
    if (!bin || !txt) {
        std::fprintf(stderr, "quorlax-sim: cannot write %s\n", base.c_str());
    }
}

// Carries out one command and returns its answer: data for the read and preconnect commands,
// otherwise one byte holding the state after the command. It needs length to be at least 2, which
// HandleFrame checks. A command that does not fit the current state is passed over and still gets
// that byte.
std::vector<uint8_t> MachineModel::Execute(const uint8_t* frame, size_t length) {
    uint8_t code = frame[1];
    const uint8_t* params = frame + 2;
    size_t count = length - 2;
    bool idle = !booting_ && (state_ == kStateReady || state_ == kStatePaused);
    switch (code) {
        case CMD_JOG_STOP:
            jogDX_ = jogDY_ = 0;
            break;
        case CMD_JOG_UP:
        case CMD_JOG_DOWN:
        case CMD_JOG_LEFT:
        case CMD_JOG_RIGHT:
            if (idle) {
                jogDX_ = code == CMD_JOG_LEFT ? -1 : code == CMD_JOG_RIGHT ? 1 : 0;
                jogDY_ = code == CMD_JOG_DOWN ? -1 : code == CMD_JOG_UP ? 1 : 0;
            }
            break;
        case CMD_AIR_PUMP_ON:
        case CMD_AIR_PUMP_OFF:
            tools_[3] = code == CMD_AIR_PUMP_ON;
            break;
        case CMD_PEN_DOWN:
        case CMD_PEN_UP:
            tools_[0] = code == CMD_PEN_DOWN;
            break;
        case CMD_FULL_KNIFE_DOWN:
        case CMD_FULL_KNIFE_UP:
            tools_[1] = code == CMD_FULL_KNIFE_DOWN;
            break;
        case CMD_HALF_KNIFE_DOWN:
        case CMD_HALF_KNIFE_UP:
            tools_[2] = code == CMD_HALF_KNIFE_DOWN;
            break;
        case CMD_SET_START_POINT:
            if (idle) {
                // StartJob adds this origin to each job point. The cast drops the fraction of a
                // pulse a jog may leave.
                originX_ = static_cast<int32_t>(headX_);
                originY_ = static_cast<int32_t>(headY_);
            }
            break;
        case CMD_GO_ORIGIN:
            if (!booting_ && state_ == kStateReady) {
                headX_ = headY_ = 0;
            }
            break;
        case CMD_JOB_BEGIN:
            // A begin is taken in any state but working, paused or booting, so it also leads out
            // of a memory error.
            if (!booting_ && state_ != kStateWorking && state_ != kStatePaused) {
                receiving_ = true;
                jobBytes_.clear();
                state_ = kStateProcessingData;
            }
            break;
        case CMD_PAUSE:
            if (state_ == kStateWorking) {
                state_ = kStatePaused;
            }
            break;
        case CMD_RESUME:
            if (state_ == kStatePaused) {
                state_ = kStateWorking;
                awaitingConfirm_ = false;
                // Progress stands still while paused, so the clock restarts here or the whole
                // pause would count as work. Clearing awaitingConfirm_ lets a resume serve as the
                // confirmation too.
                lastJobUpdate_ = Now();
            }
            break;
        case CMD_CANCEL:
            // The head stays where the job had brought it, and the job is not counted as finished.
            if (!booting_) {
                receiving_ = false;
                awaitingConfirm_ = false;
                path_.clear();
                pathDistance_.clear();
                jogDX_ = jogDY_ = 0;
                state_ = kStateReady;
            }
            break;
        case CMD_READ_PARAMS:
            return {params_.begin(), params_.end()};
        case CMD_READ_POSITION: {
            std::vector<uint8_t> out;
            AppendInt32(out, static_cast<int32_t>(headX_));
            AppendInt32(out, static_cast<int32_t>(headY_));
            return out;
        }
        case CMD_READ_JOB_ORIGIN: {
            std::vector<uint8_t> out;
            AppendInt32(out, originX_);
            AppendInt32(out, originY_);
            return out;
        }
        case CMD_PRECONNECT_QUERY:
            return {std::begin(kPreconnectReply), std::end(kPreconnectReply)};
        case CMD_WRITE_PARAMS:
            if (count == static_cast<size_t>(kParamBlockSize)) {
                // Read before the block is overwritten, so that the old address can be put back.
                uint32_t keptIP = Field<uint32_t>(params_, 16);
                std::memcpy(params_.data(), params, count);
                // This machine serves on loopback only, so it keeps reporting a loopback
                // address whatever it is told.
                if (!IsLoopback(Field<uint32_t>(params_, 16))) {
                    std::memcpy(params_.data() + 16, &keptIP, sizeof keptIP);
                }
            }
            break;
        case CMD_START_AFTER_CONFIRM:
        case CMD_START_NOW:
            StartJob(code, params, count);
            break;
        default:
            break;
    }
    return {state_};
}

void MachineModel::StartFault() {
    Log("start answered with state " + std::to_string(options_.faults.startState));
    path_.clear();
    pathDistance_.clear();
    // Initialising goes through a full restart, because setting the state alone would leave it
    // stuck there with no boot under way to move it on.
    if (options_.faults.startState == kStateInitialising) {
        RestartLocked();
        Log("restarting");
        return;
    }
    state_ = static_cast<uint8_t>(options_.faults.startState);
    if (state_ == kStateMemoryError) {
        memoryErrorUntil_ = Now() + 500;
    }
}

bool MachineModel::LostBeforeTaken() {
    const int percent = options_.faults.flakyPercent;
    if (percent <= 0) {
        return false;
    }
    // A small generator of its own, so that a seed gives the same run every time.
    random_ = random_ * 1103515245u + 12345u;
    const int draw = static_cast<int>((random_ >> 16) % 200);
    if (draw < percent) {
        Log("link reset: frame lost");
        return true;
    }
    // The draw runs from 0 to 199, so percent is split evenly between two kinds of loss. With 10,
    // draws 0 to 9 lose the data before it is handled, 10 to 19 let it be handled and lose the
    // reply, and the rest pass, which makes 20 in 200.
    flakyAfter_ = draw < 2 * percent;
    return false;
}

// Drops the connection after the command or chunk has taken effect, so the host cannot tell
// whether it was handled.
void MachineModel::ResetAfterTaken(uint8_t code, bool isBegin, SimReply& reply) {
    const SimFaults& f = options_.faults;
    bool reset = std::exchange(flakyAfter_, false);
    if (isBegin) {
        ++begins_;
        // Odd-numbered begins arm the counter and even ones disarm it, so a host that repeats a
        // job after the reset gets through.
        jobFrame_ = begins_ % 2 == 1 ? 0 : -1;
    }
    // Chunks count as well as frames, and the begin is number 1: a resetAtJobFrame of 3 strikes
    // after the second chunk. The counter then disarms itself.
    if (jobFrame_ >= 0 && f.resetAtJobFrame > 0 && ++jobFrame_ == f.resetAtJobFrame) {
        reset = true;
        jobFrame_ = -1;
    }
    if (reset) {
        Log("link reset after frame " + std::to_string(int{code}));
        reply.answer = false;
        reply.resetConnection = true;
    }
}

// Applies the configured and injected faults to a reply and keeps the counters they depend on. It
// runs after the command, so a dropped answer does not undo the effect. Callers that send nothing
// still call it, so that counters and injections move on.
SimReply MachineModel::Shape(int target, std::vector<uint8_t> bytes, bool isFrame) {
    SimReply reply;
    reply.bytes = std::move(bytes);
    reply.delayMs = options_.faults.delayMs;
    ++replies_;
    if (options_.faults.dropEvery > 0 && replies_ % options_.faults.dropEvery == 0) {
        reply.answer = false;
    }
    int delta = options_.faults.replyDelta;
    // One injection at most acts on a reply: the first with this target and some count left. It
    // uses up its skips before it strikes, and later entries for the same target wait their turn.
    for (Injection& inj : injections_) {
        if (inj.target != target || inj.count <= 0) {
            continue;
        }
        if (inj.skip > 0) {
            --inj.skip;
        } else {
            --inj.count;
            reply.answer = reply.answer && !inj.drop;
            delta += inj.delta;
        }
        break;
    }
    if (delta > 0) {
        reply.bytes.insert(reply.bytes.end(), static_cast<size_t>(delta), 0xEE);
    } else if (delta < 0) {
        // Shortening stops at an empty reply, so a large negative delta cannot wrap the size.
        reply.bytes.resize(reply.bytes.size() - std::min(reply.bytes.size(), size_t(-delta)));
    }
    if (isFrame) {
        ++totalFrames_;
        ++connectionFrames_;
        const SimFaults& f = options_.faults;
        if (f.closeAfterFrames > 0 && connectionFrames_ >= f.closeAfterFrames) {
            reply.answer = false;
            reply.closeConnection = true;
        }
        // restarted_ keeps this to a single restart, as totalFrames_ stays above the limit from
        // then on.
        if (f.restartAfterFrames > 0 && !restarted_ && totalFrames_ >= f.restartAfterFrames) {
            restarted_ = true;
            RestartLocked();
            reply.answer = false;
            reply.closeConnection = true;
            Log("restarting");
        }
    }
    return reply;
}

// Like a strict controller, the machine takes nothing but point-stream data between the begin
// command and the start command: any other frame ends the reception and the job is dropped.
// Said on standard error whatever the verbosity, as it means the host broke the protocol.
void MachineModel::AbortReception(uint8_t code) {
    receiving_ = false;
    // While this is set, HandleBulk swallows the rest of the stream without an answer. A begin,
    // cancel, start or restart clears it.
    receptionBroken_ = true;
    ++abortedReceptions_;
    jobBytes_.clear();
    state_ = kStateReady;
    std::fprintf(stderr,
                 "quorlax-sim: command %d arrived during point-stream reception: reception "
                 "ended, job dropped\n",
                 int{code});
}

SimReply MachineModel::HandleFrame(const uint8_t* frame, size_t length) {
    std::lock_guard lock(mutex_);
    // Time moves on first, so the command meets the state of this moment, for instance a job that
    // has just ended.
    Advance();
    TakeTestHeadFile();
    if (LostBeforeTaken()) {
        SimReply lost;
        lost.answer = false;
        lost.resetConnection = true;
        return lost;
    }
    frames_.emplace_back(frame, frame + length);
    // The first byte gives the length of the whole frame, itself and the code included, so a
    // command without parameters is {2, code}. A malformed frame is kept in frames_ but neither
    // ends a reception nor moves the fault counters.
    if (length < 2 || frame[0] != length) {
        Log("malformed frame ignored");
        SimReply none;
        none.answer = false;
        return none;
    }
    const uint8_t code = frame[1];
    const bool start = code == CMD_START_NOW || code == CMD_START_AFTER_CONFIRM;
    if (receiving_ && !start) {
        AbortReception(code);
    }
    if (receptionBroken_ && start) {
        // The start of a job whose reception was broken off is not answered.
        receptionBroken_ = false;
        Log("start of a dropped job ignored");
        Shape(code, {}, true);
        SimReply none;
        none.answer = false;
        return none;
    }
    // This comes after the abort above, so a begin sent in the middle of a reception drops the old
    // job and still opens a new one.
    if (code == CMD_JOB_BEGIN || code == CMD_CANCEL) {
        receptionBroken_ = false;
    }
    SimReply reply = Shape(code, Execute(frame, length), true);
    ResetAfterTaken(code, code == CMD_JOB_BEGIN, reply);
    // Tested after the faults have been applied, so a reply that is dropped does not count as
    // having told the host, and AdvanceJob keeps the job from finishing.
    if (reply.answer && reply.bytes.size() == 1 && reply.bytes[0] == kStateWorking) {
        reportedWorking_ = true;
    }
    return reply;
}

SimReply MachineModel::HandleBulk(const uint8_t* data, size_t length) {
    std::lock_guard lock(mutex_);
    Advance();
    if (LostBeforeTaken()) {
        SimReply lost;
        lost.answer = false;
        lost.resetConnection = true;
        return lost;
    }
    bulkSizes_.push_back(length);
    if (receptionBroken_) {
        Shape(kChunkAck, {}, false);
        SimReply none;
        none.answer = false;
        return none;
    }
    // Data outside a reception is discarded but still answered with the state byte.
    if (receiving_) {
        if (jobBytes_.size() + length > kMaxJobBytes) {
            Log("point stream too long: memory error");
            // With the reception closed, a following start command is passed over by StartJob and
            // answered with the memory error.
            receiving_ = false;
            state_ = kStateMemoryError;
        } else {
            jobBytes_.insert(jobBytes_.end(), data, data + length);
        }
    }
    SimReply reply = Shape(kChunkAck, {state_}, false);
    ResetAfterTaken(0, false, reply);
    return reply;
}

// Resets the count for closeAfterFrames only; a reception or running job carries over to the new
// connection.
void MachineModel::ConnectionOpened() {
    std::lock_guard lock(mutex_);
    connectionFrames_ = 0;
    ++connections_;
    Log("connection " + std::to_string(connections_) + " opened");
}

bool MachineModel::Receiving() {
    std::lock_guard lock(mutex_);
    return receiving_;
}

// Stays true after a broken reception too, as the host may still be sending chunks that HandleBulk
// has to swallow.
bool MachineModel::TakesStream() {
    std::lock_guard lock(mutex_);
    return receiving_ || receptionBroken_;
}

int MachineModel::AbortedReceptions() {
    std::lock_guard lock(mutex_);
    return abortedReceptions_;
}

// For callers that already hold mutex_, such as Shape and StartFault; Restart takes the lock
// itself. Parameters, job origin and counters survive, and the head returns to zero when Advance
// completes the boot.
void MachineModel::RestartLocked() {
    booting_ = true;
    bootStart_ = Now();
    state_ = kStateInitialising;
    receiving_ = false;
    receptionBroken_ = false;
    awaitingConfirm_ = false;
    path_.clear();
    pathDistance_.clear();
    jogDX_ = jogDY_ = 0;
    tools_.assign(4, false);
}

void MachineModel::Restart() {
    std::lock_guard lock(mutex_);
    RestartLocked();
}

uint8_t MachineModel::State() {
    std::lock_guard lock(mutex_);
    Advance();
    return state_;
}

void MachineModel::ForceState(uint8_t state) {
    std::lock_guard lock(mutex_);
    Advance();
    // Boot has to end here, or the next Advance would overwrite the forced state.
    booting_ = false;
    state_ = state;
}

std::pair<int32_t, int32_t> MachineModel::HeadPosition() {
    std::lock_guard lock(mutex_);
    Advance();
    return {static_cast<int32_t>(headX_), static_cast<int32_t>(headY_)};
}

bool MachineModel::PlaceHeadForTest(int32_t x, int32_t y) {
    std::lock_guard lock(mutex_);
    Advance();
    return PlaceHead(x, y);
}

// Reads "x y" from the test file and places the head there. The file is removed even if the
// position is refused, so one request acts once.
void MachineModel::TakeTestHeadFile() {
    if (options_.testHeadFile.empty()) {
        return;
    }
    std::ifstream in(options_.testHeadFile);
    if (!in) {
        return;
    }
    // Read as long long so that values beyond int32_t are caught before the casts.
    long long x = -1;
    long long y = -1;
    in >> x >> y;
    const bool read = !in.fail();
    in.close();
    std::remove(options_.testHeadFile.c_str());
    if (!read || x < 0 || y < 0 || x > INT32_MAX || y > INT32_MAX ||
        !PlaceHead(static_cast<int32_t>(x), static_cast<int32_t>(y))) {
        Log("test head position refused");
    }
}

// Refuses a position unless the machine is ready, receives nothing and is not jogging, and the
// point lies within the limits AdvanceJog uses, both ends included. The caller must hold mutex_
// and have called Advance.
bool MachineModel::PlaceHead(int32_t x, int32_t y) {
    const double limitX = Field<uint16_t>(params_, 24) * Field<double>(params_, 0);
    const double limitY = Field<uint16_t>(params_, 26) * Field<double>(params_, 8);
    if (state_ != kStateReady || receiving_ || jogDX_ != 0 || jogDY_ != 0 || x < 0 || y < 0 ||
        x > limitX || y > limitY) {
        return false;
    }
    headX_ = x;
    headY_ = y;
    return true;
}

std::pair<int32_t, int32_t> MachineModel::JobOrigin() {
    std::lock_guard lock(mutex_);
    return {originX_, originY_};
}

MachineParamBlock MachineModel::Params() {
    std::lock_guard lock(mutex_);
    return params_;
}

// Takes the block as it is, without the loopback check that CMD_WRITE_PARAMS makes.
void MachineModel::SetParams(const MachineParamBlock& block) {
    std::lock_guard lock(mutex_);
    params_ = block;
}

std::vector<std::vector<uint8_t>> MachineModel::Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<uint8_t> MachineModel::Codes() {
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> codes;
    for (const auto& f : frames_) {
        // A frame too short to hold a code gives 0xFF, which keeps the indexes in step with
        // Frames().
        codes.push_back(f.size() >= 2 ? f[1] : 0xFF);
    }
    return codes;
}

std::vector<size_t> MachineModel::BulkSizes() {
    std::lock_guard lock(mutex_);
    return bulkSizes_;
}

std::vector<uint8_t> MachineModel::JobBytes() {
    std::lock_guard lock(mutex_);
    return jobBytes_;
}

std::vector<SimPoint> MachineModel::JobPoints() {
    std::lock_guard lock(mutex_);
    return jobPoints_;
}

int MachineModel::Connections() {
    std::lock_guard lock(mutex_);
    return connections_;
}

int MachineModel::JobsStarted() {
    std::lock_guard lock(mutex_);
    return jobsStarted_;
}

int MachineModel::JobsFinished() {
    std::lock_guard lock(mutex_);
    // A job finishes only inside Advance, so the count would lag behind without this call.
    Advance();
    return jobsFinished_;
}

// In order: pen, full knife, half knife, air pump.
std::vector<bool> MachineModel::Tools() {
    std::lock_guard lock(mutex_);
    return tools_;
}

// Queues a fault for replies to one command code, or to chunks with kChunkAck. With skip 2 and
// count 1 the third matching reply is hit.
void MachineModel::InjectFault(int target, int skip, int count, bool drop, int delta) {
    std::lock_guard lock(mutex_);
    injections_.push_back({target, skip, count, drop, delta});
}

void MachineModel::ClearInjectedFaults() {
    std::lock_guard lock(mutex_);
    injections_.clear();
}

void MachineModel::SetFaults(const SimFaults& faults) {
    std::lock_guard lock(mutex_);
    // Counters such as replies_ and totalFrames_ keep their values, so new limits apply to the
    // totals reached so far.
    options_.faults = faults;
}

}  // namespace quorlax::sim
