#include "core/job/point_record.h"

#include <cstring>
#include <memory>

#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "core/platform/little_endian.h"
#include "core/platform/message.h"

namespace quorlax {

namespace {

static_assert(kPointBufferSize % kEthChunkSize == 0 &&
                  kPointBufferSize >= (kMaxPackedPoints - 1) * kPointRecordSize,
              "the longest stream and its padding fit the send buffer");

// Allocated on the first job and kept for the life of the process, as the machine's largest
// stream needs it whole. Not cleared: every byte sent is written first, and the system hands
// out the pages a job never reaches without their being touched.
uint8_t* SendBuffer() {
    static const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kPointBufferSize]);
    return buffer.get();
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

int PackPoints(const std::vector<Node>& nodes, const BulkSender& send) {
    if (nodes.size() >= static_cast<size_t>(kMaxPackedPoints)) {
        ShowMessage(PickText(kMemoryLimitText, "Over the memory limit of the point stream"));
        return -1;
    }
    uint8_t* const buffer = SendBuffer();
    uint8_t* out = buffer;
    for (const Node& node : nodes) {
        WritePointRecord(node, out);
        out += kPointRecordSize;
    }
    // The rest of the last Ethernet chunk goes out as padding: zeros, never an earlier job's
    // records.
    const size_t length = nodes.size() * kPointRecordSize;
    const size_t chunk = static_cast<size_t>(kEthChunkSize);
    std::memset(out, 0, (length + chunk - 1) / chunk * chunk - length);
    const int sent = static_cast<int>(length);
    return send(buffer, sent) == sent ? 0 : -2;
}

int PackPoints(const std::vector<Node>& nodes) {
    return PackPoints(
        nodes, [](const uint8_t* data, int length) { return MyCommu().SendBulk(data, length); });
}

}  // namespace quorlax
