#include "core/job/point_record.h"

#include <vector>

#include "core/job/node_list.h"
#include "core/link/my_commu.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"

namespace quorlax {

namespace {

// Allocated on the first job and kept for the life of the process, as the machine's largest
// stream needs it whole.
std::vector<uint8_t>& SendBuffer() {
    static std::vector<uint8_t> buffer(kPointBufferSize);
    return buffer;
}

}  // namespace

void WritePointRecord(const Node& node, uint8_t* out) {
    StoreLEInt32(out, node.x);
    StoreLEInt32(out + 4, node.y);
    out[8] = static_cast<uint8_t>(node.speed);
    out[9] = static_cast<uint8_t>(node.lookAhead);
    out[10] = static_cast<uint8_t>(node.type);
    out[11] = 0;
}

PointRecord MakePointRecord(const Node& node) {
    PointRecord record;
    WritePointRecord(node, record.bytes);
    return record;
}

int PackPoints(const BulkSender& send) {
    const std::vector<Node>& nodes = NodeList().Nodes;
    if (nodes.size() >= static_cast<size_t>(kMaxPackedPoints)) {
        ShowMessage(kMemoryLimitText);
        return -1;
    }
    std::vector<uint8_t>& buffer = SendBuffer();
    uint8_t* out = buffer.data();
    for (const Node& node : nodes) {
        WritePointRecord(node, out);
        out += kPointRecordSize;
    }
    const int length = static_cast<int>(nodes.size() * kPointRecordSize);
    return send(buffer.data(), length) == length ? 0 : -2;
}

int PackPoints() {
    return PackPoints(
        [](const uint8_t* data, int length) { return MyCommu().SendBulk(data, length); });
}

}  // namespace quorlax
