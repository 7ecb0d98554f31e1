/*
 * Empties a job's node list, deciding by capacity whether its storage stays, and measures the box
 * around its nodes and the origin.
 */
#include "core/job/node_list.h"

#include <algorithm>

namespace quorlax {

void FreeNodes(CNodeList& list) {
    std::vector<Node>& nodes = list.Nodes;
    if (nodes.capacity() > kKeptNodeRoom) {
        // clear() would leave the capacity as it is; swapping with an empty temporary releases it.
        std::vector<Node>().swap(nodes);
    } else {
        nodes.clear();
    }
}

void ComputeExtents(CNodeList& list) {
    // Starting from 0 makes an empty list give four zeros.
    int maxX = 0;
    int maxY = 0;
    int minX = 0;
    int minY = 0;
    for (const Node& node : list.Nodes) {
        maxX = std::max(maxX, node.x);
        maxY = std::max(maxY, node.y);
        minX = std::min(minX, node.x);
        minY = std::min(minY, node.y);
    }
    list.MaxNodeX = maxX;
    list.MaxNodeY = maxY;
    list.MinNodeX = minX;
    list.MinNodeY = minY;
}

}  // namespace quorlax
