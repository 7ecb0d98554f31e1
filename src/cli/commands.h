#pragma once

#include <string>
#include <vector>

namespace quorlax::cli {

// One sub-command of quorlax-cli. run gets the arguments after the command name and returns the
// exit status.
struct Command {
    const char* name;
    const char* summary;
    const char* help;
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<Command>& Commands();

int RunInfo(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
int RunStream(const std::vector<std::string>& args);
int RunSend(const std::vector<std::string>& args);
int RunWatch(const std::vector<std::string>& args);

extern const char* const kInfoHelp;
extern const char* const kConvertHelp;
extern const char* const kStreamHelp;
extern const char* const kSendHelp;
extern const char* const kWatchHelp;

}  // namespace quorlax::cli
