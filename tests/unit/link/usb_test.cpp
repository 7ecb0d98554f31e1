/*
 * Checks when CMyUSB scans for the machine, how it opens and frees the device around a transfer,
 * and what it returns on failure. Tests build a SimUsbDevice over the fixture's model, give it to
 * the transport, and compare return values with the device's counters and with what the model
 * received. The device is declared first because the transport keeps using it, so the transport is
 * destroyed before it.
 */
#include <gtest/gtest.h>

#include "core/link/machine_commands.h"
#include "core/link/my_usb.h"
#include "link_fixture.h"

namespace quorlax {
namespace {

using Bytes = std::vector<uint8_t>;

// The USB transport against the simulated device, built directly so each test controls the
// device from before the transport's first scan.
class UsbTest : public test::LinkTest {
  protected:
    sim::MachineModel model{test::FastSim()};
};

TEST_F(UsbTest, AbsentAtStartRescansUntilTheMachineAppears) {
    sim::SimUsbDevice device(model, false);
    CMyUSB usb(device);
    // The constructor has already scanned once and found nothing. That scan plus one for each of
    // the two failed commands gives the 3 expected below.
    EXPECT_EQ(usb.LastScanResult(), 0);
    EXPECT_EQ(usb.SendCommand(CMD_STATUS), -1);
    EXPECT_EQ(usb.SendCommand(CMD_STATUS), -1);
    // Each failed exchange rescanned once, on its only open attempt.
    EXPECT_EQ(device.Count().findDevices, 3);

    device.SetPlugged(true);
    EXPECT_EQ(usb.SendCommand(CMD_STATUS), 0);
    EXPECT_EQ(usb.LastScanResult(), 1);
    int scans = device.Count().findDevices;
    // The scan that saw the machine was the last one.
    EXPECT_EQ(usb.SendCommand(CMD_STATUS), 0);
    EXPECT_EQ(device.Count().findDevices, scans);
    EXPECT_EQ(model.Codes(), (Bytes{CMD_STATUS, CMD_STATUS}));
}

TEST_F(UsbTest, PresentAtStartNeverRescans) {
    sim::SimUsbDevice device(model, true);
    CMyUSB usb(device);
    EXPECT_EQ(usb.LastScanResult(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(usb.SendCommand(CMD_STATUS), 0);
    }
    EXPECT_EQ(device.Count().findDevices, 1);
}

TEST_F(UsbTest, EveryTransferOpensClaimsReleasesAndCloses) {
    sim::SimUsbDevice device(model, true);
    CMyUSB usb(device);
    ASSERT_EQ(usb.SendCommand(CMD_PEN_DOWN), 0);
    // The counters are copied here and run on from the start of the test, so they have to be
    // fetched again after further transfers.
    auto c = device.Count();
    // One open for the write and one for the read.
    EXPECT_EQ(c.opens, 2);
    EXPECT_EQ(c.claims, 2);
    EXPECT_EQ(c.releases, 2);
    EXPECT_EQ(c.closes, 2);
    EXPECT_EQ(c.openHandles, 0);
    EXPECT_EQ(c.timeouts[kUsbFrameEndpoint], 50);
    EXPECT_EQ(c.timeouts[kUsbReplyEndpoint], 1000);

    const uint8_t data[24] = {1, 2, 3};
    ASSERT_EQ(usb.SendBulk(data, 24), 24);
    c = device.Count();
    // Bulk data has no reply to read, so it adds one open to the 2 made by the command.
    EXPECT_EQ(c.opens, 3);
    EXPECT_EQ(c.closes, 3);
    EXPECT_EQ(c.transfers[kUsbBulkEndpoint], 1);
    EXPECT_EQ(c.timeouts[kUsbBulkEndpoint], 1000);
}

TEST_F(UsbTest, ZeroByteBulkStillOpensWritesAndCloses) {
    sim::SimUsbDevice device(model, true);
    CMyUSB usb(device);
    EXPECT_EQ(usb.SendBulk(nullptr, 0), 0);
    auto c = device.Count();
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.transfers[kUsbBulkEndpoint], 1);
    EXPECT_EQ(c.closes, 1);
    EXPECT_EQ(model.BulkSizes(), (std::vector<size_t>{0}));
}

TEST_F(UsbTest, ClaimFailureClosesAndTheNextExchangeOpensAfresh) {
    sim::SimUsbDevice device(model, true);
    CMyUSB usb(device);
    device.FailClaims(1);
    EXPECT_EQ(usb.SendCommand(CMD_STATUS), -1);
    auto c = device.Count();
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.closes, 1);
    // The handle was opened but not claimed, so it is closed without a release. The exchange stops
    // at the failed write, which is why there is one open and not two.
    EXPECT_EQ(c.releases, 0);
    EXPECT_TRUE(model.Codes().empty());

    EXPECT_EQ(usb.SendCommand(CMD_STATUS), 0);
    EXPECT_EQ(device.Count().openHandles, 0);
    EXPECT_EQ(usb.SendBulk(nullptr, 0), 0);
}

TEST_F(UsbTest, UnpluggedMachineFailsEveryPrimitiveUntilReplugged) {
    sim::SimUsbDevice device(model, true);
    CMyUSB usb(device);
    ASSERT_EQ(usb.SendCommand(CMD_STATUS), 0);
    device.SetPlugged(false);
    ReplyBuffer reply{};
    EXPECT_EQ(usb.SendCommand(CMD_STATUS), -1);
    EXPECT_EQ(usb.SendRequest(CMD_READ_POSITION, 0, nullptr, 8, reply), -1);
    // Only the sign is checked for bulk data. The reply buffer merely supplies eight bytes to
    // send.
    EXPECT_LT(usb.SendBulk(reply.data(), 8), 0);
    device.SetPlugged(true);
    EXPECT_EQ(usb.SendCommand(CMD_STATUS), 0);
}

TEST_F(UsbTest, OversizedReplyToARequestFails) {
    sim::SimUsbDevice device(model, true);
    CMyUSB usb(device);
    model.InjectFault(CMD_READ_JOB_ORIGIN, 0, 1, false, +1);
    ReplyBuffer reply{};
    const uint8_t one = 1;
    EXPECT_EQ(usb.SendRequest(CMD_READ_JOB_ORIGIN, 1, &one, 8, reply), -1);
    // The fault is used up by the first request, so the same request succeeds at once and the
    // failure leaves no lasting state.
    EXPECT_EQ(usb.SendRequest(CMD_READ_JOB_ORIGIN, 1, &one, 8, reply), 0);
}

}  // namespace
}  // namespace quorlax
