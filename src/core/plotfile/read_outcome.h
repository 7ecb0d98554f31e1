#pragma once

#include <string>

#include "core/platform/file_identity.h"
#include "core/plotfile/hpgl_records.h"
#include "core/plotfile/read_status.h"

namespace quorlax {

// What a reader made of one file or drawing, handed back by value.
struct ReadOutcome {
    int status = ReadOk;  // ReadOk, ReadOpenFailed, ReadBadSize or ReadBadFormat
    // Why status is not ReadOk, one line in the display language for the operator and the logs;
    // empty after ReadOk.
    std::string failure;
    // After ReadOk: what the drawing held that was not converted (text, paths left out as
    // artwork), one line in the display language; empty for nothing.
    std::string notice;
    // After ReadOk by the program's own HP-GL reading: what the file used that this reading
    // leaves out and the option that reads it; empty when it used nothing of that.
    std::string ignoredNotice;
    // The file that was read, as it was when opened (unknown when it could not be opened).
    FileIdentity identity;
    // ReadOpenFailed for a file that is there but that the system will not let this program
    // read (permissions, an I/O error): trying again will not help.
    bool unreadable = false;

    bool Ok() const { return status == ReadOk; }
};

// The outcome of a drawing refused with status for failure.
inline ReadOutcome RefusedOutcome(int status, std::string failure) {
    ReadOutcome outcome;
    outcome.status = status;
    outcome.failure = std::move(failure);
    return outcome;
}

// A drawing as records, whatever format it was read from: the HP-GL reader and every importer
// fill the same records, and pages are built from them alike (BuildPagesFromRecords).
struct DrawingRecords {
    std::string name;  // the file's name, which each page of it takes
    HpglRecordList records;
};

}  // namespace quorlax
