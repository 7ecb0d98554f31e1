#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/document/held_jobs.h"
#include "core/document/quorlax_doc.h"
#include "core/frame/frame_handlers.h"
#include "core/link/link_state.h"
#include "core/link/my_eth.h"
#include "core/model/page.h"
#include "core/platform/message.h"

namespace quorlax::uitest {

// Settings back to their initial values, the link aimed at loopback only, the stroke fonts from
// the source tree and a private application directory.
struct CleanState {
    CleanState() {
        ResetSettings();
        ResetLinkState();
        SetLoopbackOnly(true);
        Settings().MachineIP = MakeIPv4(127, 0, 0, 1);
        const std::string fonts = std::string(QUORLAX_SOURCE_DIR) + "/resources/fonts/";
        Settings().EnFontPath = fonts + "fon_en.bin";
        Settings().HzFontPath = fonts + "fon_hz.bin";
        Settings().AppDir = appDir.path().toStdString() + "/";
        Settings().DataDir = Settings().AppDir + "plot/";
        QDir().mkpath(QString::fromStdString(Settings().DataDir));
        // The tests drop each file whole: it is taken once two looks saw it unchanged.
        QFile intake(QString::fromStdString(Settings().AppDir + kIntakeSettingsFile));
        intake.open(QIODevice::WriteOnly);
        intake.write("[Intake]\nSettleSeconds=0\n");
    }
    ~CleanState() {
        ResetLinkState();
        ResetSettings();
    }
    QTemporaryDir appDir;
};

// Records operator messages and answers them with a chosen button while it lives.
struct Messages {
    explicit Messages(MsgResult answer = MsgResult::Ok) : answer(answer) {
        previous = SetMessageHandler([this](const MessageRequest& r) {
            texts.push_back(r.text);
            captions.push_back(r.caption);
            details.push_back(r.detail);
            return this->answer;
        });
        previousNotices = SetNoticeHandler([this](const std::string& text, NoticeLevel) {
            std::lock_guard lock(noticeMutex);
            notices.push_back(text);
        });
    }
    ~Messages() {
        SetMessageHandler(previous);
        SetNoticeHandler(previousNotices);
    }
    // Notices may come from worker threads.
    std::vector<std::string> Notices() {
        std::lock_guard lock(noticeMutex);
        return notices;
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<std::string> details;
    MsgResult answer;
    MessageHandler previous;
    NoticeHandler previousNotices;
    std::mutex noticeMutex;
    std::vector<std::string> notices;
};

// Appends a page with one pen line from (0, 0) to (length, length) plot units.
inline void AddLinePage(CQuorlaxDoc& doc, int copies, int length) {
    auto page = std::make_unique<COnePage>();
    page->Name = "line.plt";
    page->PageNumber = 1;
    page->Copies = copies;
    CCurve& curve = page->AppendNewCurve();
    curve.Points = {{0, 0}, {length, length}};
    curve.ToolType = ToolPen;
    page->ComputeBounds();
    doc.AppendPage(std::move(page));
}

// The held files of the application directory, oldest first.
inline QStringList HeldFiles() {
    QDir dir(QString::fromStdString(HeldDir(Settings().AppDir)));
    QStringList files = dir.entryList({QStringLiteral("*.joblist")}, QDir::Files, QDir::Name);
    for (QString& f : files) {
        f = dir.filePath(f);
    }
    return files;
}

// Waits until every file handed to the window's intake was read and taken into the list.
inline bool IntakeSettles(const CFrameHandlers& handlers, int timeoutMs = 20000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (handlers.Intake().Busy() || handlers.Intake().Waiting() > 0) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(2);
    }
    return true;
}

}  // namespace quorlax::uitest
