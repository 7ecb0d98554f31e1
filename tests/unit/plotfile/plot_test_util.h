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
int ReadBytes(const TempDir& dir, const std::string& bytes, CHpglFile& file);

// Reads bytes and builds the pages (empty when the read fails).
std::vector<std::unique_ptr<COnePage>> BuildFrom(const TempDir& dir, const std::string& bytes);

}  // namespace quorlax::test
