/*
 * Drives the machine parameter dialog against a simulated machine and checks what OK, the file
 * buttons and the data folder button do to the settings, the machine and the messages shown. A
 * test makes a SimMachine, connects it when the case needs a link, sets the global state and then
 * builds the dialog, whose fields and enabled controls follow from that state. Edits and clicks go
 * through numeric control ids. Results are read back from Settings(), from the model's parameter
 * block and received command codes, and from MessageLog, which answers the message boxes.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstring>
#include <fstream>

#include "core/frame/machine_param_fields.h"
#include "core/link/machine_commands.h"
#include "core/link/machine_params.h"
#include "sim_machine.h"
#include "ui/dialogs/dlg_mac_para.h"
#include "ui/widgets/hyperlink.h"

using namespace quorlax;
using quorlax::uitest::MessageLog;
using quorlax::uitest::SimMachine;

namespace {

// The dialog with its system dialogs answered by the test.
class TestDlgMacPara : public CDlgMacPara {
  public:
    // The three answers start as null strings, which is also what Qt's own file dialogs return on
    // cancel. Set the one a button needs before clicking it.
    QString folder;
    QString saveFile;
    QString openFile;

  protected:
    QString ChooseDataFolder() override { return folder; }
    QString ChooseSaveFile() override { return saveFile; }
    QString ChooseOpenFile() override { return openFile; }
};

// The cast is unchecked, so the id must belong to a line edit; another kind of control would be
// undefined behaviour and not a failed test.
QLineEdit* Edit(CDlgMacPara& dlg, int id) {
    return static_cast<QLineEdit*>(dlg.Control(id));
}

// click() runs the connected slots before it returns, but does nothing at all on a disabled
// button. A test that expects no effect should therefore check the enabled state as well.
void Click(CDlgMacPara& dlg, int id) {
    static_cast<QPushButton*>(dlg.Control(id))->click();
}

// Counts the parameter writes among the command codes the model has received, so a test can tell
// one write from none or from a repeated one. The local copy makes both iterators come from the
// same vector.
int WritesTo(sim::MachineModel& model) {
    const std::vector<uint8_t> codes = model.Codes();
    return static_cast<int>(std::count(codes.begin(), codes.end(), CMD_WRITE_PARAMS));
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, so the comparison in the caller fails.
std::string ReadAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Qt Test runs init and cleanup around each test function and around each data row, so the rows of
// the range test start from a cleared parameter block too.
class DlgMacParaTest : public QObject {
    Q_OBJECT
  private slots:
    void init() { SetParamBlock({}); }
    // The pending-write flag and the job-thread flag are global. Left set by a failed test, they
    // would change how OK behaves in the next one, which is why they are cleared here and not at
    // the end of the test that sets them.
    void cleanup() {
        SetParamBlock({});
        SetParamWritePending(false);
        SetJobThreadExists(false);
    }

    void speedsOfBytes48And49GoBackUnchanged() {
        SimMachine sim;
        // The changed block goes to the model before Connect, so the dialog shows values that came
        // from the machine: byte 48 = 2 must appear in control 706 and byte 49 = 4 in control 707.
        MachineParamBlock block = sim.Model().Params();
        block[48] = 2;
        block[49] = 4;
        sim.Model().SetParams(block);
        QVERIFY(sim.Connect());
        Settings().PollEnabled = 1;
        TestDlgMacPara dlg;
        QCOMPARE(Edit(dlg, 706)->text(), QStringLiteral("2"));
        QCOMPARE(Edit(dlg, 707)->text(), QStringLiteral("4"));
        QCOMPARE(dlg.AddressOctet(0)->text(), QStringLiteral("127"));
        QCOMPARE(dlg.AddressOctet(3)->text(), QStringLiteral("1"));
        Click(dlg, kIdOk);
        // With a link and an idle machine the write goes on after the click has returned, so the
        // result has to be waited for.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.result(), int(QDialog::Accepted), 10000);
        QCOMPARE(WritesTo(sim.Model()), 1);
        const MachineParamBlock sent = sim.Model().Params();
        QCOMPARE(int(sent[48]), 2);
        QCOMPARE(int(sent[49]), 4);
        // Nothing was edited, so the first 56 bytes must come back exactly as the model held them
        // before the dialog opened. Later bytes are not compared.
        QCOMPARE(std::memcmp(sent.data(), block.data(), 56), 0);
        QCOMPARE(Settings().PollEnabled.load(), 1);
    }

    // A machine that answers the write late, within the link's time-out: OK returns to the event
    // loop at once, the dialog says it writes and takes no button meanwhile, then closes with the
    // block on the machine and polling back as it was.
    void okWritesBesideTheWindowWhenTheMachineAnswersLate() {
        SimMachine sim;
        QVERIFY(sim.Connect());
        // A delay of 900 ms against a time-out of 2000 ms makes the answer late but still in time,
        // so the write has to succeed without a message.
        SetEthReceiveTimeoutMs(2000);
        MyEth().Reset();
        sim::SimFaults faults;
        faults.delayMs = 900;
        sim.Model().SetFaults(faults);
        Settings().PollEnabled = 0;  // as the open dialog keeps it
        MessageLog log;
        TestDlgMacPara dlg;
        dlg.show();
        Edit(dlg, 626)->setText(QStringLiteral("45"));

        // Records the longest stretch in which the event loop did not run. A write done on the
        // window's thread would show up as a gap of about 900 ms, far above the 200 ms allowed
        // below.
        uitest::LoopGapWatch gaps;
        QElapsedTimer click;
        click.start();
        Click(dlg, kIdOk);
        const qint64 okTook = click.elapsed();
        // Fifty milliseconds let the loop show the writing state while the answer is still some
        // 850 ms away.
        QTest::qWait(50);
        // What holds during the write is kept in locals and verified after it has ended. A failing
        // QVERIFY returns from the function at once and would destroy the dialog in the middle of
        // the write.
        const bool writing = dlg.Writing() && dlg.isVisible();
        auto* text = dlg.findChild<QLabel*>(QStringLiteral("paramWriting"));
        const bool said = text != nullptr && text->isVisible() &&
                          text->text() == QStringLiteral("正在写入机器参数…");
        const bool okOff = !dlg.Control(kIdOk)->isEnabled();
        dlg.reject();  // Escape while writing: the answer is awaited
        const bool stillOpen = dlg.isVisible();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.result(), int(QDialog::Accepted), 10000);
        gaps.Stop();

        QVERIFY2(okTook < 200, qPrintable(QString::number(okTook)));
        QVERIFY2(gaps.Longest() < 200, qPrintable(QString::number(gaps.Longest())));
        QVERIFY(writing);
        QVERIFY(said);
        QVERIFY(okOff);
        QVERIFY(stillOpen);
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dlg.Writing());
        QCOMPARE(WritesTo(sim.Model()), 1);
        // Control 626 is the pen pressure, which travels in byte 44 of the block: the 45 typed
        // above must arrive there.
        QCOMPARE(int(sim.Model().Params()[44]), 45);
        QVERIFY(log.requests.empty());
        QCOMPARE(Settings().PollEnabled.load(), 0);
    }

    void disconnectedOkStoresEverythingAndSendsNothing() {
        // Connect is left out on purpose: without a link the dialog must still store what belongs
        // to this program, and the machine must receive no command.
        SimMachine sim;
        Settings().PenPressure = 33;
        TestDlgMacPara dlg;
        // These controls need the machine and are disabled without a link. The next list holds
        // those that work offline, among them the address, since a wrong one has to be correctable
        // before a link can exist.
        for (int id : {617, 614, 631, 613, 612, 703, 621, 400, 602, 701, 709, 705, 710, 624, 707,
                       kIdSaveParamFile}) {
            QVERIFY2(!dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        for (int id : {kIdMachineIPControl, kIdAutoStartWork, kIdDataDirButton, kIdRestoreParamFile,
                       kIdOk, kIdCancel}) {
            QVERIFY2(dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        dlg.AddressOctet(3)->setText(QStringLiteral("7"));
        static_cast<QCheckBox*>(dlg.Control(kIdAutoStartWork))->setChecked(true);
        Click(dlg, kIdOk);
        // No wait is needed here: with nothing to send, OK closes the dialog within the click.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Settings().MachineIP.load(), MakeIPv4(127, 0, 0, 7));
        QCOMPARE(Settings().AutoStartWork.load(), 1);
        // The pressure set before the dialog opened survives OK, so storing does not overwrite
        // settings with blanks from disabled fields.
        QCOMPARE(Settings().PenPressure.load(), 33);
        QVERIFY(sim.Model().Codes().empty());
        QVERIFY(!ParamWritePending());
    }

    void whileWorkingStoresAndSendsOnlyWhenTheJobHasEnded() {
        SimMachine sim;
        QVERIFY(sim.Connect());
        // Both the state and the job thread say that work is going on, so OK stores the values and
        // leaves a pending mark instead of writing into a running job.
        MachineState = kStateWorking;
        SetJobThreadExists(true);
        TestDlgMacPara dlg;
        Edit(dlg, 626)->setText(QStringLiteral("44"));
        Click(dlg, kIdOk);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Settings().PenPressure.load(), 44);
        QCOMPARE(WritesTo(sim.Model()), 0);
        QVERIFY(ParamWritePending());

        // The job must be over by both signs before the pending block is sent. SendPendingParams
        // then makes the single write, which carries the pressure of 44 in byte 44.
        SetJobThreadExists(false);
        MachineState = kStateReady;
        QVERIFY(SendPendingParams());
        QCOMPARE(WritesTo(sim.Model()), 1);
        QCOMPARE(int(sim.Model().Params()[44]), 44);
    }

    // Pairs of rows sit around a limit where one is tested on both sides: 65535 is taken and 65536
    // refused. The ids 621 and 622 differ but stand for the same kind of value.
    void rangesRefuseAndKeepTheDialogOpen_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("corner 201") << 613 << "201" << false;
        QTest::newRow("corner 150") << 613 << "150" << true;
        QTest::newRow("paper cut 65536") << 621 << "65536" << false;
        QTest::newRow("paper cut 65535") << 622 << "65535" << true;
        QTest::newRow("stop X -1") << 602 << "-1" << false;
        QTest::newRow("speed 6") << 706 << "6" << false;
    }
    void rangesRefuseAndKeepTheDialogOpen() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        SimMachine sim;
        QVERIFY(sim.Connect());
        MachineState = kStateWorking;  // nothing is sent: the test looks at storing only
        TestDlgMacPara dlg;
        dlg.show();
        Edit(dlg, id)->setText(text);
        // A second, valid edit shows that storing is all or nothing: with 201 in control 613 the
        // pressure stays at 50, while with 150 it becomes 45.
        Edit(dlg, 626)->setText(QStringLiteral("45"));
        Click(dlg, kIdOk);
        QCOMPARE(dlg.isVisible(), !accepted);
        QCOMPARE(Settings().PenPressure.load(), accepted ? 45 : 50);
        if (accepted) {
            // The field table gives a pointer to the settings member behind the control, so one
            // line checks whichever setting the row edits: for control 613 the member must read
            // 150.
            QCOMPARE(QString::number((Settings().*FindParamField(id)->intField).load()), text);
        }
    }

    void unknownStopModeIsKeptUnlessAnEntryIsPicked() {
        SimMachine sim;
        // Seven matches no entry, so the box shows no selection (index -1). OK must take that as
        // "leave the setting alone" and not store -1 or the first entry.
        Settings().StopMode = 7;
        {
            TestDlgMacPara dlg;
            auto* box = static_cast<QComboBox*>(dlg.Control(kIdStopModeBox));
            QCOMPARE(box->currentIndex(), -1);
            Click(dlg, kIdOk);
            QCOMPARE(Settings().StopMode.load(), 7);
        }
        TestDlgMacPara dlg;
        static_cast<QComboBox*>(dlg.Control(kIdStopModeBox))->setCurrentIndex(1);
        Click(dlg, kIdOk);
        QCOMPARE(Settings().StopMode.load(), 1);
    }

    void dataDirectoryChooser() {
        SimMachine sim;
        QTemporaryDir app;
        QTemporaryDir data;
        QTemporaryDir full;
        // The program's directory ends in a slash here while the chooser returns it without one,
        // so the refusal below must hold despite that difference.
        Settings().AppDir = app.path().toStdString() + "/";
        Settings().DataDir = "/old/plot/";
        QFile file(full.filePath(QStringLiteral("waiting.plt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        // Cancel is the answer to each box, so the non-empty folder is declined and the old
        // directory stays.
        MessageLog log(MsgResult::Cancel);
        TestDlgMacPara dlg;
        auto* link = static_cast<CHyperLink*>(dlg.Control(kIdDataDirLink));
        dlg.folder = app.path();
        Click(dlg, kIdDataDirButton);
        QCOMPARE(Settings().DataDir, std::string("/old/plot/"));
        QCOMPARE(int(log.requests.size()), 1);
        QCOMPARE(log.requests[0].text, std::string("非法的临时文件目录"));

        dlg.folder = full.path();
        Click(dlg, kIdDataDirButton);
        QCOMPARE(Settings().DataDir, std::string("/old/plot/"));
        QCOMPARE(int(log.requests.size()), 2);
        QCOMPARE(log.requests[1].caption, std::string("警告！！！"));
        QCOMPARE(log.requests[1].text,
                 std::string("当前设置的目录非空，\n如果设置成自动绘图目录，\n当前"
                             "目录下的文件将被删除。\n是否继续？"));
        QVERIFY(log.requests[1].buttons == MsgButtons::OkCancel);
        QVERIFY(log.requests[1].icon == MsgIcon::Warning);
        // Enter (or nobody there) keeps the folder's files.
        QVERIFY(log.requests[1].cancelIsDefault);

        // An empty folder is taken without a question: the message count stays at 2. The stored
        // path gains a trailing slash, and the link shows and opens the new folder.
        dlg.folder = data.path();
        Click(dlg, kIdDataDirButton);
        QCOMPARE(int(log.requests.size()), 2);
        QCOMPARE(Settings().DataDir, data.path().toStdString() + "/");
        QCOMPARE(link->Target(), QUrl::fromLocalFile(data.path() + "/"));
        QVERIFY(link->text().contains(data.path()));
        // Stored at once: a cancelled dialog keeps the new directory.
        dlg.reject();
        QCOMPARE(Settings().DataDir, data.path().toStdString() + "/");
    }

    void saveAndRestoreParameterFiles() {
        SimMachine sim;
        QVERIFY(sim.Connect());
        QTemporaryDir dir;
        MessageLog log;
        TestDlgMacPara dlg;
        // The name has no extension, so saving has to add .v6scp. The file holds the raw bytes of
        // the parameter block and nothing else.
        dlg.saveFile = dir.filePath(QStringLiteral("machine"));
        Click(dlg, kIdSaveParamFile);
        const MachineParamBlock saved = GetParamBlock();
        QCOMPARE(ReadAll(dir.filePath(QStringLiteral("machine.v6scp"))),
                 std::string(saved.begin(), saved.end()));

        // A file of another machine: other offsets, another address; the dialog shows it all.
        CSettings other;
        // Only the offset and the address differ from a fresh CSettings, so control 617 must show
        // -123 and the last octet 42, while control 631 shows the 100 that came from the defaults.
        other.FullCutOffsetX = -123;
        other.MachineIP = MakeIPv4(127, 0, 0, 42);
        MachineParamBlock otherBlock{};
        PackParams(other, otherBlock);
        QFile out(dir.filePath(QStringLiteral("other.V6SCP")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(otherBlock.data()), 60);
        out.close();
        dlg.openFile = out.fileName();
        Click(dlg, kIdRestoreParamFile);
        QCOMPARE(Edit(dlg, 617)->text(), QStringLiteral("-123"));
        QCOMPARE(Edit(dlg, 631)->text(), QStringLiteral("100"));
        QCOMPARE(dlg.AddressOctet(3)->text(), QStringLiteral("42"));
        QVERIFY(log.requests.empty());

        SetDisp().Language = 1;
        // A failed restore and a failed save each give one message, and the fields keep the -123
        // loaded before.
        dlg.openFile = dir.filePath(QStringLiteral("missing.v6scp"));
        Click(dlg, kIdRestoreParamFile);
        dlg.saveFile = dir.filePath(QStringLiteral("no/such/folder/x"));
        Click(dlg, kIdSaveParamFile);
        QCOMPARE(int(log.requests.size()), 2);
        QCOMPARE(log.requests[0].text, std::string("Failed To Open File"));
        QCOMPARE(log.requests[1].text, std::string("Failed To Open File"));
        QCOMPARE(Edit(dlg, 617)->text(), QStringLiteral("-123"));
    }

    void screenshots() {
        SimMachine sim;
        QVERIFY(sim.Connect());
        Settings().DataDir = "/srv/quorlax/plot/";
        {
            TestDlgMacPara dlg;
            dlg.resize(dlg.sizeHint());
            QVERIFY(uitest::SaveScreenshot(dlg, QStringLiteral("machine_params_zh.png")));
        }
        // Taking the link down and switching to English before building the second dialog gives
        // the picture of its offline state. The first dialog is already gone, as its scope has
        // ended.
        LinkUp = 0;
        SetDisp().Language = 1;
        TestDlgMacPara dlg;
        dlg.resize(dlg.sizeHint());
        QVERIFY(uitest::SaveScreenshot(dlg, QStringLiteral("machine_params_offline_en.png")));
    }
};

QTEST_MAIN(DlgMacParaTest)
#include "dlg_mac_para_test.moc"
