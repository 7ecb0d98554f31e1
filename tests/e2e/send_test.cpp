// quorlax-cli send and stream against quorlax-sim on a free loopback port.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "background_process.h"
#include "core/app/settings.h"
#include "core/link/machine_params.h"
#include "process.h"
#include "sim_process.h"
#include "test_support.h"

namespace quorlax {
namespace {

// The parameter block of a machine long enough for the widest test plot, at a loopback address.
std::string WriteLongMachineParams(const test::TempDir& dir) {
    CSettings machine;
    machine.MachineIP = MakeIPv4(127, 0, 0, 1);
    machine.MachineLenX = 2000;
    MachineParamBlock block{};
    PackParams(machine, block);
    std::string path = dir.File("long.v6scp");
    // Building the string from an iterator pair keeps zero bytes in the block, where a C string
    // would end at the first one.
    test::WriteFile(path, std::string(block.begin(), block.end()));
    return path;
}

// Gives the value of the first "key": in the text, or an empty string if there is none. For nodes,
// {"nodes":118} gives 118; a quoted value keeps its quotes, so it would not equal the bare number.
// The key goes into the pattern unescaped and must hold no regex characters.
std::string Field(const std::string& text, const std::string& key) {
    std::smatch m;
    if (std::regex_search(text, m, std::regex("\"" + key + "\":(\"?[0-9a-f]+\"?)"))) {
        return m[1].str();
    }
    return {};
}

TEST(SendCommand, TestPlotsOverTcpAreRecordedExactlyAsStreamed) {
    test::TempDir appDir;
    test::TempDir records;
    // The simulator and each stream call below get this same file, so both sides of the comparison
    // rest on the same machine parameters.
    const std::string params = WriteLongMachineParams(appDir);
    test::SimProcess sim({"--record-dir", records.Path(), "--startup-ms", "0", "--job-rate", "1e8",
                          "--confirm-ms", "0", "--params", params});
    ASSERT_GT(sim.Port(), 0);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QUORLAX_APPDIR", appDir.Path()}};
    const std::string plots = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/";
    // The order matters: the file at index i is worked as job i + 1 and is looked up under that
    // number below.
    const std::vector<std::string> names = {"10x10.plt", "20x20.plt", "30x30.plt", "40x40.plt",
                                            "50x50.plt"};

    std::vector<std::string> send = {test::BinPath("quorlax-cli"), "send"};
    for (const std::string& name : names) {
        send.push_back(plots + name);
    }
    send.insert(send.end(), {"--net", sim.Target()});
    // All five files go in one command, so they form one run of five pages, and the later pages
    // get a different start code from the first.
    test::ProcessResult sent = test::RunProcess(send, env, 30000);
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_NE(sent.err.find("page 5/5 copy 1/1"), std::string::npos) << sent.err;
    EXPECT_NE(sent.err.find("5 job(s) worked"), std::string::npos) << sent.err;

    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::string bin = appDir.File("stream.bin");
        test::ProcessResult streamed =
            test::RunProcess({test::BinPath("quorlax-cli"), "stream", plots + names[i], "--params",
                              params, "-o", bin, "--json"},
                             env);
        ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
        char base[32];
        // Job files are numbered from 1 with four digits, so index 0 reads job-0001.bin and
        // job-0001.txt. Even a 20-digit number would fit the buffer, needing 25 bytes with the
        // closing zero.
        std::snprintf(base, sizeof base, "job-%04zu", i + 1);
        EXPECT_EQ(test::ReadFile(records.File(std::string(base) + ".bin")), test::ReadFile(bin));
        const std::string header = test::ReadFile(records.File(std::string(base) + ".txt"));
        // The line breaks on both sides force a match of the whole line; without the last one,
        // "points 118" would also be found in "points 1180".
        EXPECT_NE(header.find("\npoints " + Field(streamed.out, "nodes") + "\n"), std::string::npos)
            << header << streamed.out;
        EXPECT_NE(header.find("\nmax_x " + Field(streamed.out, "maxNodeX") + "\n"),
                  std::string::npos)
            << header << streamed.out;
        // The first page starts at once, as stream predicts; the later ones of an automatic
        // run wait for the operator.
        EXPECT_EQ(Field(streamed.out, "startCode"), "52");
        // Searching backwards from position 0 can match only at the very start, so this requires
        // the start code to be the first line of the header.
        EXPECT_EQ(header.rfind(i == 0 ? "start 52\n" : "start 51\n", 0), 0u) << header;
    }
}

// Ctrl+C while the machine works: the job is cancelled and the run ends once the machine has
// confirmed; the pages left are not worked.
TEST(SendCommand, InterruptCancelsTheRunningJob) {
    test::TempDir appDir;
    // The low job rate keeps the first page at work long enough for the signal to arrive in the
    // middle of it; at the 1e8 used above the job could be over first.
    test::SimProcess sim({"--startup-ms", "0", "--job-rate", "100", "--confirm-ms", "0"});
    ASSERT_GT(sim.Port(), 0);
    const std::string plot = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/10x10.plt";
    test::BackgroundProcess send(
        {test::BinPath("quorlax-cli"), "send", plot, plot, "--net", sim.Target()},
        {{"QUORLAX_APPDIR", appDir.Path()}});
    // The signal must wait for this status line, or it could arrive before the machine has a job
    // to cancel. The space after 12 keeps longer state numbers from matching.
    ASSERT_TRUE(send.WaitFor(std::regex("page 1/2 copy 1/1 state 12 "))) << send.Output();
    send.Signal(SIGINT);
    EXPECT_EQ(send.Wait(), 1) << send.Output();
    EXPECT_NE(send.Output().find("quorlax-cli send: cancelled"), std::string::npos)
        << send.Output();
    // The same plot was given twice, so this message would mean that the second page was worked in
    // spite of the interrupt.
    EXPECT_EQ(send.Output().find("2 job(s) worked"), std::string::npos);
}

// The machine goes away while it works the first page: killed for good, killed and then
// interrupted, killed and started again. Every run ends within the time-out or a few seconds of
// the interrupt. A machine that comes back cannot say whether it cut the job before it went:
// the copy, its end unseen, is held apart and never sent again unasked, and the run fails.
TEST(SendCommand, MachineKilledMidJob) {
    // The two flags choose what happens after the simulator is killed. All the cases expect exit
    // code 1, so the message is what tells the outcomes apart.
    struct Case {
        const char* name;
        bool restart;
        bool interrupt;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"killed", false, false, 1, "quorlax-cli send: link to the machine lost"},
        {"killed, interrupted", false, true, 1,
         "quorlax-cli send: cancelled; the machine could not be told"},
        {"killed, restarted", true, false, 1, "the end of a job was not seen"},
    };
    const std::string plot = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/10x10.plt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir appDir;
        // Held by pointer so that the simulator can be ended in the middle of a job and another
        // one put in its place.
        auto sim = std::make_unique<test::SimProcess>(std::vector<std::string>{
            "--startup-ms", "0", "--job-rate", "100", "--confirm-ms", "0"});
        // Kept for the restart: the running send command was given this address and can find the
        // new simulator only there.
        const int port = sim->Port();
        ASSERT_GT(port, 0);
        test::BackgroundProcess send(
            {test::BinPath("quorlax-cli"), "send", plot, "--net", sim->Target(), "--timeout", "2"},
            {{"QUORLAX_APPDIR", appDir.Path()}});
        ASSERT_TRUE(send.WaitFor(std::regex("page 1/1 copy 1/1 state 12 "))) << send.Output();
        sim.reset();
        // Go on only when send itself reports the link down with job 1 still open. An interrupt or
        // a new simulator that came earlier could be handled as if the link had never been lost,
        // and the case would test something else.
        ASSERT_TRUE(send.WaitFor(std::regex("state 255 link 0 job 1 "))) << send.Output();
        if (c.interrupt) {
            send.Signal(SIGINT);
        }
        if (c.restart) {
            // The rate is far higher than the 100 of the first simulator, so a copy sent again
            // would finish soon and show up in the search for " done" below.
            sim = std::make_unique<test::SimProcess>(
                std::vector<std::string>{"--port", std::to_string(port), "--startup-ms", "0",
                                         "--confirm-ms", "0", "--job-rate", "200000"});
            ASSERT_EQ(sim->Port(), port);
        }
        EXPECT_EQ(send.Wait(8000), c.exitCode) << send.Output();
        EXPECT_NE(send.Output().find(c.message), std::string::npos) << send.Output();
        if (c.restart) {
            EXPECT_NE(send.Output().find("end not seen"), std::string::npos) << send.Output();
            EXPECT_EQ(send.Output().find(" done"), std::string::npos) << send.Output();
            // The interrupted copy must be the only file held, and the output must name it so that
            // the operator can find it.
            const std::vector<std::string> held = test::FilesIn(appDir.File("held"));
            ASSERT_EQ(held.size(), 1u) << send.Output();
            EXPECT_NE(held[0].find("-interrupted.joblist"), std::string::npos);
            EXPECT_NE(send.Output().find(held[0]), std::string::npos) << send.Output();
        }
    }
}

