/*
 * Finds how short a strip of a given width libnest2d can pack a set of convex hulls into. The
 * hulls become integer contours, one item per copy. A first run in a bin of ample length gives a
 * starting extent, and bisection between that and the area bound then tries shorter bins. In a
 * build without libnest2d, a stub gives -1 instead.
 */
#include "libnest2d_reference.h"

#ifdef QUORLAX_HAVE_LIBNEST2D
#include <libnest2d/libnest2d.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#endif

namespace nest_reference {

#ifdef QUORLAX_HAVE_LIBNEST2D

double NestHulls(const std::vector<HullItem>& hulls, double stripWidth, bool quarterTurns) {
    using namespace libnest2d;
    constexpr double kUnits = 1000.0;  // per mm
    std::vector<Item> items;
    double total = 0.0;
    for (const HullItem& h : hulls) {
        // Clockwise and closed, as libnest2d's Clipper backend takes a contour.
        ClipperLib::Path path;
        double minX = std::numeric_limits<double>::max();
        double maxX = std::numeric_limits<double>::lowest();
        // The hulls arrive counter-clockwise, so walking them backwards gives the clockwise order.
        for (auto it = h.points.rbegin(); it != h.points.rend(); ++it) {
            path.push_back({static_cast<ClipperLib::cInt>(std::llround(it->first * kUnits)),
                            static_cast<ClipperLib::cInt>(std::llround(it->second * kUnits))});
            minX = std::min(minX, it->first);
            maxX = std::max(maxX, it->first);
        }
        if (path.empty()) {
            continue;
        }
        path.push_back(path.front());
        // Each copy adds its own width or the strip's, whichever is larger, leaving room for a
        // quarter turn: two copies 300 mm wide on a 1000 mm strip add 2000 mm.
        total += std::max(maxX - minX, stripWidth) * h.copies;
        for (int c = 0; c < h.copies; ++c) {
            items.emplace_back(path);
        }
    }
    NestConfig<NfpPlacer, FirstFitSelection> cfg;
    cfg.placer_config.alignment = NfpPlacer::Config::Alignment::BOTTOM_LEFT;
    cfg.placer_config.starting_point = NfpPlacer::Config::Alignment::BOTTOM_LEFT;
    cfg.placer_config.rotations = quarterTurns ? std::vector<Radians>{0.0, Pi / 2, Pi, 3 * Pi / 2}
                                               : std::vector<Radians>{0.0, Pi};
    // libnest2d fills bins of a given size: the strip is the shortest bin (by bisection) that
    // takes every item, and its length the pile's extent in that bin.
    auto extentIn = [&](double length) {
        // Nesting moves and turns the items it is given, so each trial length starts from a fresh
        // copy.
        std::vector<Item> work = items;
        Box bin(static_cast<Coord>(length * kUnits), static_cast<Coord>(stripWidth * kUnits));
        size_t bins = 0;
        try {
            bins = nest(work, bin, 0, cfg);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "libnest2d: %s\n", e.what());
            return -1.0;
        }
        // Failure is -1 for an exception and for any bin count but one, so the bisection treats
        // both as a length that does not work.
        if (bins != 1) {
            return -1.0;
        }
        ClipperLib::cInt minX = std::numeric_limits<ClipperLib::cInt>::max();
        ClipperLib::cInt maxX = std::numeric_limits<ClipperLib::cInt>::min();
        for (const Item& it : work) {
            const auto box = it.boundingBox();
            minX = std::min(minX, getX(box.minCorner()));
            maxX = std::max(maxX, getX(box.maxCorner()));
        }
        return static_cast<double>(maxX - minX) / kUnits;
    };
    double hi = total;
    double best = extentIn(hi);
    if (best < 0.0) {
        return -1.0;
    }
    hi = best;
    // No layout can be shorter than the items' total area divided by the strip width.
    double lo = 0.0;
    for (const Item& it : items) {
        lo += static_cast<double>(it.area()) / (kUnits * kUnits);
    }
    lo /= stripWidth;
    // Stops after ten trials or once the gap is within 0.2% of hi. With lo 600 and hi 1000, the
    // trial is 800: an extent of 790 makes hi 790, a failure makes lo 800.
    for (int step = 0; step < 10 && hi - lo > 0.002 * hi; ++step) {
        const double mid = (lo + hi) / 2.0;
        const double got = extentIn(mid);
        if (got > 0.0) {
            best = std::min(best, got);
            hi = std::min(mid, got);
        } else {
            lo = mid;
        }
    }
    return best;
}

#else

// The negative length makes the benchmark skip with an error instead of reporting a density.
double NestHulls(const std::vector<HullItem>&, double, bool) {
    return -1.0;
}

#endif

}  // namespace nest_reference
