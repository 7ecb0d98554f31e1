#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/link/machine_params.h"

namespace quorlax::sim {

// How fast the simulated machine lives. Tests shorten everything.
struct SimTiming {
    int startupMs = 1500;               // state 0 (initialising), then as long in state 1
    double jobPulsesPerSecond = 20000;  // head speed along a received job
    double jogPulsesPerSecond = 4000;   // head speed while a jog button is held
    int confirmMs = 1500;               // command 51: the operator confirms after this (-1: never)
};

// Faults of the link, as the simulated machine shows them.
struct SimFaults {
    int closeAfterFrames = 0;    // TCP: close each connection after N frames (0: never)
    int dropEvery = 0;           // leave every K-th reply unanswered (0: never)
    int replyDelta = 0;          // answer with this many bytes more (1) or fewer (-1)
    int delayMs = 0;             // delay every reply
    int restartAfterFrames = 0;  // once, after N frames: drop the connection and start again
    // TCP: after every other command 16 (the first, the third, ...), the K-th frame or chunk
    // counted from that command (1: the command itself) is carried out and the connection reset
    // instead of answered (0: never).
    int resetAtJobFrame = 0;
    // Every startStateEvery-th job the machine starts goes into this state at once, the start's
    // reply included, instead of working it: 15 a memory error (the job dropped, ready again
    // after 500 ms), 0 a restart (booting again). -1: never.
    int startState = -1;
    int startStateEvery = 1;
    // TCP: each frame or chunk has this chance in a hundred of a connection reset instead of
    // its reply; half of those lose the frame before the machine takes it (0: never).
    int flakyPercent = 0;
    uint32_t flakySeed = 1;
};

struct SimOptions {
    SimTiming timing;
    SimFaults faults;
    // Every started job is written here as job-NNNN.bin (the point records) and job-NNNN.txt
    // (header and one line per point). Empty: nothing is written.
    std::string recordDir;
    // Test set-up only: when this file exists at a command frame, it holds "X Y" (pulses) and the
    // head is put there as PlaceHeadForTest does, and the file is removed. Empty: not looked at.
    std::string testHeadFile;
    // Milliseconds on a monotonic clock; the steady clock when empty.
    std::function<int64_t()> clock;
    bool verbose = false;
};

// What a carrier does with a reply.
struct SimReply {
    std::vector<uint8_t> bytes;
    bool answer = true;
    int delayMs = 0;
    bool closeConnection = false;
    // Closed with a reset (TCP RST) instead of an orderly close.
    bool resetConnection = false;
};

// The point record the machine receives, 12 bytes each.
struct SimPoint {
    int32_t x;
    int32_t y;
    uint8_t speed;
    uint8_t lookAhead;
    char type;
};

// Targets of a programmed fault: a command code, or the acknowledgement of a bulk chunk.
inline constexpr int kChunkAck = 256;

// A plausible plotter-cutter controller: answers every command of the table, boots through
// states 0 and 1 to 4, runs a received job for a time proportional to its length while the head
// moves along its points, pauses, resumes, cancels, jogs while a jog button is held, and keeps
// its parameter block in memory. Thread-safe; time moves on whenever it is asked something.
class MachineModel {
  public:
    explicit MachineModel(SimOptions options = {});

    // One command frame; the reply carries the state byte or the requested data.
    SimReply HandleFrame(const uint8_t* frame, size_t length);
    // Point-stream bytes (one Ethernet chunk or one USB bulk transfer); the reply is the
    // acknowledgement state byte.
    SimReply HandleBulk(const uint8_t* data, size_t length);
    // A carrier took a new connection (the per-connection frame count starts again).
    void ConnectionOpened();
    // Whether the machine waits for point-stream bytes (after command 16, until the start).
    bool Receiving();
    // Receptions ended by a frame other than the start command between command 16 and the
    // start: the job was dropped, its stream goes unacknowledged and its start unanswered.
    int AbortedReceptions();
    // Whether bytes that are not a frame are point-stream data: while receiving, and after a
    // broken-off reception until the host begins, starts or cancels again.
    bool TakesStream();

    // Boots again: state 0, jobs and jogging dropped; the parameter block is kept.
    void Restart();

