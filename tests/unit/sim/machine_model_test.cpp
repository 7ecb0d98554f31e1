/*
 * Drives the simulated cutting machine one frame at a time and checks its states, head positions,
 * job records and injected link faults. Each test builds a model through the fixture, sends it
 * command frames and raw job records, and moves a shared millisecond clock by hand, so elapsed
 * time is exact and nothing sleeps. A job goes in as a begin command, then its records as bulk
 * data, then a start that declares how many points were sent. Queries are frames too: they can end
 * a reception and they advance the fault counters, so where a test asks matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "core/app/settings.h"
#include "core/link/machine_commands.h"
#include "sim/machine_model.h"
#include "test_support.h"

namespace quorlax::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Packs the values as raw four-byte integers in the host's byte order, the form in which the tests
// also read replies back. Int32s({200, 0}) gives eight bytes.
Bytes Int32s(std::initializer_list<int32_t> values) {
    Bytes out;
    for (int32_t v : values) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// One job point as it travels in the stream: x and y in four bytes each, then 3, 9, the type
// character and 0, twelve bytes in all.
Bytes Record(int32_t x, int32_t y, char type) {
    Bytes r = Int32s({x, y});
    r.insert(r.end(), {3, 9, static_cast<uint8_t>(type), 0});
    return r;
}

// The machine model on a clock the test moves by hand.
class MachineModelTest : public ::testing::Test {
  protected:
    // The clock reads the fixture's now at each call, so a change to it reaches the model without
    // further steps. Calling Make again replaces the model, and its counters, parameters and head
    // position start afresh.
    MachineModel& Make(SimOptions options = {}) {
        options.clock = [this] { return now; };
        model = std::make_unique<MachineModel>(options);
        return *model;
    }
    // Skips the boot and sets both speeds to 1000 pulses a second, so one millisecond of the clock
    // moves the head one pulse. These three timings override the caller's; faults, confirmation
    // time and record folder pass through. Tests that need a boot time call Make instead.
    MachineModel& Ready(SimOptions options = {}) {
        options.timing.startupMs = 0;
        options.timing.jobPulsesPerSecond = 1000;
        options.timing.jogPulsesPerSecond = 1000;
        return Make(options);
    }
    SimReply Send(uint8_t code, const Bytes& params = {}) {
        // The length byte counts itself and the code: a bare command has length 2, a 60-byte
        // parameter block 62. It is a single byte, so params may hold at most 253 bytes.
        Bytes frame{static_cast<uint8_t>(params.size() + 2), code};
        frame.insert(frame.end(), params.begin(), params.end());
        return model->HandleFrame(frame.data(), frame.size());
    }
    // For commands answered by a single state byte. An empty reply fails the expectation and
    // yields 0xFF, so the test runs on; frames meant to go unanswered, or to get longer replies,
    // use Send.
    uint8_t Command(uint8_t code, const Bytes& params = {}) {
        SimReply r = Send(code, params);
        EXPECT_EQ(r.bytes.size(), 1u) << int{code};
        return r.bytes.empty() ? 0xFF : r.bytes[0];
    }
    // Sends command 16, the records and a start with the given code.
    uint8_t SendJob(const std::vector<Bytes>& records, uint8_t start = CMD_START_NOW,
                    int declared = -1) {
        // The reply is not compared here, so a refused begin shows only in what the start returns.
        Command(CMD_JOB_BEGIN);
        Bytes stream;
        for (const Bytes& r : records) {
            stream.insert(stream.end(), r.begin(), r.end());
        }
        // All records go in one chunk, which makes a job three steps for the fault that counts job
        // frames: begin, chunk, start.
        model->HandleBulk(stream.data(), stream.size());
        // A negative count means the true number of records; a test passes its own to make the
        // start disagree with the stream.
        int n = declared >= 0 ? declared : static_cast<int>(records.size());
        return Command(start, Int32s({n, 0}));
    }
    // Asks with a real frame, so it must not be used between a begin and its start: it would drop
    // the job.
    std::pair<int32_t, int32_t> Position() {
        Bytes b = Send(CMD_READ_POSITION, {8}).bytes;
        int32_t x, y;
        std::memcpy(&x, b.data(), 4);
        std::memcpy(&y, b.data() + 4, 4);
        return {x, y};
    }

    // In milliseconds. Tests only add to it or set it relative to this starting value.
    int64_t now = 1000;
    std::unique_ptr<MachineModel> model;
};

TEST_F(MachineModelTest, BootsThroughInitialisingAndOriginSeekToReady) {
    SimOptions options;
    options.timing.startupMs = 1000;
    Make(options);
    // Pairs of milliseconds since power-on and expected state. Each of the two boot phases lasts
    // startupMs, so with 1000 the state changes at exactly 1000 and 2000, and 999 and 1999 still
    // show the earlier one.
    const std::pair<int, uint8_t> timeline[] = {{0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {2000, 4}};
    for (const auto& [t, state] : timeline) {
        now = 1000 + t;
        EXPECT_EQ(Command(CMD_STATUS), state) << t;
    }
    // A job is refused while booting.
    model->Restart();
    // The clock has not moved since the restart, so the machine is at the very beginning of its
    // boot. The begin is answered with the boot state and opens no reception.
    EXPECT_EQ(Command(CMD_JOB_BEGIN), kStateInitialising);
    EXPECT_FALSE(model->Receiving());
}

TEST_F(MachineModelTest, JobRunsAlongItsPointsForATimeProportionalToItsLength) {
    Ready();
    // The head already stands on the first point, so the path is 1000 + 1000 = 2000 pulses, or
    // 2000 ms. After 500 ms it is halfway along the first side, after 1500 ms halfway along the
    // second.
    EXPECT_EQ(SendJob({Record(0, 0, 'M'), Record(1000, 0, '2'), Record(1000, 1000, '2')}),
              kStateWorking);
    now += 500;
    EXPECT_EQ(Position(), std::make_pair(500, 0));
    now += 1000;
    EXPECT_EQ(Position(), std::make_pair(1000, 500));
    EXPECT_EQ(Command(CMD_STATUS), kStateWorking);
    now += 500;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    // Stop mode 0: the page's lower right corner.
    EXPECT_EQ(Position(), std::make_pair(1000, 0));
    EXPECT_EQ(model->JobPoints().size(), 3u);
    EXPECT_EQ(model->JobPoints()[1].type, '2');
}

TEST_F(MachineModelTest, PauseFreezesTheJobAndResumeContinuesIt) {
    Ready();
    SendJob({Record(1000, 0, 'M')});
    now += 300;
    EXPECT_EQ(Command(CMD_PAUSE), kStatePaused);
    // Paused time does not count: 300 ms before the pause and 600 after it give x = 900, and the
    // job ends after 100 more.
    now += 10000;
    EXPECT_EQ(Position(), std::make_pair(300, 0));
    EXPECT_EQ(Command(CMD_RESUME), kStateWorking);
    now += 600;
    EXPECT_EQ(Position(), std::make_pair(900, 0));
    now += 100;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
}

TEST_F(MachineModelTest, CancelEndsTheJobWhereTheHeadIs) {
    Ready();
    SendJob({Record(1000, 0, 'M')});
    now += 250;
    EXPECT_EQ(Command(CMD_CANCEL), kStateReady);
    now += 5000;
    // A cancelled job leaves the head at the 250 pulses it had reached, unlike a finished one,
    // which parks it at the page's corner.
    EXPECT_EQ(Position(), std::make_pair(250, 0));
}

TEST_F(MachineModelTest, StartAfterConfirmWaitsPausedForTheOperator) {
    SimOptions options;
    options.timing.confirmMs = 2000;
    Ready(options);
    EXPECT_EQ(SendJob({Record(1000, 0, 'M')}, CMD_START_AFTER_CONFIRM), kStatePaused);
    // One millisecond short of confirmMs the machine still waits; at 2000 ms it starts by itself,
    // and the 1000-pulse move then takes its full second.
    now += 1999;
    EXPECT_EQ(Command(CMD_STATUS), kStatePaused);
    now += 1;
    EXPECT_EQ(Command(CMD_STATUS), kStateWorking);
    now += 1000;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);

    // Resume from the host confirms at once.
    EXPECT_EQ(SendJob({Record(0, 0, 'M')}, CMD_START_AFTER_CONFIRM), kStatePaused);
    // The clock stands still between the start and this command, so it is the resume and not the
    // confirmation time that sets the job going.
    EXPECT_EQ(Command(CMD_RESUME), kStateWorking);
}

TEST_F(MachineModelTest, StartDeclaringMorePointsThanReceivedIsAMemoryError) {
    Ready();
    EXPECT_EQ(SendJob({Record(1, 1, 'M')}, CMD_START_NOW, 2), kStateMemoryError);
    EXPECT_EQ(Command(CMD_CANCEL), kStateReady);
    // A start without command 16 first is ignored.
    EXPECT_EQ(Command(CMD_START_NOW, Int32s({1, 0})), kStateReady);
    // The start that ended in a memory error counts as a started job; the one without a begin does
    // not.
    EXPECT_EQ(model->JobsStarted(), 1);
}

TEST_F(MachineModelTest, AnyFrameBetweenBeginAndStartDropsTheJob) {
    // A state or position query (the status thread's), a jog or a second begin all end the
    // reception; the rest of the stream goes unacknowledged and the start unanswered.
    const uint8_t intruders[] = {CMD_STATUS, CMD_READ_POSITION, CMD_JOG_LEFT, CMD_JOB_BEGIN};
    for (uint8_t intruder : intruders) {
        // A fresh model for each intruder, so the counts of aborted receptions and started jobs
        // below begin at zero.
        Ready();
        Command(CMD_JOB_BEGIN);
        Bytes half = Record(1000, 0, 'M');
        EXPECT_TRUE(model->HandleBulk(half.data(), half.size()).answer);
        Send(intruder, intruder == CMD_READ_POSITION ? Bytes{8} : Bytes{});
        EXPECT_EQ(model->AbortedReceptions(), 1) << int{intruder};
        if (intruder == CMD_JOB_BEGIN) {
            // The second begin opens a new reception of its own.
            EXPECT_TRUE(model->Receiving());
            continue;
        }
        EXPECT_FALSE(model->Receiving());
        // The reception is over, but the host may still be sending. Bytes are therefore still
        // taken as job stream, and swallowed without an answer, rather than read as command
        // frames.
        EXPECT_TRUE(model->TakesStream());
        Bytes rest = Record(1000, 1000, '2');
        EXPECT_FALSE(model->HandleBulk(rest.data(), rest.size()).answer) << int{intruder};
        EXPECT_FALSE(Send(CMD_START_NOW, Int32s({2, 1000})).answer) << int{intruder};
        EXPECT_EQ(model->JobsStarted(), 0) << int{intruder};
        // The unanswered start closes the dropped job, and from here on frames are answered as
        // usual.
        EXPECT_EQ(Command(CMD_STATUS), kStateReady) << int{intruder};
        // The next job goes through.
        EXPECT_EQ(SendJob({Record(0, 0, 'M'), Record(10, 0, '2')}), kStateWorking);
        EXPECT_EQ(model->JobsStarted(), 1);
    }
}

// The counterpart of the test above: with nothing between begin and start no reception is aborted,
// and a started job ends the taking of stream data.
TEST_F(MachineModelTest, StreamAndStartAloneAfterBeginRunTheJob) {
    Ready();
    EXPECT_EQ(SendJob({Record(0, 0, 'M'), Record(1000, 0, '2')}), kStateWorking);
    EXPECT_EQ(model->AbortedReceptions(), 0);
    EXPECT_FALSE(model->TakesStream());
}

TEST_F(MachineModelTest, JogMovesTheHeadWhileHeld) {
    Ready();
    EXPECT_EQ(Command(CMD_JOG_RIGHT), kStateReady);
    now += 400;
    EXPECT_EQ(Command(CMD_JOG_STOP), kStateReady);
    now += 1000;
    EXPECT_EQ(Position(), std::make_pair(400, 0));
    Command(CMD_JOG_UP);
    now += 100;
    // A new direction replaces the old one without a stop in between. From (400, 100), 1000 ms to
    // the left would reach x = -600, so the head is held at 0 while y keeps its 100.
    Command(CMD_JOG_LEFT);
    now += 1000;
    Command(CMD_JOG_STOP);
    // Left stops at the machine's edge.
    EXPECT_EQ(Position(), std::make_pair(0, 100));
}

TEST_F(MachineModelTest, JobStartsFromTheStartPoint) {
    Ready();
    Command(CMD_JOG_RIGHT);
    now += 200;
    Command(CMD_JOG_STOP);
    Command(CMD_SET_START_POINT);
    EXPECT_EQ(Send(CMD_READ_JOB_ORIGIN, {1}).bytes, Int32s({200, 0}));
    SendJob({Record(0, 0, 'M'), Record(0, 100, '1')});
    // Points count from the start point: the first is where the head stands, leaving 100 pulses
    // and so 100 ms. Taken from the machine's origin, the path would be 200 + 100 and the job
    // would still be running.
    now += 100;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    EXPECT_EQ(Position(), std::make_pair(200, 0));
    Command(CMD_GO_ORIGIN);
    // The clock has not moved since the command: the model puts the head at the origin at once.
    EXPECT_EQ(Position(), std::make_pair(0, 0));
}

TEST_F(MachineModelTest, ParameterBlockIsKeptButTheAddressStaysLoopback) {
    Ready();
    Bytes block = Send(CMD_READ_PARAMS, {60}).bytes;
    ASSERT_EQ(block.size(), 60u);
    uint32_t ip;
    std::memcpy(&ip, block.data() + 16, 4);
    EXPECT_EQ(ip, MakeIPv4(127, 0, 0, 1));

    // A byte outside the address, to show that the rest of the block is stored as written. The
    // address, at bytes 16 to 19, may change to another loopback one.
    block[47] = 5;
    uint32_t other = MakeIPv4(127, 0, 0, 7);
    std::memcpy(block.data() + 16, &other, 4);
    EXPECT_EQ(Command(CMD_WRITE_PARAMS, block), kStateReady);
    EXPECT_EQ(Send(CMD_READ_PARAMS, {60}).bytes, block);

    std::memcpy(block.data() + 16, &kFactoryMachineIP, 4);
    Command(CMD_WRITE_PARAMS, block);
    Bytes back = Send(CMD_READ_PARAMS, {60}).bytes;
    std::memcpy(&ip, back.data() + 16, 4);
    // The factory address is not taken over. The address written before stays in force; it does
    // not fall back to the one the model began with.
    EXPECT_EQ(ip, other);
}

TEST_F(MachineModelTest, RepliesHaveTheLengthOfTheirCommand) {
    Ready();
    const std::pair<uint8_t, size_t> cases[] = {{CMD_READ_PARAMS, 60},
                                                {CMD_READ_POSITION, 8},
                                                {CMD_READ_JOB_ORIGIN, 8},
                                                {CMD_PRECONNECT_QUERY, 4},
                                                {CMD_STATUS, 1},
                                                {CMD_PEN_DOWN, 1},
                                                {99, 1}};
    // The same one-byte parameter goes with each code, so the reply's length follows from the code
    // alone. Code 99 stands for an unknown command, which still gets one byte.
    for (const auto& [code, length] : cases) {
        EXPECT_EQ(Send(code, {1}).bytes.size(), length) << int{code};
    }
    Bytes pre = Send(CMD_PRECONNECT_QUERY, {4}).bytes;
    EXPECT_NE(pre[0] | pre[1] | pre[2] | pre[3], 0);
    // A frame whose length byte does not match is not answered.
    const uint8_t bad[3] = {5, CMD_STATUS, 0};
    EXPECT_FALSE(model->HandleFrame(bad, 3).answer);
}

TEST_F(MachineModelTest, ToolCommandsSetTheToolFlags) {
    Ready();
    for (uint8_t code : {CMD_PEN_DOWN, CMD_HALF_KNIFE_DOWN, CMD_AIR_PUMP_ON}) {
        Command(code);
    }
    // Flags hold until their own command changes them. The full knife is the one tool the first
    // loop leaves alone, so the false at index 1 is its flag, and the only one set after the
    // second loop.
    EXPECT_EQ(model->Tools(), (std::vector<bool>{true, false, true, true}));
    for (uint8_t code : {CMD_PEN_UP, CMD_HALF_KNIFE_UP, CMD_FULL_KNIFE_DOWN, CMD_AIR_PUMP_OFF}) {
        Command(code);
    }
    EXPECT_EQ(model->Tools(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(MachineModelTest, RecordsEveryStartedJob) {
    test::TempDir dir;
    SimOptions options;
    options.recordDir = dir.Path();
    Ready(options);
    std::vector<Bytes> records = {Record(-5, 7, 'M'), Record(40000, 123, '3')};
    SendJob(records);
    Bytes expected = records[0];
    expected.insert(expected.end(), records[1].begin(), records[1].end());
    // The files are read with the clock unmoved since the start, so a job must be written out when
    // it starts, not when it ends. The .bin file holds the stream byte for byte.
    std::string bin = test::ReadFile(dir.File("job-0001.bin"));
    EXPECT_EQ(Bytes(bin.begin(), bin.end()), expected);
    std::string txt = test::ReadFile(dir.File("job-0001.txt"));
    EXPECT_NE(txt.find("start 52\npoints 2\n"), std::string::npos) << txt;
    // Each point's line gives x, y, the two bytes after them and the type as a character; the
    // closing zero byte is left out.
    EXPECT_NE(txt.find("-5 7 3 9 M\n40000 123 3 9 3\n"), std::string::npos) << txt;

    // A new job is taken once the machine no longer works on the last one.
    Command(CMD_CANCEL);
    SendJob(records, CMD_START_AFTER_CONFIRM);
    EXPECT_TRUE(std::filesystem::exists(dir.File("job-0002.txt")));
}

TEST_F(MachineModelTest, LinkFaultsShapeTheReplies) {
    SimOptions options;
    // Frame 1 is answered 7 ms late with 1 + 1 bytes, frame 2 is dropped and frame 3 closes the
    // connection. The extra byte is why the replies are read with Send, as Command expects exactly
    // one.
    options.faults = {.closeAfterFrames = 3, .dropEvery = 2, .replyDelta = 1, .delayMs = 7};
    Ready(options);
    model->ConnectionOpened();
    SimReply first = Send(CMD_STATUS);
    EXPECT_TRUE(first.answer);
    EXPECT_EQ(first.bytes.size(), 2u);
    EXPECT_EQ(first.delayMs, 7);
    EXPECT_FALSE(Send(CMD_STATUS).answer);
    SimReply third = Send(CMD_STATUS);
    EXPECT_TRUE(third.closeConnection);
    // A new connection counts again.
    model->ConnectionOpened();
    EXPECT_FALSE(Send(CMD_STATUS).closeConnection);
}

TEST_F(MachineModelTest, RestartFaultBootsTheMachineOnce) {
    SimOptions options;
    options.timing.startupMs = 100;
    options.faults.restartAfterFrames = 2;
    Make(options);
    // Covers both boot phases of 100 ms each.
    now += 200;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    SimReply r = Send(CMD_STATUS);
    EXPECT_TRUE(r.closeConnection);
    EXPECT_FALSE(r.answer);
    EXPECT_EQ(Command(CMD_STATUS), kStateInitialising);
    now += 200;
    // The fourth frame since the model was made. The restart came at the second and is not
    // repeated, neither on every second frame nor after the reboot.
    EXPECT_FALSE(Send(CMD_STATUS).closeConnection);
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
}

// A job outlasts a state query: however fast the head, the job ends only after a reply said
// it was working.
TEST_F(MachineModelTest, AJobReportsWorkingOnceBeforeItEnds) {
    Ready();
    // Started with confirmation, the reply says paused. An immediate start would already have
    // reported working in its own reply, and the first query could then find the job ended.
    EXPECT_EQ(SendJob({Record(0, 0, 'M'), Record(10, 0, '2')}, CMD_START_AFTER_CONFIRM),
              kStatePaused);
    now += 100000;  // confirmed long ago, and the job long over
    EXPECT_EQ(Command(CMD_STATUS), kStateWorking);
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    EXPECT_EQ(model->JobsFinished(), 1);
}

TEST_F(MachineModelTest, StartFaultAnswersEveryNthStartWithItsState) {
    SimOptions options;
    options.faults.startState = kStateMemoryError;
    options.faults.startStateEvery = 2;
    Ready(options);
    const std::vector<Bytes> job = {Record(0, 0, 'M'), Record(1000, 0, '2')};
    EXPECT_EQ(SendJob(job), kStateWorking);
    now += 10000;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    EXPECT_EQ(SendJob(job), kStateMemoryError);
    // The injected memory error lasts 500 ms and clears without a cancel: still there at 499, gone
    // at 500.
    now += 499;
    EXPECT_EQ(Command(CMD_STATUS), kStateMemoryError);
    now += 1;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    // Only the first job ran; a start answered with the fault's state carries out nothing.
    EXPECT_EQ(model->JobsFinished(), 1);

    options.faults.startState = kStateInitialising;
    options.faults.startStateEvery = 1;
    options.timing.startupMs = 100;
    // Make keeps the boot time that Ready would set to zero. Here the fault's state is a boot, so
    // after the start the machine needs another 2 * 100 ms to become ready.
    Make(options);
    now += 200;
    EXPECT_EQ(SendJob(job), kStateInitialising);
    now += 200;
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    EXPECT_EQ(model->JobsFinished(), 0);
}

// Resets at the K-th frame or chunk of every other job, the frame carried out first.
TEST_F(MachineModelTest, ResetAtAJobFrameHitsEveryOtherJob) {
    SimOptions options;
    options.faults.resetAtJobFrame = 3;  // begin, one chunk, the start
    Ready(options);
    const std::vector<Bytes> job = {Record(0, 0, 'M'), Record(1000, 0, '2')};
    EXPECT_EQ(Command(CMD_JOB_BEGIN), kStateProcessingData);
    const Bytes stream = Record(0, 0, 'M');
    EXPECT_FALSE(model->HandleBulk(stream.data(), stream.size()).resetConnection);
    SimReply start = Send(CMD_START_NOW, Int32s({1, 0}));
    EXPECT_TRUE(start.resetConnection);
    EXPECT_FALSE(start.answer);
    // The reset loses only the reply: the start itself was carried out, so the host cannot tell
    // from the silence whether the job runs.
    EXPECT_EQ(model->JobsStarted(), 1);
    now += 10000;
    // The lost reply would have been the one to report working, so the first query still gets that
    // state although the job's time is long past.
    EXPECT_EQ(Command(CMD_STATUS), kStateWorking);
    EXPECT_EQ(Command(CMD_STATUS), kStateReady);
    EXPECT_EQ(SendJob(job), kStateWorking);  // the second job passes
}

// A flaky link resets about the share of frames asked for, the same ones for the same seed.
TEST_F(MachineModelTest, FlakyLinkResetsAtRandomButRepeatably) {
    std::vector<int> runs[2];
    for (std::vector<int>& resets : runs) {
        SimOptions options;
        options.faults.flakyPercent = 10;
        options.faults.flakySeed = 5;
        // A new model for each run makes the random sequence begin again from the seed; carrying
        // on with the old one would give other frames.
        Ready(options);
        for (int i = 0; i < 2000; ++i) {
            if (Send(CMD_STATUS).resetConnection) {
                resets.push_back(i);
            }
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Ten percent of 2000 frames is 200 resets, with a standard deviation of about 13, so the
    // bounds lie some six deviations to either side.
    EXPECT_GT(runs[0].size(), 120u);
    EXPECT_LT(runs[0].size(), 280u);
}

}  // namespace
}  // namespace quorlax::sim
