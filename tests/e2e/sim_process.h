/*
 * Starts the simulator with --port 0 placed ahead of the caller's options and reads the port it
 * picked from its "listening on" line, so the constructor returns once the port is known.
 */
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "background_process.h"
#include "process.h"

namespace quorlax::test {

// quorlax-sim on a free loopback port of its choosing, with the given options.
class SimProcess {
  public:
    explicit SimProcess(std::vector<std::string> options) : process_(Args(std::move(options))) {
        std::smatch m;
        if (process_.WaitFor(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)\n"), &m)) {
            port_ = std::stoi(m[1].str());
        }
    }
    int Port() const { return port_; }
    std::string Target() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    static std::vector<std::string> Args(std::vector<std::string> options) {
        options.insert(options.begin(), {BinPath("quorlax-sim"), "--port", "0"});
        return options;
    }
    BackgroundProcess process_;
    // Stays 0 if that line never came; tests check it before using Target().
    int port_ = 0;
};

}  // namespace quorlax::test
