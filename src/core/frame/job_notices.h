#pragma once

#include <string>

#include "core/document/job_list_text.h"
#include "core/job/job_runner.h"

namespace quorlax {

// What the operator is told, without a box, about the machine's work. Texts are picked by the
// Language setting at the moment of the call.
struct JobNotice {
    std::string text;
    bool warning = false;
};

// A job thread has ended: finished, cancelled, failed to send, or its end not seen. A finished
// copy of a page with more copies is told as such ("copy 1 of 2 finished"), not as the page's.
JobNotice JobEndNotice(int doneCode, const JobOutcome& outcome, const std::string& page,
                       CopyOf copy = {});

// A job is working page (with the copy when the page has several): shown from its start, and
// again once the machine's panel confirmed it, until its end.
JobNotice WorkingNotice(const std::string& page, CopyOf copy);

// The start command's tooltip: the page it starts (resumes while a job runs); the bare command
// with no page.
std::string StartTip(const std::string& page, bool resumes);

// The machine holds a started job until the operator confirms it on its panel.
JobNotice PanelConfirmNotice(const std::string& page);

// The status bar's note while automatic work is on (with the folder it takes files from);
// empty while it is off.
std::string AutoWorkText(int autoStartWork, const std::string& dataDir);

// The panel's hint on a machine never linked over USB: where the link is chosen. Empty when
// the link is up, goes over the network, or has come up before.
std::string LinkChoiceHint(int connectViaNet, int linkUp, bool linkSeenBefore);

}  // namespace quorlax
