/*
 * Saves the machine parameter block as a raw file and loads it back. RestoreParamFile works on a
 * copy of the shared block: it takes the copy, lays the file's bytes over it, and publishes and
 * unpacks the result only when the read succeeded.
 */
#include "core/link/param_file.h"

#include <cstring>

#include "core/app/settings.h"
#include "core/platform/atomic_file.h"

namespace quorlax {
namespace {

constexpr int kRestoredYStartPlotPos = 100;

bool EndsWithExtension(const std::string& name) {
    const size_t n = std::strlen(kParamFileExtension);
    // The extension has 6 characters, so a bare ".v6scp" is not accepted and becomes
    // ".v6scp.v6scp". The test also keeps the subtraction below from wrapping.
    if (name.size() < 7) {
        return false;
    }
    const std::string tail = name.substr(name.size() - n);
    for (size_t i = 0; i < n; ++i) {
        const char c = tail[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kParamFileExtension[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string ParamFileName(const std::string& chosen) {
    return EndsWithExtension(chosen) ? chosen : chosen + kParamFileExtension;
}

int SaveParamFile(const std::string& path, const MachineParamBlock& block) {
    return WriteFileAtomically(path, block.data(), block.size()) ? 0 : -1;
}

int ReadParamFile(const std::string& path, MachineParamBlock& block) {
    return ReadParameterFile(path, ParamFileFit::Prefix, block);
}

int RestoreParamFile(const std::string& path) {
    MachineParamBlock block = GetParamBlock();
    if (ReadParamFile(path, block) < 0) {
        return -1;
    }
    SetParamBlock(block);
    UnpackParams();
    Settings().YStartPlotPos.store(kRestoredYStartPlotPos);
    return 0;
}

}  // namespace quorlax
