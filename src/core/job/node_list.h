#pragma once

#include <cstddef>
#include <vector>

#include "core/job/node.h"

namespace quorlax {

// The finished list may hold fewer nodes than this; the machine's point memory ends there.
inline constexpr int kMaxJobNodes = 524287;  // 0x7FFFF

// The point list of a prepared job and its extents. The job runner keeps the one of the job it
// works (the design's `NodeList`) in its prepared job; whoever else prepares a job (a stream to
// a file) has one of its own.
class CNodeList {
  public:
    std::vector<Node> Nodes;  // contiguous, in stream order
    int MaxNodeX = 0;         // largest x and y over all nodes, never below 0
    int MaxNodeY = 0;
    int MinNodeX = 0;  // smallest x and y over all nodes, never above 0
    int MinNodeY = 0;
};

// Deletes every node and empties the list. The storage of a job the machine could take stays
// for the next one, so that big jobs do not map fresh memory every time; a larger one is given
// back.
void FreeNodes(CNodeList& list);

// Nodes' worth of storage FreeNodes keeps: room for a page whose points thin down to a job at
// the limit. Room reserved but never written costs address space only.
inline constexpr size_t kKeptNodeRoom = 4 * static_cast<size_t>(kMaxJobNodes);

// Sets MaxNodeX, MaxNodeY, MinNodeX and MinNodeY from the nodes.
void ComputeExtents(CNodeList& list);

}  // namespace quorlax
