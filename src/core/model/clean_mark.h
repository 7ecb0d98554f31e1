#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/curve.h"

namespace quorlax {

class COnePage;
struct PageSettings;

// The part of the page settings the clean-up after reading (NormaliseAfterRead) reads. A
// setting it comes to read belongs here too: a page known clean under some settings is cleaned
// again under others.
struct CleaningSettings {
    int moveToLeft = 0;
    int moveToBottom = 0;
    int findOutline = 0;

    friend bool operator==(const CleaningSettings&, const CleaningSettings&) = default;
};
// The part of these page settings the clean-up reads.
CleaningSettings CleaningSettingsOf(const PageSettings& settings);
// The settings as they stand now.
CleaningSettings CleaningSettingsNow();

// What a page is known to be: one on which the clean-up, under the settings named, changes
// nothing, so that cleaning it again gives the same page. The clean-up does not always reach
// such a page at once (joined chains leave collinear points at their joints, outlines found
// change which curves take part), so a page is known clean only once a clean-up left it as it
// was. Whoever hands a page out for a change forgets the mark; forgetting is always safe. Not
// part of what the page is: never stored, never copied.
class CleanMark {
  public:
    bool Holds(const CleaningSettings& settings) const { return known_ && settings_ == settings; }
    void Forget() { known_ = false; }

  private:
    friend bool NormaliseUnlessClean(COnePage& page, const PageSettings& settings);
    void Set(const CleaningSettings& settings) {
        settings_ = settings;
        known_ = true;
    }

    CleaningSettings settings_;
    bool known_ = false;
};

// Every field of a page and of its curves, to tell whether an operation changed any of them.
class PageState {
  public:
    explicit PageState(const COnePage& page);
    bool Same(const COnePage& page) const;

  private:
    struct CurveFields {
        int32_t selected, toolType, minX, maxX, minY, maxY, direction;
        uint64_t lengthBits;
        size_t points;
        friend bool operator==(const CurveFields&, const CurveFields&) = default;
    };
    static CurveFields FieldsOf(const CCurve& curve);

    std::string name_;
    std::vector<int32_t> pageFields_;
    std::vector<CurveFields> curves_;
    std::vector<PlotPoint> points_;
};

// NormaliseAfterRead under the settings handed, skipped on a page known clean under them (it
// would change nothing), and marking the page known clean under them when it changed nothing:
// the clean-up and the mark read the same settings. Returns what NormaliseAfterRead returns:
// false when the page was left without curves (never known clean).
bool NormaliseUnlessClean(COnePage& page, const PageSettings& settings);

}  // namespace quorlax
