/*
 * Holds the one job list in a function-local static, created on the first NodeList() call, with
 * helpers that empty it and measure it.
 */
#include "core/job/node_list.h"

#include <algorithm>

namespace quorlax {

CNodeList& NodeList() {
    static CNodeList list;
    return list;
}

void FreeNodes() {
    std::vector<Node>& nodes = NodeList().Nodes;
    if (nodes.capacity() > kKeptNodeRoom) {
        // Swapping with an empty temporary releases the storage, which clear() alone would keep.
        std::vector<Node>().swap(nodes);
    } else {
        nodes.clear();
    }
}

void ComputeExtents() {
    CNodeList& list = NodeList();
    // Starting from 0 counts the origin in: nodes with x from 100 to 900 give MinNodeX 0.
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

void ResetNodeList() {
    std::vector<Node>().swap(NodeList().Nodes);
    NodeList().MaxNodeX = 0;
    NodeList().MaxNodeY = 0;
    NodeList().MinNodeX = 0;
    NodeList().MinNodeY = 0;
}

}  // namespace quorlax
