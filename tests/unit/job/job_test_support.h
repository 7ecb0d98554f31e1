#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/app/settings.h"
#include "core/job/job_settings.h"
#include "core/job/node.h"
#include "core/job/node_list.h"
#include "core/job/pulse_math.h"
#include "test_support.h"

namespace quorlax::test {

// Settings start fresh, with a round 100 pulses per millimetre, and the test has a node list
// of its own.
class JobTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        Settings().XPulsePerMm = 100.0;
        Settings().YPulsePerMm = 100.0;
    }

    CNodeList nodeList;
};

inline Node MakeNode(char type, int32_t x, int32_t y) {
    Node node;
    node.type = type;
    node.x = x;
    node.y = y;
    return node;
}

// The turn in radians whose conversion to degrees (turn * 180 / pi, with the machine's pi)
// gives exactly degrees.
inline double TurnOfExactly(double degrees) {
    double turn = degrees * kPi / 180.0;
    for (int i = 0; i < 64 && turn * 180.0 / kPi != degrees; ++i) {
        turn = std::nextafter(turn, turn * 180.0 / kPi < degrees ? HUGE_VAL : -HUGE_VAL);
    }
    return turn;
}

}  // namespace quorlax::test
