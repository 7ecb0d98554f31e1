#pragma once

#include <vector>

#include "core/model/curve.h"
#include "core/printcut/mark_fit.h"

namespace quorlax {

// Registration marks picked in a drawing: each mark is a group of curves whose bounds touch or
// overlap (a circle, a cross, a circle with a cross in it). Its centre, in mm, is
//  - the area centre of its largest closed curve (a circle or a square, closed within the
//    12-unit closure rule), when it has one;
//  - else the crossing of the lines through its two longest curves (a cross), when they cross at
//    more than 20 degrees;
//  - else the centre of its bounds.
// Marks come in reading order: by rows from the bottom (Y up), left to right within a row of
// marks whose centres lie within 10 mm in Y.
std::vector<MarkPoint> MarkCentres(const std::vector<const CCurve*>& curves);

}  // namespace quorlax
