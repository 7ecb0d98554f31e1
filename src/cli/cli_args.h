#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorlax::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The options a command accepts: those that take a value and plain flags. "--help"/"-h",
// "--set KEY=VALUE", "--hpgl2" and "--plan" are accepted by every command.
struct OptionSpec {
    std::set<std::string> withValue;
    std::set<std::string> flags;
};

struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::vector<std::string>> values;  // option -> values in order
    std::set<std::string> flags;
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE
    bool help = false;
    // --hpgl2: HP-GL plot files are read completely as HP-GL/2 for this run.
    bool hpgl2 = false;
    // --plan: every page read from a plot file is planned (cut order, entry points, directions)
    // as it arrives, for this run.
    bool plan = false;
    std::string error;  // non-empty when the arguments are not usable

    bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
    // The last value given for an option, or the fallback.
    std::string Value(const std::string& option, const std::string& fallback = {}) const;
    bool HasValue(const std::string& option) const { return values.count(option) != 0; }
};

// Parses the arguments after the command name. Accepts "--opt value" and "--opt=value"; "--"
// ends the options.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const OptionSpec& options);

// A whole decimal number from min to max, nothing else in the text.
bool ParseWholeNumber(const std::string& text, long long min, long long max, long long& value);
// The same into an int (min and max within int).
bool ParseInt(const std::string& text, long min, long max, int& value);
// HOST[:PORT] with HOST a dotted IPv4 address; the port is 5766 unless given. The address is
// held as MachineIP holds it, first octet in the lowest byte.
bool ParseNetTarget(const std::string& text, uint32_t& address, int& port);

// The link a command works over: --net HOST[:PORT] or --usb, exactly one of them.
struct LinkChoice {
    bool net = false;
    uint32_t address = 0;
    int port = 0;
};
// Reads the choice; returns an empty string, or what is wrong with the arguments.
std::string ParseLinkChoice(const ParsedArgs& args, LinkChoice& link);
// Selects the link for this run (after the settings were loaded, which name a machine too).
void ApplyLinkChoice(const LinkChoice& link);

// Loads setting.ini from the application directory (nothing is written back) and applies the
// --set overrides, --hpgl2 and --plan. Returns false, with the reason on standard error, for an
// unknown key or an integer key whose value is not a whole number within 32 bits (setting.ini
// itself keeps its leading-number rule).
bool PrepareSettings(const ParsedArgs& args);

}  // namespace quorlax::cli

namespace quorlax::cli {

// Handles --help and argument errors for a command: prints the help (standard output) or the
// error and the help (standard error). Returns the exit status to stop with, or -1 to go on.
int HelpOrUsageError(const ParsedArgs& args, const char* help);

}  // namespace quorlax::cli
