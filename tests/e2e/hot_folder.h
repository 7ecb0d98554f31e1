#pragma once

// Helpers of the end-to-end tests that drop plot files into a watched folder and compare what
// the simulated machine recorded with what quorlax-cli streams for the same file.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "test_support.h"

namespace quorlax::test {

inline const std::string kTestPlots = std::string(QUORLAX_SOURCE_DIR) + "/resources/TestPlt/";

using Env = std::vector<std::pair<std::string, std::string>>;

// Copies a file into the folder the way a well-behaved program does: written under a name
// outside it (in staging), then moved in.
inline void Drop(const TempDir& staging, const std::string& folder, const std::string& source,
                 const std::string& name) {
    const std::string staged = staging.File(name + ".part");
    WriteFile(staged, ReadFile(source));
    ASSERT_EQ(::rename(staged.c_str(), (folder + name).c_str()), 0);
}

// The point records the machine recorded for job n (in records) equal what quorlax-cli stream
// gives for the file, and the job was started with the given code.
inline void ExpectRecordedAsStreamed(const TempDir& scratch, const std::string& records, int n,
                                     const std::string& file, int startCode, const Env& env) {
    SCOPED_TRACE(file);
    const std::string bin = scratch.File("stream.bin");
    ProcessResult streamed = RunProcess({BinPath("quorlax-cli"), "stream", file, "-o", bin}, env);
    ASSERT_EQ(streamed.exitCode, 0) << streamed.err;
    char base[32];
    std::snprintf(base, sizeof base, "job-%04d", n);
    EXPECT_EQ(ReadFile(records + base + ".bin"), ReadFile(bin));
    const std::string header = ReadFile(records + base + ".txt");
    EXPECT_EQ(header.rfind("start " + std::to_string(startCode) + "\n", 0), 0u) << header;
}

// A loopback port nothing listens on right now.
inline int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return 0;
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace quorlax::test
