/*
 * Turns the command line into settings for the process, in steps that a command calls in order.
 * ParseArgs only sorts the arguments and stops at the first mistake, leaving its message in the
 * result, which HelpOrUsageError turns into output and an exit code. PrepareSettings then loads
 * the settings and lays the overrides and --set pairs over them. ParseLinkChoice checks the link
 * without touching the settings; ApplyLinkChoice writes into those same settings, so it belongs
 * after PrepareSettings.
 */
#include "cli/cli_args.h"

#include <arpa/inet.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/app/hpgl_options.h"
#include "core/app/plan_options.h"
#include "core/app/settings.h"
#include "core/link/my_eth.h"

namespace quorlax::cli {

// The last occurrence of a repeated option wins. The fallback stands in only for an absent option:
// one given as "--name=" yields the empty string.
std::string ParsedArgs::Value(const std::string& option, const std::string& fallback) const {
    auto it = values.find(option);
    return it == values.end() || it->second.empty() ? fallback : it->second.back();
}

ParsedArgs ParseArgs(const std::vector<std::string>& args, const OptionSpec& options) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" and an empty argument count as positional, as does everything after "--".
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            parsed.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            continue;
        }
        if (a == "--hpgl2") {
            parsed.hpgl2 = true;
            continue;
        }
        if (a == "--plan") {
            parsed.plan = true;
            continue;
        }
        std::string name = a;
        std::string value;
        bool inlineValue = false;
        // Only long options split at '='; a short one keeps it as part of its name.
        if (size_t eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        const bool isSet = name == "--set";
        if (isSet || options.withValue.count(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    parsed.error = "option " + name + " needs a value";
                    return parsed;
                }
                // The next argument is taken whatever it looks like, so a value may start with
                // '-', and "--set --help" does not ask for help.
                value = args[++i];
            }
            if (isSet) {
                // The first '=' splits, so "A=b=c" sets A to "b=c". An empty value passes, an
                // empty key does not.
                size_t eq = value.find('=');
                if (eq == std::string::npos || eq == 0) {
                    parsed.error = "--set takes KEY=VALUE, not '" + value + "'";
                    return parsed;
                }
                parsed.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
            } else {
                parsed.values[name].push_back(value);
            }
        } else if (options.flags.count(name) && !inlineValue) {
            parsed.flags.insert(name);
        } else {
            // A flag written with a value, as in "--flag=1", also ends here.
            parsed.error = "unknown option " + a;
            return parsed;
        }
    }
    return parsed;
}

bool ParseWholeNumber(const std::string& text, long long min, long long max, long long& value) {
    // strtoll would skip leading blanks and read an empty text as 0, so both are refused first.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    // strtoll sets errno on overflow but never clears it, so an older error would look like a
    // failure here.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) {
        return false;
    }
    value = v;
    return true;
}

// Stops at the first bad pair with a message on stderr; the pairs before it stay applied.
bool PrepareSettings(const ParsedArgs& args) {
    LoadSettings();
    if (args.hpgl2) {
        SetHpglFullReadingOverride(true);
    }
    if (args.plan) {
        SetPlanOnArrivalOverride(true);
    }
    for (const auto& [key, value] : args.settings) {
        const SettingKind kind = SettingKeyKind(key);
        if (kind == SettingKind::Unknown) {
            std::fprintf(stderr, "quorlax-cli: unknown setting '%s'\n", key.c_str());
            return false;
        }
        long long number = 0;
        // The number serves only this check; ApplySetting receives the text.
        if (kind == SettingKind::Integer &&
            !ParseWholeNumber(value, INT32_MIN, INT32_MAX, number)) {
            std::fprintf(stderr,
                         "quorlax-cli: setting '%s' takes a whole number from %d to %d, not '%s'\n",
                         key.c_str(), INT32_MIN, INT32_MAX, value.c_str());
            return false;
        }
        ApplySetting(key, value);
    }
    return true;
}

}  // namespace quorlax::cli

namespace quorlax::cli {

// Returns -1 when the command should go on. An error takes precedence over a request for help.
int HelpOrUsageError(const ParsedArgs& args, const char* help) {
    if (!args.error.empty()) {
        std::fprintf(stderr, "quorlax-cli: %s\n\n%s", args.error.c_str(), help);
        return kExitUsage;
    }
    if (args.help) {
        std::fputs(help, stdout);
        return kExitOk;
    }
    return -1;
}

// The cast keeps the value only while min and max themselves fit an int.
bool ParseInt(const std::string& text, long min, long max, int& value) {
    long long v = 0;
    if (!ParseWholeNumber(text, min, max, v)) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// On failure address is unchanged, but port may already hold the default or the parsed number.
bool ParseNetTarget(const std::string& text, uint32_t& address, int& port) {
    std::string host = text;
    port = kMachinePort;
    if (size_t colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        if (!ParseInt(text.substr(colon + 1), 1, 65535, port)) {
            return false;
        }
    }
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        return false;
    }
    // Network byte order puts the first octet in the lowest byte, as MachineIP holds it.
    address = parsed.s_addr;
    return true;
}

std::string ParseLinkChoice(const ParsedArgs& args, LinkChoice& link) {
    // Equal means both were given or neither, and exactly one is required.
    if (args.HasValue("--net") == args.Has("--usb")) {
        return "choose the link: --net HOST[:PORT] or --usb";
    }
    link.net = args.HasValue("--net");
    if (link.net && !ParseNetTarget(args.Value("--net"), link.address, link.port)) {
        return "--net takes an IPv4 address and an optional port, not '" + args.Value("--net") +
               "'";
    }
    return {};
}

void ApplyLinkChoice(const LinkChoice& link) {
    CSettings& s = Settings();
    if (link.net) {
        s.MachineIP = link.address;
        SetMachinePortOverride(link.port);
        s.ConnectViaNet = 1;
    } else {
        s.ConnectViaNet = 0;
    }
}

}  // namespace quorlax::cli
