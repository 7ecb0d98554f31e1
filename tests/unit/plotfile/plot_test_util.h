#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/model/page.h"
#include "core/plotfile/hpgl_file.h"
#include "test_support.h"

namespace quorlax::test {

// Records as compact text: "M x,y", "D x,y,...", "N", "L" / "L v", "P v", separated by spaces.
std::string RecordText(const CHpglFile& file);
std::string RecordText(const HpglRecordList& records);

// Curves of all pages as text: "page 1: T1 (0,0)(1,1) | T4 (...)" one line per page.
std::string PagesText(const std::vector<std::unique_ptr<COnePage>>& pages);

// Writes bytes to a fresh file in dir and reads it.
ReadOutcome ReadBytes(const TempDir& dir, const std::string& bytes, CHpglFile& file);

// Read options with the label fonts the settings name (EnFontPath, HzFontPath).
PlotReadOptions FontsOfSettings();

// Read options choosing the complete HP-GL/2 reading (full) or the program's own.
PlotReadOptions Reading(bool full);

// The pages of the records of file's last read, named name, the knives' pens from the settings.
std::vector<std::unique_ptr<COnePage>> PagesOf(const CHpglFile& file, const std::string& name = {});

// Reads bytes and builds the pages (empty when the read fails).
std::vector<std::unique_ptr<COnePage>> BuildFrom(const TempDir& dir, const std::string& bytes);

}  // namespace quorlax::test
