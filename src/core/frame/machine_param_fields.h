#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/app/settings.h"

namespace quorlax {

// Control numbers of the machine parameter dialog that are not edit fields of the table below.
inline constexpr int kIdStopModeBox = 400;
inline constexpr int kIdAutoStartWork = 217;
inline constexpr int kIdMachineIPControl = 640;
inline constexpr int kIdDataDirButton = 260;
inline constexpr int kIdDataDirLink = 1004;
inline constexpr int kIdSaveParamFile = 256;
inline constexpr int kIdRestoreParamFile = 257;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// How a control of the dialog is read and checked.
enum class ParamFieldKind {
    Integer,   // signed integer in min..max
    Unsigned,  // unsigned integer in min..max
    Number,    // any floating-point number
    Choice,    // the stop-mode box: entry index
    Check,     // the automatic-work check box
    Address,   // the IP address control: four octets
};

struct ParamField {
    int id;
    ParamFieldKind kind;
    int64_t min;
    int64_t max;
    std::atomic<int> CSettings::*intField;        // Integer, Unsigned, Choice, Check
    std::atomic<double> CSettings::*numberField;  // Number
};

// Every control the dialog's OK reads, in the order it checks them; the first refused one stops
// the OK. The paper-cut and stop positions travel in unsigned 16-bit fields of the block, so
// they are held to 0..65535 rather than wrapped on the way.
const std::vector<ParamField>& MachineParamFields();

// The field of one control, or nullptr.
const ParamField* FindParamField(int id);

// Whether a control is greyed while the link is down: every machine parameter and the save
// button; the IP control, the check box, the data directory and restore buttons stay.
bool DisabledWhileOffline(int id);

// What the dialog's OK does with the stored parameters.
enum class ParamWriteAction {
    SendNow,    // the machine is ready or seeking its origin and no job thread exists
    SendLater,  // a job is running: send once it has ended
    Keep,       // link down or machine in another state: store only
};

ParamWriteAction DecideParamWrite(int linkUp, uint8_t state, bool jobThread);

// Parameters stored while a job ran, waiting to be sent.
void SetParamWritePending(bool pending);
bool ParamWritePending();

// Sends waiting parameters once the link is up, no job thread exists and the machine is ready
// or seeking its origin, with polling suspended around the write. Forgets them when the link is
// down, since connecting reads the machine's own block anew. Window thread. True when sent.
bool SendPendingParams();

}  // namespace quorlax