    // Inspection and test control.
    uint8_t State();
    void ForceState(uint8_t state);
    std::pair<int32_t, int32_t> HeadPosition();
    std::pair<int32_t, int32_t> JobOrigin();
    // Test set-up only: puts the head at (x, y) pulses as a jog there would, where a jog may go:
    // while ready with no job, within the machine's size (the same limits as jogging). False,
    // the head left where it is, otherwise.
    bool PlaceHeadForTest(int32_t x, int32_t y);
    MachineParamBlock Params();
    void SetParams(const MachineParamBlock& block);
    // Every frame received, in order, as received.
    std::vector<std::vector<uint8_t>> Frames();
    std::vector<uint8_t> Codes();
    // Sizes of every point-stream transfer received.
    std::vector<size_t> BulkSizes();
    // Bytes received for the current or last job.
    std::vector<uint8_t> JobBytes();
    std::vector<SimPoint> JobPoints();
    int JobsStarted();
    // Jobs worked to their end (not cancelled, not dropped by a restart).
    int JobsFinished();
    // Connections a carrier has taken so far.
    int Connections();
    // Tool flags: pen, full knife, half knife, air pump.
    std::vector<bool> Tools();
    // The next count replies to target (after skipping skip of them) are left unanswered
    // (drop) or changed in length by delta.
    void InjectFault(int target, int skip, int count, bool drop, int delta = 0);
    // Leaves the link alone but clears every programmed fault.
    void ClearInjectedFaults();
    // Replaces the standing faults of the link (slow replies, say) from the next reply on.
    void SetFaults(const SimFaults& faults);

  private:
    struct Injection {
        int target;
        int skip;
        int count;
        bool drop;
        int delta;
    };

    int64_t Now() const;
    void Advance();
    void AdvanceJob(int64_t now);
    void AdvanceJog(int64_t now);
    bool PlaceHead(int32_t x, int32_t y);
    void TakeTestHeadFile();
    void FinishJob();
    std::vector<uint8_t> Execute(const uint8_t* frame, size_t length);
    void StartJob(uint8_t code, const uint8_t* params, size_t count);
    void RecordJob(uint8_t code, int32_t declared, int32_t maxX);
    SimReply Shape(int target, std::vector<uint8_t> bytes, bool isFrame);
    // The link faults that reset the connection: whether this frame or chunk is lost before the
    // machine takes it, and, once taken, whether its reply is replaced by a reset.
    bool LostBeforeTaken();
    void ResetAfterTaken(uint8_t code, bool isBegin, SimReply& reply);
    void StartFault();
    void Log(const std::string& text) const;
    void AbortReception(uint8_t code);
    std::pair<double, double> PositionAlongJob(double distance) const;
    void RestartLocked();

    std::mutex mutex_;
    SimOptions options_;
    MachineParamBlock params_{};
    uint8_t state_ = 0;
    bool booting_ = true;
    int64_t bootStart_ = 0;
    double headX_ = 0;
    double headY_ = 0;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    std::vector<bool> tools_ = std::vector<bool>(4, false);

    int jogDX_ = 0;
    int jogDY_ = 0;
    int64_t lastJogUpdate_ = 0;

    bool receiving_ = false;
    // A reception was broken off; set until the next begin, start or cancel command.
    bool receptionBroken_ = false;
    int abortedReceptions_ = 0;
    std::vector<uint8_t> jobBytes_;
    std::vector<SimPoint> jobPoints_;
    std::vector<std::pair<double, double>> path_;
    std::vector<double> pathDistance_;
    double jobProgress_ = 0;
    int64_t lastJobUpdate_ = 0;
    bool awaitingConfirm_ = false;
    int64_t confirmFrom_ = 0;
    int jobsStarted_ = 0;
    int jobsFinished_ = 0;
    // A job stays working until a reply has said so: a real job outlasts a state query.
    bool reportedWorking_ = false;
    int64_t memoryErrorUntil_ = -1;
    int begins_ = 0;
    int jobFrame_ = 0;
    uint32_t random_ = 1;
    bool flakyAfter_ = false;

    std::vector<std::vector<uint8_t>> frames_;
    std::vector<size_t> bulkSizes_;
    std::vector<Injection> injections_;
    int64_t replies_ = 0;
    int64_t totalFrames_ = 0;
    int connectionFrames_ = 0;
    int connections_ = 0;
    bool restarted_ = false;
};

// The parameter block a new simulated machine holds: the program's initial values, with the
// given address (127.0.0.1 unless told otherwise).
MachineParamBlock DefaultSimParams(uint32_t machineIP);

}  // namespace quorlax::sim
