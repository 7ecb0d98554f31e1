#include "job/node_list.h"

namespace quorlax {

CNodeList& NodeList() {
    static CNodeList list;
    return list;
}

void FreeNodes() {
    std::vector<Node>& nodes = NodeList().Nodes;
    if (nodes.capacity() > kKeptNodeRoom) {
        std::vector<Node>().swap(nodes);
    } else {
        nodes.clear();
    }
}

void ComputeExtents() {
    CNodeList& list = NodeList();
    int maxX = 0;
    int maxY = 0;
    for (const Node& node : list.Nodes) {
        if (node.x > maxX) {
            maxX = node.x;
        }
        if (node.y > maxY) {
            maxY = node.y;
        }
    }
    list.MaxNodeX = maxX;
    list.MaxNodeY = maxY;
}

void ResetNodeList() {
    std::vector<Node>().swap(NodeList().Nodes);
    NodeList().MaxNodeX = 0;
    NodeList().MaxNodeY = 0;
}

}  // namespace quorlax
