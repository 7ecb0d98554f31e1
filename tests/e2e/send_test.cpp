// quorlax-cli send and stream against quorlax-sim on a free loopback port.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "app/settings.h"
#include "background_process.h"
#include "link/machine_params.h"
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
    test::WriteFile(path, std::string(block.begin(), block.end()));
    return path;
}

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
    const std::string params = WriteLongMachineParams(appDir);
    test::SimProcess sim({"--record-dir", records.Path(), "--startup-ms", "0", "--job-rate", "1e8",
                          "--confirm-ms", "0", "--params", params});
    ASSERT_GT(sim.Port(), 0);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QUORLAX_APPDIR", appDir.Path()}};
    const std::string plots = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/";
    const std::vector<std::string> names = {"10x10.plt", "20x20.plt", "30x30.plt", "40x40.plt",
                                            "50x50.plt"};

    std::vector<std::string> send = {test::BinPath("quorlax-cli"), "send"};
    for (const std::string& name : names) {
        send.push_back(plots + name);
    }
    send.insert(send.end(), {"--net", sim.Target()});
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
        std::snprintf(base, sizeof base, "job-%04zu", i + 1);
        EXPECT_EQ(test::ReadFile(records.File(std::string(base) + ".bin")), test::ReadFile(bin));
        const std::string header = test::ReadFile(records.File(std::string(base) + ".txt"));
        EXPECT_NE(header.find("\npoints " + Field(streamed.out, "nodes") + "\n"), std::string::npos)
            << header << streamed.out;
        EXPECT_NE(header.find("\nmax_x " + Field(streamed.out, "maxNodeX") + "\n"),
                  std::string::npos)
            << header << streamed.out;
        // The first page starts at once, as stream predicts; the later ones of an automatic
        // run wait for the operator.
        EXPECT_EQ(Field(streamed.out, "startCode"), "52");
        EXPECT_EQ(header.rfind(i == 0 ? "start 52\n" : "start 51\n", 0), 0u) << header;
    }
}

// Ctrl+C while the machine works: the job is cancelled and the run ends once the machine has
// confirmed; the pages left are not worked.
TEST(SendCommand, InterruptCancelsTheRunningJob) {
    test::TempDir appDir;
    test::SimProcess sim({"--startup-ms", "0", "--job-rate", "100", "--confirm-ms", "0"});
    ASSERT_GT(sim.Port(), 0);
    const std::string plot = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/10x10.plt";
    test::BackgroundProcess send(
        {test::BinPath("quorlax-cli"), "send", plot, plot, "--net", sim.Target()},
        {{"QUORLAX_APPDIR", appDir.Path()}});
    ASSERT_TRUE(send.WaitFor(std::regex("page 1/2 copy 1/1 state 12 "))) << send.Output();
    send.Signal(SIGINT);
    EXPECT_EQ(send.Wait(), 1) << send.Output();
    EXPECT_NE(send.Output().find("quorlax-cli send: cancelled"), std::string::npos)
        << send.Output();
    EXPECT_EQ(send.Output().find("2 job(s) worked"), std::string::npos);
}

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
