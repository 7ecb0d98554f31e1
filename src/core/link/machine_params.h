#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorlax {

class CSettings;

// The machine's 60-byte parameter block, little-endian: the payload of the read and write
// commands and the whole content of a parameter file.
inline constexpr int kParamBlockSize = 60;
using MachineParamBlock = std::array<uint8_t, kParamBlockSize>;

// Byte 55 is reserved: carried back to the machine as last read or restored. Bytes 56..59 are
// reserved: never taken from the machine, sent as zero, kept only by a parameter-file restore.
inline constexpr int kParamReservedByte = 55;
inline constexpr int kParamReservedTail = 56;

// Block to fields and fields to block, on any settings record.
void UnpackParams(const MachineParamBlock& block, CSettings& settings);
// Stores the low bytes of every field; the reserved bytes stay as they are.
void PackParams(const CSettings& settings, MachineParamBlock& block);

// The process-wide block (initially all zero) and the process-wide settings.
void UnpackParams();
void PackParams();
MachineParamBlock GetParamBlock();
// Replaces all 60 bytes (a parameter-file restore).
void SetParamBlock(const MachineParamBlock& block);

// How much of a parameter file a reader takes.
enum class ParamFileFit {
    Exact,   // the file must hold exactly one block
    Prefix,  // up to one block from the start of the file, the rest ignored
};
// Reads a parameter file named by a person or another program (regular files only, never more
// than one block plus one byte, without blocking on a FIFO). Returns the number of bytes read
// into the start of block (the rest of block is left as it was), or -1 with the reason in error
// when the file cannot be read or, with Exact, does not hold exactly one block.
int ReadParameterFile(const std::string& path, ParamFileFit fit, MachineParamBlock& block,
                      std::string* error = nullptr);

// The connection attempt: reads the block from the machine, keeps its bytes 0..55, unpacks it
// and sets LinkUp. 0 on success; -1 with nothing changed on failure.
int ReadMachineParams();
// Packs the fields and sends them to the machine; shows "保存参数失败!" when that fails. Waits
// 300 ms in every case. The three steps below, one after the other.
void WriteMachineParams();
// Packs the fields into the block and returns it as it goes to the machine.
MachineParamBlock PackedParamBlock();
// Sends a packed block to the machine and waits 300 ms; 0 when the machine took it. Any thread.
int SendParamBlock(const MachineParamBlock& wire);
// Tells the operator when the send failed (result not 0).
void ReportParamWrite(int result);

}  // namespace quorlax
