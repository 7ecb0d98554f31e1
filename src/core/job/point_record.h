#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/job/node.h"

namespace quorlax {

// One point of the stream as the machine reads it: x and y as little-endian int32 pulses, the
// low bytes of speed and lookAhead, the type character and a zero byte.
inline constexpr size_t kPointRecordSize = 12;

struct PointRecord {
    uint8_t bytes[kPointRecordSize];
};
static_assert(sizeof(PointRecord) == kPointRecordSize);

PointRecord MakePointRecord(const Node& node);

// Writes the record of node at out (12 bytes).
void WritePointRecord(const Node& node, uint8_t* out);

// Longest stream the send buffer holds.
inline constexpr int kMaxPackedPoints = 600000;
// Shown (in Chinese only) when a job holds kMaxPackedPoints points or more.
inline constexpr const char* kMemoryLimitText = "超出内存限制";
// The buffer reaches to the end of the last whole 1400-byte Ethernet chunk so that a padded last
// chunk stays inside it.
inline constexpr size_t kPointBufferSize = 7200200;

// Sends raw bytes without a frame; returns the number of bytes the transport accepted.
using BulkSender = std::function<int(const uint8_t* data, int length)>;

// Packs nodes into the send buffer and hands it to send in one transfer. Returns 0, -1 when
// the list is too long to pack (after the message "超出内存限制"), -2 when the transfer did not
// accept every byte.
int PackPoints(const std::vector<Node>& nodes, const BulkSender& send);
// The same through the machine link.
int PackPoints(const std::vector<Node>& nodes);

}  // namespace quorlax
