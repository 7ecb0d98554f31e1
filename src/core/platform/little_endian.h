#pragma once

#include <cstdint>

namespace quorlax {

// Little-endian integers in files and on the wire, whatever the byte order of the host.

inline uint16_t LoadLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t LoadLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t LoadLEInt32(const uint8_t* p) {
    return static_cast<int32_t>(LoadLE32(p));
}

inline void StoreLE16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void StoreLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline void StoreLEInt32(uint8_t* p, int32_t v) {
    StoreLE32(p, static_cast<uint32_t>(v));
}

}  // namespace quorlax