// Machines that close the connection or lose replies: the run ends, worked or failed, within
// the time-out instead of waiting for ever.
TEST(SendCommand, FaultyLinkEndsTheRun) {
    const std::string plot = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/10x10.plt";
    const std::vector<std::vector<std::string>> faults = {
        {"--close-after", "40"},
        {"--drop-every", "2"},
    };
    for (const std::vector<std::string>& fault : faults) {
        SCOPED_TRACE(fault[0]);
        test::TempDir appDir;
        // Each fault is added to these common options and gets a simulator and an application
        // directory of its own, so nothing carries over from one fault to the next.
        std::vector<std::string> options = {"--startup-ms", "0", "--job-rate", "1e6",
                                            "--confirm-ms", "0"};
        options.insert(options.end(), fault.begin(), fault.end());
        test::SimProcess sim(options);
        ASSERT_GT(sim.Port(), 0);
        test::BackgroundProcess send({test::BinPath("quorlax-cli"), "send", plot, plot, "--net",
                                      sim.Target(), "--timeout", "2"},
                                     {{"QUORLAX_APPDIR", appDir.Path()}});
        // Whether the run succeeds or fails is left open; -1 is the only result refused.
        EXPECT_NE(send.Wait(20000), -1) << send.Output();
        EXPECT_NE(send.Output().find("quorlax-cli send: "), std::string::npos) << send.Output();
    }
}

