#pragma once

#include <string>

#include "core/job/job_runner.h"

namespace quorlax {

// What the operator is told, without a box, about the machine's work. Texts are picked by the
// Language setting at the moment of the call.
struct JobNotice {
    std::string text;
    bool warning = false;
};

// A job thread has ended: finished, cancelled, failed to send, or its end not seen.
JobNotice JobEndNotice(int doneCode, const JobOutcome& outcome, const std::string& page);

// The machine holds a started job until the operator confirms it on its panel.
JobNotice PanelConfirmNotice(const std::string& page);

// The status bar's note while automatic work is on (with the folder it takes files from);
// empty while it is off.
std::string AutoWorkText(int autoStartWork, const std::string& dataDir);

// The panel's hint on a machine never linked over USB: where the link is chosen. Empty when
// the link is up, goes over the network, or has come up before.
std::string LinkChoiceHint(int connectViaNet, int linkUp, bool linkSeenBefore);

}  // namespace quorlax
