/*
 * Drives the Ethernet link to the cutting machine against a simulated machine listening on
 * loopback, and compares both ends: the return codes here and what netModel recorded there. The
 * first exchange opens the connection, later ones reuse it, and Reset drops it so that the next
 * one connects afresh. The receive timeout and the remembered failure are reached through free
 * functions rather than a test's own object, so the test that changes them puts them back. Faults
 * are set either during a test or, in the fixtures derived from EthFaultTest, when the simulator
 * is built.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "core/link/my_eth.h"
#include "link_fixture.h"

namespace quorlax {
namespace {

using Bytes = std::vector<uint8_t>;

class EthTest : public test::SimLinkTest {
  protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        UseNet(true);
    }
    CMyEth& Eth() { return MyEth(); }
};

TEST_F(EthTest, BulkGoesOutInWholeAcknowledgedChunks) {
    struct Case {
        int length;
        size_t chunks;
    };
    // Chunks are 1400 bytes: 2800 fills two exactly, 2801 needs a third holding 1 data byte and
    // 1399 zeros, and 0 sends none.
    const Case cases[] = {{2800, 2}, {2801, 3}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(Eth().SendCommand(CMD_JOB_BEGIN), 0);
        Bytes data(static_cast<size_t>(c.length));
        // The values wrap at 256, which does not divide 1400, so chunks swapped or sent twice
        // would show in the comparison.
        std::iota(data.begin(), data.end(), uint8_t{1});
        // The simulator's list of sizes runs on across the cases, so only its growth counts.
        size_t before = netModel.BulkSizes().size();
        // The result is the caller's length without the padding: 2801, although 4200 bytes go out.
        EXPECT_EQ(Eth().SendBulk(data.data(), c.length), c.length) << c.length;
        auto sizes = netModel.BulkSizes();
        EXPECT_EQ(sizes.size() - before, c.chunks) << c.length;
        for (size_t i = before; i < sizes.size(); ++i) {
            EXPECT_EQ(sizes[i], 1400u);
        }
        // What the machine got: the data, then zeros up to the chunk boundary.
        Bytes expected = data;
        expected.resize(c.chunks * 1400, 0);
        EXPECT_EQ(netModel.JobBytes(), expected) << c.length;
        // Each acknowledgement is a state byte.
        EXPECT_EQ(MachineState.load(), kStateProcessingData);
        // Ends this case's job, so that the next case begins its own and its bytes are compared
        // alone.
        ASSERT_EQ(Eth().SendCommand(CMD_CANCEL), 0);
    }
}

TEST_F(EthTest, BadChunkAcknowledgementFailsTheTransferAtThatChunk) {
    ASSERT_EQ(Eth().SendCommand(CMD_JOB_BEGIN), 0);
    // The second chunk is acknowledged with two bytes.
    netModel.InjectFault(sim::kChunkAck, 1, 1, false, +1);
    // Three chunks' worth of data: two recorded chunks show that the third is not sent after the
    // bad acknowledgement.
    Bytes data(4200, 7);
    EXPECT_EQ(Eth().SendBulk(data.data(), 4200), -1);
    EXPECT_EQ(netModel.BulkSizes().size(), 2u);
    // The connection stays up for the next exchange.
    EXPECT_TRUE(Eth().Connected());
    EXPECT_EQ(Eth().SendCommand(CMD_CANCEL), 0);
}

TEST_F(EthTest, ConnectsLazilyAndResetStartsOver) {
    EXPECT_FALSE(Eth().Connected());
    EXPECT_FALSE(Eth().Started());
    ASSERT_EQ(Eth().SendCommand(CMD_STATUS), 0);
    EXPECT_TRUE(Eth().Connected());
    EXPECT_TRUE(Eth().Started());
    ASSERT_EQ(Eth().SendCommand(CMD_STATUS), 0);
    // Still one connection after two commands.
    EXPECT_EQ(netModel.Connections(), 1);

    Eth().Reset();
    EXPECT_FALSE(Eth().Connected());
    EXPECT_FALSE(Eth().Started());
    ASSERT_EQ(Eth().SendCommand(CMD_STATUS), 0);
    EXPECT_TRUE(Eth().Started());
    EXPECT_TRUE(test::WaitUntil([&] { return netModel.Connections() == 2; }));
}

TEST_F(EthTest, NoMachineListeningFailsEveryPrimitive) {
    server.Stop();
    ReplyBuffer reply{};
    EXPECT_EQ(Eth().SendCommand(CMD_STATUS), -1);
    EXPECT_EQ(Eth().SendRequest(CMD_READ_PARAMS, 0, nullptr, 60, reply), -1);
    // Even an empty transfer needs a connection: length 0 gives 0 when the machine is there, but
    // -1 here.
    EXPECT_EQ(Eth().SendBulk(reply.data(), 0), -1);
    EXPECT_FALSE(Eth().Connected());
}

TEST_F(EthTest, AddressOutsideLoopbackIsRefusedWhileRestricted) {
    // 0.0.0.0 would reach this host's own listener, so the test stays local either way.
    Settings().MachineIP = MakeIPv4(0, 0, 0, 0);
    EXPECT_EQ(Eth().SendCommand(CMD_STATUS), -1);
    // Shows that the address was refused before connecting; the failure alone could have had
    // another cause.
    EXPECT_EQ(netModel.Connections(), 0);
}

TEST_F(EthTest, MachineIPReadFromTheMachineTakesEffectAtTheNextConnect) {
    // A second machine on 127.0.0.2, same port.
    sim::MachineModel other(test::FastSim());
    sim::TcpServer otherServer(other);
    if (!otherServer.Start("127.0.0.2", server.Port())) {
        GTEST_SKIP() << otherServer.Error();
    }
    // The machine's own address is among its parameters, so reading them replaces the one in the
    // settings.
    netModel.SetParams(sim::DefaultSimParams(MakeIPv4(127, 0, 0, 2)));
    ASSERT_EQ(ReadMachineParams(), 0);
    EXPECT_EQ(Settings().MachineIP.load(), MakeIPv4(127, 0, 0, 2));
    // The established connection stays with the first machine.
    ASSERT_EQ(Eth().SendCommand(CMD_PEN_DOWN), 0);
    EXPECT_EQ(netModel.Codes().back(), CMD_PEN_DOWN);
    EXPECT_TRUE(other.Codes().empty());

    Eth().Reset();
    ASSERT_EQ(Eth().SendCommand(CMD_PEN_UP), 0);
    EXPECT_EQ(other.Codes(), (Bytes{CMD_PEN_UP}));
    EXPECT_EQ(netModel.Codes().back(), CMD_PEN_DOWN);
    // Drops the connection to the second machine before its server stops and goes out of scope.
    Eth().Reset();
    otherServer.Stop();
}

// A failed exchange is remembered with what went wrong, so that a program giving up can say
// more than that the machine could not be reached.
TEST_F(EthTest, FailedExchangesSayWhatWentWrong) {
    struct Case {
        const char* name;
        sim::SimFaults faults;
        bool request;  // a position query (8 bytes) rather than a state query (1 byte)
        ExchangeFault fault;
        const char* text;
    };
    const Case cases[] = {
        {"one byte more",
         {.replyDelta = 1},
         true,
         ExchangeFault::WrongLength,
         "wrong length (9 bytes where 8 were expected)"},
        {"one byte less",
         {.replyDelta = -1},
         true,
         ExchangeFault::WrongLength,
         "wrong length (7 bytes where 8 were expected)"},
        {"too late", {.delayMs = 300}, false, ExchangeFault::NoReply, "does not answer in time"},
        {"closed", {.closeAfterFrames = 1}, false, ExchangeFault::Closed, "closed the connection"},
        {"reset", {.resetAtJobFrame = 1}, false, ExchangeFault::Closed, "closed the connection"},
    };
    const int timeout = EthReceiveTimeoutMs();
    // Short enough that the case delayed by 300 ms runs out of time.
    SetEthReceiveTimeoutMs(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts unconnected and with no failure remembered, so the fault found below
        // comes from its own exchange.
        MyEth().Reset();
        ClearExchangeFailure();
        netModel.SetFaults(c.faults);
        uint8_t param = 8;
        ReplyBuffer reply{};
        // The fault decides the exchange: a wrong length is tried on the 8-byte position reply (8
        // + 1 = 9, 8 - 1 = 7), resetAtJobFrame needs a job to begin, and the rest use a state
        // query.
        const int r = c.request ? MyEth().SendRequest(CMD_READ_POSITION, 1, &param, 8, reply)
                      : c.faults.resetAtJobFrame > 0 ? MyEth().SendCommand(CMD_JOB_BEGIN)
                                                     : MyEth().SendCommand(CMD_STATUS);
        EXPECT_NE(r, 0);
        const ExchangeFailure failure = LastExchangeFailure();
        EXPECT_EQ(failure.fault, c.fault);
        EXPECT_NE(ExchangeFailureText(failure).find(c.text), std::string::npos)
            << ExchangeFailureText(failure);
        netModel.SetFaults({});
        // A reply of the right length leaves the failure as it was (once a late reply is out).
        std::this_thread::sleep_for(std::chrono::milliseconds(c.faults.delayMs));
        MyEth().Reset();
        EXPECT_EQ(MyEth().SendCommand(CMD_CANCEL), 0);
        // Success does not wipe the record; it lasts until ClearExchangeFailure, so it can still
        // be read after later exchanges went well.
        EXPECT_EQ(LastExchangeFailure().fault, c.fault);
    }
    SetEthReceiveTimeoutMs(timeout);
    ClearExchangeFailure();
    EXPECT_TRUE(ExchangeFailureText(LastExchangeFailure()).empty());
    server.Stop();
    MyEth().Reset();
    EXPECT_NE(MyEth().SendCommand(CMD_STATUS), 0);
    // With no server to connect to, the command never goes out, which is told apart from a reply
    // that fails to come.
    EXPECT_EQ(LastExchangeFailure().fault, ExchangeFault::NotWritten);
}

class EthFaultTest : public test::SimLinkTest {
  protected:
    static sim::SimOptions WithFaults(sim::SimFaults faults) {
        sim::SimOptions options = test::FastSim();
        options.faults = faults;
        return options;
    }
    // The faults go in through the options the base class gets, so they are in place before SetUp
    // makes any connection.
    explicit EthFaultTest(sim::SimFaults faults) : SimLinkTest(WithFaults(faults)) {}
    void SetUp() override {
        SimLinkTest::SetUp();
        UseNet(true);
    }
};

class EthClosingMachineTest : public EthFaultTest {
  protected:
    EthClosingMachineTest() : EthFaultTest({.closeAfterFrames = 2}) {}
};

TEST_F(EthClosingMachineTest, DeadConnectionKeepsFailingUntilReset) {
    EXPECT_EQ(MyEth().SendCommand(CMD_STATUS), 0);
    // The machine drops the connection on the second frame.
    EXPECT_EQ(MyEth().SendCommand(CMD_STATUS), -2);
    for (int i = 0; i < 3; ++i) {
        // Only failure is asked for, not a code: writing to a closed TCP connection may fail at
        // once or only when reading.
        EXPECT_NE(MyEth().SendCommand(CMD_STATUS), 0);
    }
    // Connected tells that a connection is held, not that the other end still lives, so the caller
    // has to Reset to recover.
    EXPECT_TRUE(MyEth().Connected());
    MyEth().Reset();
    EXPECT_EQ(MyEth().SendCommand(CMD_STATUS), 0);
}

class EthRestartingMachineTest : public EthFaultTest {
  protected:
    EthRestartingMachineTest() : EthFaultTest({.restartAfterFrames = 2}) {}
};

TEST_F(EthRestartingMachineTest, RestartedMachineBootsAgainAfterReset) {
    EXPECT_EQ(MyEth().SendCommand(CMD_STATUS), 0);
    EXPECT_EQ(MachineState.load(), kStateReady);
    EXPECT_NE(MyEth().SendCommand(CMD_STATUS), 0);
    MyEth().Reset();
    EXPECT_EQ(MyEth().SendCommand(CMD_STATUS), 0);
    // Start-up takes no time here, so the machine is ready at once.
    EXPECT_EQ(MachineState.load(), kStateReady);
    // One connection before the restart and one after Reset: the failed command did not reconnect
    // by itself.
    EXPECT_EQ(netModel.Connections(), 2);
}

class EthDropEveryTest : public EthFaultTest {
  protected:
    EthDropEveryTest() : EthFaultTest({.dropEvery = 3}) {}
};

TEST_F(EthDropEveryTest, EveryThirdReplyIsMissing) {
    int results[6];
    for (int& r : results) {
        r = MyEth().SendCommand(CMD_STATUS);
    }
    // No Reset comes between the commands: a missing reply costs only its own exchange, and the
    // fourth command succeeds again.
    EXPECT_EQ((std::vector<int>(results, results + 6)), (std::vector<int>{0, 0, -2, 0, 0, -2}));
}

}  // namespace
}  // namespace quorlax
