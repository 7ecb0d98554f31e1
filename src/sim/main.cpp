// quorlax-sim: a stand-in for the plotter-cutter, serving the machine protocol over TCP on a
// loopback address.

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/link/machine_params.h"
#include "core/link/my_eth.h"
#include "sim/machine_model.h"
#include "sim/tcp_server.h"

namespace {

// The defaults in this text are typed out, not taken from SimTiming, SimFaults or kMachinePort, so
// a changed default has to be repeated here.
constexpr const char* kHelp = R"(Usage: quorlax-sim [options]

Simulates the plotter-cutter's controller and serves its protocol over TCP on a
loopback address, so that Quorlax can be run and tested without a machine.

Options:
  --port N            TCP port (default 5766); 0 picks a free port
  --bind ADDRESS      address to listen on, loopback only (default 127.0.0.1)
  --record-dir DIR    write every received job to DIR as job-NNNN.bin (the
                      12-byte point records) and job-NNNN.txt (header and one
                      line per point)
  --startup-ms MS     time spent initialising (state 0) and again seeking the
                      origin (state 1) before the machine is ready (default 1500)
  --job-rate P        head speed while working, pulses per second (default 20000)
  --jog-rate P        head speed while a jog button is held (default 4000)
  --confirm-ms MS     command 51: the operator confirms on the panel after MS
                      (default 1500; -1 never, only resume 18 starts the job)
  --params FILE       start with the 60-byte parameter block of a parameter file
                      (its address is kept only when it is a loopback address)
Faults:
  --close-after N     close every connection after its N-th frame (unanswered)
  --drop-every K      leave every K-th reply unanswered
  --reply-delta D     answer every reply with D bytes more (1) or fewer (-1)
  --delay-ms MS       delay every reply by MS
  --restart-after N   after the N-th frame, once: drop the connection and boot
                      again (states 0 and 1, then ready)
  --drop-reply CODE   leave the first reply to command CODE unanswered (the
                      command itself is carried out); repeatable
  --reset-at-job-frame K
                      after every other command 16 (the first, the third, ...),
                      carry out the K-th frame or chunk from it (1: command 16)
                      and reset the connection instead of answering
  --start-state S     answer the start of a job with state S instead of working
                      it: 15 a memory error (ready again after 500 ms), 0 a
                      restart
  --start-state-every N
                      only every N-th started job (default 1)
  --flaky P           reset the connection at random, at P frames or chunks in
                      a hundred; half of them are lost before the machine
                      takes them
  --seed N            seed of --flaky (default 1)
Test set-up:
  --test-head-file F  at each command, when F exists: put the head at the "X Y"
                      pulses it holds (where a jog could take it: ready, no
                      job, within the machine) and remove F
Other:
  --verbose           log what the machine does on standard error
  --help              show this text

On start the line "quorlax-sim: listening on ADDRESS:PORT" is printed on
standard output. Point Quorlax at it with MachineIP 127.0.0.1 and, for a port
other than 5766, the environment variable QUORLAX_MACHINE_PORT=PORT.
SIGINT or SIGTERM ends the simulator.
)";

// Takes text only when the whole of it is one decimal number from low to high: "12x", an empty
// string and an overflowing value are refused. out is written on success alone, so a default in it
// survives a refusal. low and high must themselves fit an int, or the cast would change the value.
bool ParseInt(const char* text, long low, long high, int& out) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so an older error
    // would make a good number fail.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ParseRate(const char* text, double& out) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    // Written as !(value > 0) so that NaN, which fails any ordering comparison, is refused along
    // with zero and negative rates. The upper limit also stops infinity, which strtod returns on
    // overflow.
    if (end == text || *end != '\0' || !(value > 0) || value > 1e9) {
        return false;
    }
    out = value;
    return true;
}

// Reads exactly one parameter block; a loopback machine reports a loopback address.
bool ReadParamFile(const std::string& path, quorlax::MachineParamBlock& block, std::string& error) {
    if (quorlax::ReadParameterFile(path, quorlax::ParamFileFit::Exact, block, &error) < 0) {
        return false;
    }
    uint32_t ip = 0;
    // The address takes up bytes 16 to 19 of the block. On a little-endian host the low byte of ip
    // is byte 16, the first part of the address: 127 9 9 9 is kept, while 192 168 1 10 is replaced
    // in the block, though not in the file.
    std::memcpy(&ip, block.data() + 16, sizeof ip);
    if ((ip & 0xFF) != 127) {
        ip = quorlax::MakeIPv4(127, 0, 0, 1);
        std::memcpy(block.data() + 16, &ip, sizeof ip);
    }
    return true;
}

}  // namespace

