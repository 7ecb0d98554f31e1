#pragma once

#include <cstdint>

namespace quorlax {

// One machine point. Created with x, y and type only; the conditioning steps fill the rest.
struct Node {
    int32_t x = 0;  // pulses
    int32_t y = 0;
    int32_t dx = 0;  // from the previous node, 0 for the first
    int32_t dy = 0;
    uint32_t len = 0;  // max(abs(dx), abs(dy))
    int32_t steps = 0;
    int32_t segments = 0;
    double angle = 0.0;  // direction of the segment ending here, radians
    double turn = 0.0;   // change of angle at the previous node, in (-pi, pi]
    int32_t lookAhead = 0;
    int32_t speed = 0;
    int32_t cornerClass = 0;
    char type = 'M';
};

inline constexpr char kNodeMove = 'M';
inline constexpr char kNodePenLong = '0';
inline constexpr char kNodePenShort = '1';
inline constexpr char kNodeFullCut = '2';
inline constexpr char kNodeHalfCut = '3';

inline bool IsCutNode(char type) {
    return type == kNodeFullCut || type == kNodeHalfCut;
}
inline bool IsToolNode(char type) {
    return type >= kNodePenLong && type <= kNodeHalfCut;
}

}  // namespace quorlax
