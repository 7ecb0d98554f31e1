/*
 * Checks the table of machine parameter fields and the rules for sending changed parameters to the
 * machine. The table tests cover field order, kinds, ranges and which controls are greyed while
 * offline. DecideParamWrite then chooses between sending now, later or not at all, and
 * SendPendingParams carries out a delayed write once the job thread and the machine allow it. The
 * last tests run against a simulated network machine and share global link, settings and pending
 * state.
 */
#include "core/frame/machine_param_fields.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "../link/link_fixture.h"
#include "core/frame/field_validation.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"

namespace quorlax {
namespace {

// Comparing the whole list also catches a field that is missing, added or listed twice.
TEST(MachineParamFields, AreCheckedInTheDialogsOrder) {
    const std::vector<int> order = {400, 617, 618, 619, 620, 614, 615, 626, 627, 628,
                                    612, 621, 622, 613, 602, 603, 624, 631, 701, 702,
                                    710, 703, 704, 705, 706, 707, 708, 709, 217, 640};
    std::vector<int> got;
    for (const ParamField& f : MachineParamFields()) {
        got.push_back(f.id);
    }
    EXPECT_EQ(got, order);
}

TEST(MachineParamFields, UnsignedAndNumberFieldsAreTheOnesWithThoseMessages) {
    const std::set<int> unsignedIds = {613, 624, 703, 704, 705, 706, 707, 708, 710};
    const std::set<int> numberIds = {701, 702};
    // Both sides are booleans, so the test fails for a listed field of another kind as well as for
    // an unlisted field of this kind.
    for (const ParamField& f : MachineParamFields()) {
        EXPECT_EQ(f.kind == ParamFieldKind::Unsigned, unsignedIds.count(f.id) == 1) << f.id;
        EXPECT_EQ(f.kind == ParamFieldKind::Number, numberIds.count(f.id) == 1) << f.id;
    }
}

// Values at and beyond the limits of each range, through the shared field parser.
TEST(MachineParamFields, RangesAcceptTheirLimitsAndRefuseOneBeyond) {
    const struct {
        int id;
        int64_t value;
        bool accepted;
    } cases[] = {
        {613, 201, false},
        {613, 150, true},
        {613, 0, true},
        {631, 200, true},
        {631, 201, false},
        {617, -2000, true},
        {617, -2001, false},
        {620, 2001, false},
        {614, 4999, false},
        {615, 20000, true},
        {626, 9, false},
        {628, 100, true},
        {612, 151, false},
        {612, 50, true},
        {703, 8000, true},
        {704, 5001, false},
        {705, 0, false},
        {708, 5, true},
        {709, 19, false},
        {709, 250, true},
        {710, 4, false},
        {710, 50, true},
        {624, 2, false},
        {624, 1, true},
        // Values that would be wrapped by the block's unsigned 16-bit fields are refused.
        {621, 65535, true},
        {621, 65536, false},
        {622, 200000, false},
        {602, -1, false},
        {603, 65535, true},
        {603, 65536, false},
    };
    for (const auto& c : cases) {
        const ParamField* f = FindParamField(c.id);
        // Stops the test here if the id is unknown, since f is dereferenced next.
        ASSERT_NE(f, nullptr) << c.id;
        int64_t v = 0;
        const FieldResult r = ParseIntegerField(
            std::to_string(c.value), f->kind == ParamFieldKind::Unsigned, f->min, f->max, &v);
        EXPECT_EQ(r.Ok(), c.accepted) << c.id << " " << c.value;
        // A value may be refused for another reason; only an out-of-range result is expected to
        // carry the field's limits.
        if (!c.accepted && r.error == FieldError::OutOfRange) {
            EXPECT_EQ(r.min, f->min);
            EXPECT_EQ(r.max, f->max);
        }
    }
}

// The greyed set holds every field of the table except 217 and 640, plus control 256, which is not
// a table field. A new parameter field has to be added here too.
TEST(MachineParamFields, OfflineGreysEveryParameterButNotTheAddressOrTheFolder) {
    const std::set<int> greyed = {617, 618, 619, 620, 614, 615, 631, 613, 612, 703,
                                  704, 626, 627, 628, 621, 622, 400, 602, 603, 701,
                                  702, 709, 705, 706, 708, 710, 624, 707, 256};
    for (int id : greyed) {
        EXPECT_TRUE(DisabledWhileOffline(id)) << id;
    }
    for (int id : {640, 217, 260, 1004, 257, 1, 2}) {
        EXPECT_FALSE(DisabledWhileOffline(id)) << id;
    }
}

TEST(DecideParamWrite, SendsOnlyToAnIdleReadyOrHomingMachine) {
    using A = ParamWriteAction;
    // A link that is down gives Keep before anything else counts, even with state 12 and a job
    // thread. With the link up, a job thread delays the write although state 4 alone would allow
    // it. States 0, 15 and 255 give Keep, not a delayed write.
    const struct {
        int linkUp;
        int state;
        bool jobThread;
        A action;
    } cases[] = {
        {1, 4, false, A::SendNow},    {1, 1, false, A::SendNow},    {1, 0x14, false, A::SendNow},
        {1, 0x11, false, A::SendNow}, {1, 0, false, A::Keep},       {1, 15, false, A::Keep},
        {1, 255, false, A::Keep},     {0, 4, false, A::Keep},       {0, 12, true, A::Keep},
        {1, 12, false, A::SendLater}, {1, 13, false, A::SendLater}, {1, 11, false, A::SendLater},
        {1, 12, true, A::SendLater},  {1, 4, true, A::SendLater},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecideParamWrite(c.linkUp, static_cast<uint8_t>(c.state), c.jobThread), c.action)
            << c.linkUp << " " << c.state << " " << c.jobThread;
    }
}

// Starts each test with a live link, a ready machine, a parameter block read from it and no write
// pending.
class PendingParamsTest : public test::SimLinkTest {
  protected:
    void SetUp() override {
        SimLinkTest::SetUp();
        UseNet(true);
        // The block and the pending flag are global, so they are emptied before the read; what the
        // block holds afterwards came from this machine.
        SetParamBlock({});
        SetParamWritePending(false);
        ASSERT_EQ(ReadMachineParams(), 0);
        // The status query is what brings MachineState up to date; without the ready state the
        // sending test could not pass.
        ASSERT_EQ(MyCommu().SendCommand(CMD_STATUS), 0);
        ASSERT_EQ(MachineState.load(), kStateReady);
    }
    // SetUp does not reset the job thread flag, so it must be cleared here or the next test would
    // find its write held back.
    void TearDown() override {
        SetParamWritePending(false);
        SetJobThreadExists(false);
        SetParamBlock({});
        SimLinkTest::TearDown();
    }
    // Counts over everything the network machine has received. SetUp only reads and asks for the
    // state, so a test starts at 0.
    int Writes() {
        const std::vector<uint8_t> codes = netModel.Codes();
        return static_cast<int>(std::count(codes.begin(), codes.end(), CMD_WRITE_PARAMS));
    }
};

TEST_F(PendingParamsTest, WaitsForTheJobThreadAndThenSendsOnce) {
    Settings().PollEnabled = 1;
    // Set after the block was read from the machine, so finding 77 in byte 44 later proves that
    // the write carries the current setting.
    Settings().PenPressure = 77;
    SetParamWritePending(true);
    SetJobThreadExists(true);
    EXPECT_FALSE(SendPendingParams());
    EXPECT_EQ(Writes(), 0);

    SetJobThreadExists(false);
    EXPECT_TRUE(SendPendingParams());
    // The first send used up the request, so this call has nothing to do and the count stays at 1.
    EXPECT_FALSE(SendPendingParams());
    EXPECT_EQ(Writes(), 1);
    EXPECT_EQ(netModel.Params()[44], 77);
    // Polling must be on again, or still on, once the write is over.
    EXPECT_EQ(Settings().PollEnabled.load(), 1);
}

TEST_F(PendingParamsTest, WaitsWhileTheMachineWorks) {
    SetParamWritePending(true);
    // Set directly, without a query, so that only the state differs from a case that would send.
    // Unlike a lost link, a working machine leaves the request pending.
    MachineState = kStateWorking;
    EXPECT_FALSE(SendPendingParams());
    EXPECT_TRUE(ParamWritePending());
    EXPECT_EQ(Writes(), 0);
}

TEST_F(PendingParamsTest, AreForgottenWhenTheLinkGoesDown) {
    SetParamWritePending(true);
    LinkUp = 0;
    EXPECT_FALSE(SendPendingParams());
    EXPECT_FALSE(ParamWritePending());
    // The link returning must not revive the request: it was dropped by the call made while the
    // link was down.
    LinkUp = 1;
    EXPECT_FALSE(SendPendingParams());
    EXPECT_EQ(Writes(), 0);
}

}  // namespace
}  // namespace quorlax