// Reads the options, blocks the signals, prepares the model, starts the server and then sleeps
// until a signal. Returns 0 after --help or a signal, 1 when the server cannot start, and 2 for a
// bad option or parameter file.
int main(int argc, char** argv) {
    using namespace quorlax::sim;
    SimOptions options;
    std::string bind = "127.0.0.1";
    int port = quorlax::kMachinePort;
    std::string paramsFile;
    std::vector<int> dropReplies;
    constexpr long kMaxInt = 1000000000;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        // The options without a value are dealt with above, so whatever is left needs one more
        // argument. A last argument ends here whether it is misspelt or lacks its value, hence the
        // two-way message.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "quorlax-sim: unknown option or missing value: %s\n", arg.c_str());
            return 2;
        }
        // The next argument is taken as the value even when it starts with '-', which --confirm-ms
        // -1 and --reply-delta -1 depend on.
        const char* value = argv[++i];
        SimFaults& f = options.faults;
        SimTiming& t = options.timing;
        bool ok = true;
        if (arg == "--port") {
            ok = ParseInt(value, 0, 65535, port);
        } else if (arg == "--bind") {
            bind = value;
        } else if (arg == "--params") {
            paramsFile = value;
        } else if (arg == "--record-dir") {
            options.recordDir = value;
        } else if (arg == "--test-head-file") {
            options.testHeadFile = value;
        } else if (arg == "--startup-ms") {
            ok = ParseInt(value, 0, kMaxInt, t.startupMs);
        } else if (arg == "--job-rate") {
            ok = ParseRate(value, t.jobPulsesPerSecond);
        } else if (arg == "--jog-rate") {
            ok = ParseRate(value, t.jogPulsesPerSecond);
        } else if (arg == "--confirm-ms") {
            ok = ParseInt(value, -1, kMaxInt, t.confirmMs);
        } else if (arg == "--close-after") {
            ok = ParseInt(value, 0, kMaxInt, f.closeAfterFrames);
        } else if (arg == "--drop-every") {
            ok = ParseInt(value, 0, kMaxInt, f.dropEvery);
        } else if (arg == "--reply-delta") {
            ok = ParseInt(value, -64, 64, f.replyDelta);
        } else if (arg == "--delay-ms") {
            ok = ParseInt(value, 0, 60000, f.delayMs);
        } else if (arg == "--restart-after") {
            ok = ParseInt(value, 0, kMaxInt, f.restartAfterFrames);
        } else if (arg == "--reset-at-job-frame") {
            ok = ParseInt(value, 0, kMaxInt, f.resetAtJobFrame);
        } else if (arg == "--start-state") {
            // State 0 is a real choice here (a restart), so "never" is -1, which cannot be typed
            // and comes from leaving the option out.
            ok = ParseInt(value, 0, 255, f.startState);
        } else if (arg == "--start-state-every") {
            ok = ParseInt(value, 1, kMaxInt, f.startStateEvery);
        } else if (arg == "--flaky") {
            ok = ParseInt(value, 0, 100, f.flakyPercent);
        } else if (arg == "--seed") {
            int seed = 0;
            ok = ParseInt(value, 1, kMaxInt, seed);
            f.flakySeed = static_cast<uint32_t>(seed);
        } else if (arg == "--drop-reply") {
            int code = 0;
            // The range ends at 255, so kChunkAck (256) cannot be chosen. The code is stored even
            // when ParseInt fails, but the check after the chain then ends the program before the
            // list is used.
            ok = ParseInt(value, 0, 255, code);
            dropReplies.push_back(code);
        } else {
            std::fprintf(stderr, "quorlax-sim: unknown option: %s (see --help)\n", arg.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "quorlax-sim: bad value for %s: %s\n", arg.c_str(), value);
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the server thread starts, so only the wait below takes them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    MachineModel model(options);
    for (int code : dropReplies) {
        // Skip 0 and count 1 pick the first reply to this code. The faults are in place before the
        // server can take a frame.
        model.InjectFault(code, 0, 1, true);
    }
    if (!paramsFile.empty()) {
        quorlax::MachineParamBlock block{};
        std::string error;
        if (!ReadParamFile(paramsFile, block, error)) {
            std::fprintf(stderr, "quorlax-sim: %s\n", error.c_str());
            return 2;
        }
        model.SetParams(block);
    }
    // The server keeps a reference to model. Being declared later it is destroyed first, so its
    // thread has ended before the model goes.
    TcpServer server(model);
    if (!server.Start(bind, port)) {
        std::fprintf(stderr, "quorlax-sim: %s\n", server.Error().c_str());
        return 1;
    }
    std::printf("quorlax-sim: listening on %s:%d\n", bind.c_str(), server.Port());
    // Standard output to a pipe or file is normally buffered in blocks; without the flush a script
    // waiting for this line would see nothing while sigwait sleeps.
    std::fflush(stdout);

    int received = 0;
    // A blocked signal stays pending, so one that came during start-up is taken here at once.
    // sigwait consumes it without its default action, which would end the process before Stop
    // could join the thread.
    sigwait(&signals, &received);
    server.Stop();
    return 0;
}
