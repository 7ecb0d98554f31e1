#pragma once

#include <string>
#include <vector>

namespace quorlax {
class COnePage;
}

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
int RunNest(const std::vector<std::string>& args);

// The pages as info prints them: one line each, or the whole list as JSON.
void PrintPagesText(const std::vector<const COnePage*>& pages);
void PrintPagesJson(const std::vector<const COnePage*>& pages);

extern const char* const kInfoHelp;
extern const char* const kConvertHelp;
extern const char* const kStreamHelp;
extern const char* const kSendHelp;
extern const char* const kWatchHelp;
extern const char* const kNestHelp;

}  // namespace quorlax::cli
