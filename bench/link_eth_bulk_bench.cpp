// The point stream over Ethernet: 1400-byte chunks, each waiting for the machine's
// acknowledgement, against the simulator on loopback.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/app/settings.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "sim/machine_model.h"
#include "sim/tcp_server.h"

namespace {

using namespace quorlax;

void BM_EthBulk(benchmark::State& state) {
    sim::SimOptions options;
    options.timing.startupMs = 0;
    sim::MachineModel model(options);
    sim::TcpServer server(model);
    if (!server.Start("127.0.0.1", 0)) {
        state.SkipWithError(server.Error().c_str());
        return;
    }
    SetLoopbackOnly(true);
    SetMachinePortOverride(server.Port());
    Settings().MachineIP = MakeIPv4(127, 0, 0, 1);
    Settings().ConnectViaNet = 1;
    MyEth().Reset();

    const int records = static_cast<int>(state.range(0));
    std::vector<uint8_t> stream(static_cast<size_t>(records) * 12, 0x5A);
    const int length = static_cast<int>(stream.size());
    for (auto _ : state) {
        if (MyCommu().SendCommand(CMD_JOB_BEGIN) != 0 ||
            MyCommu().SendBulk(stream.data(), length) != length ||
            MyCommu().SendCommand(CMD_CANCEL) != 0) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
    MyEth().Reset();
    SetMachinePortOverride(0);
    server.Stop();
}
// From a small page to the largest stream the program sends (600000 records, 7.2 MB).
// Wall-clock time: the sender mostly waits for the machine's acknowledgements, so its CPU time
// would make the link look faster than it is.
BENCHMARK(BM_EthBulk)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
