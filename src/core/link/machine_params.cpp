/*
 * Converts between the machine's parameter block and the settings fields, and moves the block to
 * and from the machine or out of a file. One process-wide block sits between the two: a read from
 * the machine fills it and unpacks it into the settings, a write packs the settings into it and
 * sends a copy. A mutex guards that block and is held only for copying or packing, not during an
 * exchange with the machine.
 */
#include "core/link/machine_params.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/app/settings.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/my_commu.h"
#include "core/platform/message.h"
#include "core/platform/outside_file.h"
#include "core/platform/sleep.h"

namespace quorlax {
namespace {

std::mutex gBlockMutex;
MachineParamBlock gBlock{};

constexpr int kWriteSettleMs = 300;

// memcpy is used because the block is a plain byte array with no alignment promise for a wider
// type. Bytes are taken in host order, which agrees with the block on a little-endian host.
template <typename T>
T Load(const MachineParamBlock& block, int offset) {
    T value;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

template <typename T>
void Store(MachineParamBlock& block, int offset, T value) {
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// The 16-bit and 8-bit fields, at their offsets, with their signedness.
struct SmallField {
    int offset;
    int size;
    bool isSigned;
    // A pointer to member lets the one table below drive both unpacking and packing, so the two
    // directions cannot drift apart.
    std::atomic<int> CSettings::*field;
};

// The entries cover bytes 20 to 54 without a gap. Byte 55 and the tail have no entry, which is why
// packing leaves them untouched.
constexpr SmallField kSmallFields[] = {
    {20, 2, false, &CSettings::XOutputPer1m},    {22, 2, false, &CSettings::YOutputPer1m},
    {24, 2, false, &CSettings::MachineLenX},     {26, 2, false, &CSettings::MachineLenY},
    {28, 2, false, &CSettings::PaperCutStartY},  {30, 2, false, &CSettings::PaperCutEndY},
    {32, 2, false, &CSettings::StopPosX},        {34, 2, false, &CSettings::StopPosY},
    {36, 2, true, &CSettings::FullCutOffsetX},   {38, 2, true, &CSettings::FullCutOffsetY},
    {40, 2, true, &CSettings::HalfCutOffsetX},   {42, 2, true, &CSettings::HalfCutOffsetY},
    {44, 1, false, &CSettings::PenPressure},     {45, 1, false, &CSettings::FullCutPressure},
    {46, 1, false, &CSettings::HalfCutPressure}, {47, 1, false, &CSettings::PlotSpeed},
    {48, 1, false, &CSettings::FullCutSpeed},    {49, 1, false, &CSettings::HalfCutSpeed},
    {50, 1, false, &CSettings::MoveSpeed},       {51, 1, false, &CSettings::Verticality},
    {52, 1, false, &CSettings::StopMode},        {53, 1, false, &CSettings::DataSplitLen},
    {54, 1, false, &CSettings::LcdLanguage},
};

}  // namespace

void UnpackParams(const MachineParamBlock& block, CSettings& settings) {
    settings.XPulsePerMm.store(Load<double>(block, 0));
    settings.YPulsePerMm.store(Load<double>(block, 8));
    settings.MachineIP.store(Load<uint32_t>(block, 16));
    for (const SmallField& f : kSmallFields) {
        int value = 0;
        if (f.size == 2) {
            // Signedness matters once the value is widened to int: the bytes FF FF become -1 for
            // an offset field but 65535 for an unsigned one.
            value = f.isSigned ? Load<int16_t>(block, f.offset) : Load<uint16_t>(block, f.offset);
        } else {
            value = block[static_cast<size_t>(f.offset)];
        }
        (settings.*f.field).store(value);
    }
}

void PackParams(const CSettings& settings, MachineParamBlock& block) {
    Store<double>(block, 0, settings.XPulsePerMm.load());
    Store<double>(block, 8, settings.YPulsePerMm.load());
    Store<uint32_t>(block, 16, settings.MachineIP.load());
    for (const SmallField& f : kSmallFields) {
        int value = (settings.*f.field).load();
        if (f.size == 2) {
            // The cast keeps the low 16 bits, so -1 is stored as FF FF, which the signed load
            // turns back into -1.
            Store<uint16_t>(block, f.offset, static_cast<uint16_t>(value));
        } else {
            block[static_cast<size_t>(f.offset)] = static_cast<uint8_t>(value);
        }
    }
}

void UnpackParams() {
    // Works on a copy, so the block's mutex is already free while the settings are being stored.
    UnpackParams(GetParamBlock(), Settings());
}

void PackParams() {
    // Held for the whole packing, so GetParamBlock cannot return a half-packed block.
    std::lock_guard lock(gBlockMutex);
    PackParams(Settings(), gBlock);
}

MachineParamBlock GetParamBlock() {
    std::lock_guard lock(gBlockMutex);
    return gBlock;
}

void SetParamBlock(const MachineParamBlock& block) {
    std::lock_guard lock(gBlockMutex);
    gBlock = block;
}

int ReadMachineParams() {
    const uint8_t param = kParamBlockSize;
    ReplyBuffer reply{};
    if (MyCommu().SendRequest(CMD_READ_PARAMS, 1, &param, kParamBlockSize, reply) != 0) {
        return -1;
    }
    {
        // The inner scope must end before UnpackParams, which takes the same non-recursive mutex
        // through GetParamBlock and would otherwise deadlock.
        std::lock_guard lock(gBlockMutex);
        std::memcpy(gBlock.data(), reply.data(), kParamReservedTail);
    }
    UnpackParams();
    // Raised last, so that whoever sees the link up also sees the machine's parameters.
    SetLinkUp(1);
    return 0;
}

void WriteMachineParams() {
    ReportParamWrite(SendParamBlock(PackedParamBlock()));
}

MachineParamBlock PackedParamBlock() {
    PackParams();
    MachineParamBlock wire = GetParamBlock();
    // Only the outgoing copy is cleared; tail bytes that a restore put into the process-wide block
    // stay there.
    std::memset(wire.data() + kParamReservedTail, 0, kParamBlockSize - kParamReservedTail);
    return wire;
}

int SendParamBlock(const MachineParamBlock& wire) {
    ReplyBuffer reply{};
    const int result =
        MyCommu().SendRequest(CMD_WRITE_PARAMS, kParamBlockSize, wire.data(), 1, reply);
    // The pause comes after a failed send as well, and it blocks the calling thread.
    SleepMs(kWriteSettleMs);
    return result;
}

void ReportParamWrite(int result) {
    if (result != 0) {
        ShowMessage(PickText("保存参数失败!", "Failed To Save Parameter!"));
    }
}

int ReadParameterFile(const std::string& path, ParamFileFit fit, MachineParamBlock& block,
                      std::string* error) {
    std::string bytes;
    // One byte more than a block tells an exact file from a longer one.
    const size_t limit = fit == ParamFileFit::Exact ? block.size() + 1 : block.size();
    if (!ReadOutsideFile(path, limit, OverLimit::Truncate, bytes, error)) {
        return -1;
    }
    // A longer file stops at 61 bytes and fails here just as a shorter one does. With Prefix, a
    // 20-byte file is accepted and 20 is returned.
    if (fit == ParamFileFit::Exact && bytes.size() != block.size()) {
        if (error != nullptr) {
            *error = path + " is not a " + std::to_string(kParamBlockSize) + "-byte parameter file";
        }
        return -1;
    }
    // Prefix relies on the read limit above to keep this copy inside the block.
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return static_cast<int>(bytes.size());
}

}  // namespace quorlax