// Exit code 2 marks a command line that is refused, and 1 a valid one whose work fails, such as an
// unreachable machine or a parameter file of the wrong size.
TEST(SendCommand, UsageErrorsAndAnUnreachableMachine) {
    test::TempDir appDir;
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QUORLAX_APPDIR", appDir.Path()}};
    const std::string plot = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/10x10.plt";
    const std::string cli = test::BinPath("quorlax-cli");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    // Naming no link and naming both give the same message. A host name is refused because only
    // numeric IPv4 addresses are taken, and 70000 because ports end at 65535.
    const Case cases[] = {
        {{"send", plot}, 2, "choose the link"},
        {{"send", plot, "--usb", "--net", "127.0.0.1"}, 2, "choose the link"},
        {{"send", plot, "--net", "localhost"}, 2, "IPv4 address"},
        {{"send", plot, "--net", "127.0.0.1:70000"}, 2, "IPv4 address"},
        {{"send", plot, "--usb", "--copies", "two"}, 2, "whole number"},
        {{"send", "--usb"}, 2, "no file given"},
        // Nothing listens on port 1 of the loopback address.
        {{"send", plot, "--net", "127.0.0.1:1", "--timeout", "1"}, 1, "machine not reachable"},
        {{"stream"}, 2, "no file given"},
        {{"stream", plot, "--params", plot}, 1, "not a 60-byte parameter file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {cli};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        test::ProcessResult r = test::RunProcess(argv, env, 20000);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace quorlax
