#pragma once

#include <cstddef>
#include <string>

#include "core/model/page.h"

namespace quorlax {

// The texts the job list shows for a page: its number in the list ("%03d" of index + 1), its
// size in whole millimetres ("%d*%d", truncated) and its source ("name---第%03d页", in English
// "name---Page %03d"). The notices and the work log name a page the same way.
std::string JobListNumberText(size_t index);
std::string JobListSizeText(const COnePage& page);
std::string JobListNameText(const COnePage& page);

}  // namespace quorlax
