#pragma once

#include <atomic>
#include <cstdint>

namespace quorlax {

// The program's picture of the machine, shared by the window thread, the status thread and the
// job thread.

// Last one-byte reply of the machine; kStateLinkLost after the status thread lost the link.
extern std::atomic<uint8_t> MachineState;
// 1 once the parameter block has been read, 0 after the link was declared lost.
extern std::atomic<int> LinkUp;
// Head position in pulses from the last position query.
extern std::atomic<int32_t> HeadPosX;
extern std::atomic<int32_t> HeadPosY;

// Raises or lowers LinkUp; a change is written to the work log.
void SetLinkUp(int up);

// Whether a job thread exists. The job runner sets it when it starts its thread and the job-done
// handler clears it; the status thread sends no ready event while it is set.
void SetJobThreadExists(bool exists);
bool JobThreadExists();

// Puts every word above back to its initial value (tests).
void ResetLinkState();

}  // namespace quorlax
