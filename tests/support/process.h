#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorlax::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when the process did not exit normally (killed, timed out)
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program with arguments, extra environment variables and a time limit, capturing its
// standard output and standard error. argv[0] is the program's path.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         int timeoutMs = 60000);

// In a forked child: sets the extra environment variables and replaces the child with the
// program (exit status 127 when it cannot be started).
[[noreturn]] void ExecChild(const std::vector<std::string>& argv,
                            const std::vector<std::pair<std::string, std::string>>& env);

// Path of an executable built by this project (build/bin).
std::string BinPath(const std::string& name);

}  // namespace quorlax::test
