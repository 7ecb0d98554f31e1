#pragma once

#include <utility>
#include <vector>

// libnest2d as the nesting benchmark's reference, built on its own in C++17 (its headers do not
// compile as C++20).
namespace nest_reference {

// One convex item (counter-clockwise, in millimetres) and how many copies of it.
struct HullItem {
    std::vector<std::pair<double, double>> points;
    int copies = 1;
};

// Nests the items in one strip stripWidth wide with turns of 0 and 180 degrees (quarterTurns:
// every 90 degrees), the pile aligned to the strip's start; gives the used length in
// millimetres, or -1 when libnest2d was not built in or needed more than one strip.
double NestHulls(const std::vector<HullItem>& items, double stripWidth, bool quarterTurns);

}  // namespace nest_reference
