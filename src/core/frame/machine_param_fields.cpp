/*
 * Describes the controls of the machine parameter dialog in one table and decides when stored
 * parameters may go to the machine. DecideParamWrite sorts the moment into send now, send later or
 * keep. A write put off is remembered in one atomic flag, which SendPendingParams tests on each
 * call, going through the same decision again until the write goes out or the link is lost.
 */
#include "core/frame/machine_param_fields.h"

#include "core/frame/polling_pause.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"

namespace quorlax {
namespace {

using K = ParamFieldKind;
using S = CSettings;

constexpr int64_t kU16Max = 65535;

std::atomic<bool> gWritePending{false};

ParamField Int(int id, K kind, int64_t min, int64_t max, std::atomic<int> S::*field) {
    return {id, kind, min, max, field, nullptr};
}

}  // namespace

const std::vector<ParamField>& MachineParamFields() {
    // Built once on the first call and never changed, so pointers from FindParamField stay valid.
    // Number rows have no int pointer, and the address row has neither pointer, so the kind must
    // be looked at before a pointer is followed.
    static const std::vector<ParamField> fields = {
        Int(kIdStopModeBox, K::Choice, 0, 1, &S::StopMode),
        Int(617, K::Integer, -2000, 2000, &S::FullCutOffsetX),
        Int(618, K::Integer, -2000, 2000, &S::FullCutOffsetY),
        Int(619, K::Integer, -2000, 2000, &S::HalfCutOffsetX),
        Int(620, K::Integer, -2000, 2000, &S::HalfCutOffsetY),
        Int(614, K::Integer, 5000, 20000, &S::XOutputPer1m),
        Int(615, K::Integer, 5000, 20000, &S::YOutputPer1m),
        Int(626, K::Integer, 10, 100, &S::PenPressure),
        Int(627, K::Integer, 10, 100, &S::FullCutPressure),
        Int(628, K::Integer, 10, 100, &S::HalfCutPressure),
        Int(612, K::Integer, 50, 150, &S::Verticality),
        Int(621, K::Integer, 0, kU16Max, &S::PaperCutStartY),
        Int(622, K::Integer, 0, kU16Max, &S::PaperCutEndY),
        Int(613, K::Unsigned, 0, 200, &S::SharpAngleCompensite),
        Int(602, K::Integer, 0, kU16Max, &S::StopPosX),
        Int(603, K::Integer, 0, kU16Max, &S::StopPosY),
        Int(624, K::Unsigned, 0, 1, &S::LcdLanguage),
        Int(631, K::Integer, 0, 200, &S::YStartPlotPos),
        {701, K::Number, 0, 0, nullptr, &S::XPulsePerMm},
        {702, K::Number, 0, 0, nullptr, &S::YPulsePerMm},
        Int(710, K::Unsigned, 5, 50, &S::CurveCutSpeed),
        Int(703, K::Unsigned, 200, 8000, &S::MachineLenX),
        Int(704, K::Unsigned, 200, 5000, &S::MachineLenY),
        Int(705, K::Unsigned, 1, 5, &S::PlotSpeed),
        Int(706, K::Unsigned, 1, 5, &S::FullCutSpeed),
        Int(707, K::Unsigned, 1, 5, &S::HalfCutSpeed),
        Int(708, K::Unsigned, 1, 5, &S::MoveSpeed),
        Int(709, K::Integer, 20, 250, &S::DataSplitLen),
        Int(kIdAutoStartWork, K::Check, 0, 1, &S::AutoStartWork),
        {kIdMachineIPControl, K::Address, 0, 255, nullptr, nullptr},
    };
    return fields;
}

const ParamField* FindParamField(int id) {
    for (const ParamField& f : MachineParamFields()) {
        if (f.id == id) {
            return &f;
        }
    }
    return nullptr;
}

bool DisabledWhileOffline(int id) {
    if (id == kIdSaveParamFile) {
        return true;
    }
    const ParamField* f = FindParamField(id);
    // An id outside the table gives false, which is what keeps the data directory and restore
    // buttons usable; the save button is not in the table either and so is handled above.
    return f != nullptr && f->kind != K::Check && f->kind != K::Address;
}

ParamWriteAction DecideParamWrite(int linkUp, uint8_t state, bool jobThread) {
    if (linkUp == 0) {
        return ParamWriteAction::Keep;
    }
    // This comes before the state tests: while a job thread exists the write waits, even if the
    // machine reports ready.
    if (jobThread) {
        return ParamWriteAction::SendLater;
    }
    // Only these two states are compared by their low four bits. The busy states below must match
    // the whole byte, so one of them with other high bits set falls through to Keep.
    const int low = state & 0x0F;
    if (low == kStateReady || low == kStateSeekingOrigin) {
        return ParamWriteAction::SendNow;
    }
    if (state == kStateProcessingData || state == kStateWorking || state == kStatePaused) {
        return ParamWriteAction::SendLater;
    }
    return ParamWriteAction::Keep;
}

void SetParamWritePending(bool pending) {
    gWritePending.store(pending);
}

bool ParamWritePending() {
    return gWritePending.load();
}

bool SendPendingParams() {
    if (!gWritePending.load()) {
        return false;
    }
    if (LinkUp.load() == 0) {
        gWritePending.store(false);
        return false;
    }
    // The link was tested just above, hence the constant 1. Both SendLater and Keep leave the flag
    // set, so a later call tries again.
    if (DecideParamWrite(1, MachineState.load(), JobThreadExists()) != ParamWriteAction::SendNow) {
        return false;
    }
    // Cleared before the write, so that a request made while it runs is not wiped out afterwards.
    gWritePending.store(false);
    // Must live until the write has returned, as its destructor puts the polling flag back.
    PollingPause pause;
    WriteMachineParams();
    return true;
}

}  // namespace quorlax
