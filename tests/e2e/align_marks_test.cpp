// A printed sheet aligned to its marks against the simulator executable: the head is brought
// over each printed mark (the simulator's test set-up puts it there, with the picking error the
// test chooses), its position read with command 33, the job origin with command 34, the fit
// taken, and the page worked through the link; the simulator's record of the job shows where
// every point landed on the print.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/headless_send.h"
#include "core/frame/sheet_alignment.h"
#include "core/link/link_state.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "core/link/my_commu.h"
#include "core/link/my_eth.h"
#include "link_test.h"
#include "print_landing.h"
#include "sim_process.h"
#include "test_support.h"

namespace quorlax {
namespace {

constexpr MarkPoint kMarks[] = {{20, 20}, {1020, 20}, {20, 620}, {1020, 620}};

// The drawing: four registration crosses 1 m apart and labels drawn and cut around.
std::unique_ptr<COnePage> Sheet() {
    auto page = std::make_unique<COnePage>();
    page->Name = "labels.plt";
    page->PageNumber = 1;
    page->Copies = 1;
    for (const MarkPoint& m : kMarks) {
        const int32_t x = static_cast<int32_t>(m.x * 40);
        const int32_t y = static_cast<int32_t>(m.y * 40);
        CCurve& h = page->AppendNewCurve();
        h.ToolType = ToolPen;
        h.AddPoint(x - 200, y);
        h.AddPoint(x + 200, y);
        CCurve& v = page->AppendNewCurve();
        v.ToolType = ToolPen;
        v.AddPoint(x, y - 200);
        v.AddPoint(x, y + 200);
    }
    for (int i = 0; i < 8; ++i) {
        for (int32_t tool : {ToolPen, ToolFullCut}) {
            CCurve& c = page->AppendNewCurve();
            c.ToolType = tool;
            const int32_t x0 = (60 + i * 120) * 40;
            const int32_t y0 = (100 + (i % 3) * 170) * 40;
            for (auto [x, y] : {std::pair{0, 0}, {3200, 0}, {3200, 2000}, {0, 2000}, {0, 0}}) {
                c.AddPoint(x0 + x, y0 + y);
            }
        }
    }
    page->ComputeBounds();
    return page;
}

class AlignMarksE2e : public test::LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        Settings().ConnectViaNet = 1;
        Settings().FirstPageConfirm = 0;
        SetEthReceiveTimeoutMs(300);
        MyEth().Reset();
    }
    // Puts the head at (x, y) pulses through the simulator's test set-up and reads it back with
    // command 33, as the alignment does.
    bool PlaceAndRead(int32_t x, int32_t y, int32_t& readX, int32_t& readY) {
        const std::string tmp = headFile + ".new";
        {
            std::ofstream out(tmp, std::ios::trunc);
            out << x << ' ' << y << '\n';
        }
        std::rename(tmp.c_str(), headFile.c_str());
        return ReadHeadNow(readX, readY);
    }

    test::TempDir dir;
    std::string headFile = dir.File("head");
};

// The sheet lies off by (12.5, -7) mm, turned 1.5 degrees and 0.3 % larger; each mark is picked
// within 0.2 mm in X and Y; a start point is set before. Every point of the job lands within
// 0.5 mm of the print.
TEST_F(AlignMarksE2e, EveryPointOfTheCutLandsOnThePrint) {
    test::SimProcess sim({"--startup-ms", "0", "--job-rate", "2000000", "--record-dir", dir.Path(),
                          "--test-head-file", headFile});
    ASSERT_GT(sim.Port(), 0);
    SetMachinePortOverride(sim.Port());
    ASSERT_EQ(ReadMachineParams(), 0);
    // The knife corners' overcut runs past the print by design; the landing is measured on the
    // drawing's own points.
    Settings().SharpAngleCompensite = 0;
    const JobSettings s = JobSettings::FromSettings();

    int32_t hx = 0;
    int32_t hy = 0;
    const int32_t startX = static_cast<int32_t>(30 * s.xPulsePerMm);
    const int32_t startY = static_cast<int32_t>(25 * s.yPulsePerMm);
    ASSERT_TRUE(
        test::WaitUntil([&] { return PlaceAndRead(startX, startY, hx, hy) && hx == startX; }));
    ASSERT_EQ(MyCommu().SendCommand(CMD_SET_START_POINT), 0);
    int32_t ox = 0;
    int32_t oy = 0;
    ASSERT_TRUE(ReadJobOriginNow(ox, oy));
    EXPECT_EQ(ox, startX);
    EXPECT_EQ(oy, startY);

    CQuorlaxDoc doc;
    doc.AppendPage(Sheet());
    const COnePage& page = *doc.pages[0];
    // The page leaves the list once worked: the landing is measured against a copy.
    COnePage drawing;
    drawing.CopyFrom(page);
    const Affine2 printed =
        test::Misplaced(12.5, -7.0, 1.5, 1.003).After(test::Unaligned(page, s, ox, oy));

    SheetAlignment alignment;
    std::string refusal;
    ASSERT_TRUE(
        alignment.Begin(page, {std::begin(kMarks), std::end(kMarks)}, s, ox, oy, {}, refusal));
    std::mt19937 rng(2027);
    std::uniform_real_distribution<double> pick(-0.2, 0.2);
    for (const MarkPoint& m : kMarks) {
        double x = 0.0;
        double y = 0.0;
        printed.Apply(m.x, m.y, x, y);
        const int32_t px = static_cast<int32_t>(std::lround((x + pick(rng)) * s.xPulsePerMm));
        const int32_t py = static_cast<int32_t>(std::lround((y + pick(rng)) * s.yPulsePerMm));
        ASSERT_TRUE(PlaceAndRead(px, py, hx, hy));
        ASSERT_EQ(hx, px);
        ASSERT_EQ(hy, py);
        alignment.Confirm(hx, hy);
    }
    ASSERT_TRUE(alignment.Fit().accepted) << alignment.Fit().refusal;
    for (double r : alignment.Fit().residualsMm) {
        std::printf("residual %.3f mm\n", r);
    }
    ASSERT_TRUE(alignment.Accept());

    HeadlessSendOptions options;
    options.statusTiming = StatusTiming{1, 2, 1, 2};
    options.sheetPage = alignment.AlignedPage();
    options.sheet = alignment.Placement();
    const HeadlessSendResult result = SendJobList(doc, options);
    ASSERT_TRUE(result.ok) << result.reason;

    std::ifstream record(dir.File("job-0001.txt"));
    ASSERT_TRUE(record.good());
    std::string line;
    std::vector<test::SentPoint> sent;
    bool points = false;
    while (std::getline(record, line)) {
        if (line.rfind("# x y", 0) == 0) {
            points = true;
            continue;
        }
        if (!points) {
            continue;
        }
        std::istringstream in(line);
        long x = 0;
        long y = 0;
        int speed = 0;
        int lookAhead = 0;
        char type = '?';
        in >> x >> y >> speed >> lookAhead >> type;
        sent.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), type});
    }
    const test::Landing l = test::LandOnPrint(sent, drawing, printed, s, ox, oy);
    std::printf("landing on the print: %zu points, worst %.3f mm, mean %.3f mm\n", l.points,
                l.worst, l.mean);
    EXPECT_GT(l.points, 60u);
    EXPECT_LT(l.worst, 0.5);
}

}  // namespace
}  // namespace quorlax
