/*
 * Builds the short texts that tell the operator how a job starts, runs and ends. The functions
 * keep no state: each puts its text together from its arguments and from pieces that PickText
 * picks at the call, so a text already handed out doesn't follow a later change of language. In a
 * JobNotice the warning flag is set for every ending but a finished one.
 */
#include "core/frame/job_notices.h"

#include "core/platform/message.h"

namespace quorlax {

namespace {

// " (copy 1 of 2)" when the page has several copies.
std::string CopySuffix(CopyOf copy) {
    // A total of 0 or 1 adds nothing, so callers can append the result without testing it.
    if (copy.total < 2) {
        return {};
    }
    // Both languages name the copy number before the total, so one concatenation serves both; a
    // reworded piece must keep that order.
    return PickText("（第 ", " (copy ") + std::to_string(copy.number) +
           PickText(" 份，共 ", " of ") + std::to_string(copy.total) + PickText(" 份）", ")");
}

}  // namespace

// The first test that matches decides, so the order ranks the endings: a cancelled job is told as
// cancelled whatever outcome holds, and an unsure end hides a send error.
JobNotice JobEndNotice(int doneCode, const JobOutcome& outcome, const std::string& page,
                       CopyOf copy) {
    if (doneCode == kJobDoneCancelled) {
        return {PickText("加工已取消：", "Job cancelled: ") + page, true};
    }
    if (outcome.unsure) {
        return {PickText("加工结束不明，副本已单独保存：",
                         "The job's end is unsure; its copy is held apart: ") +
                    page + PickText("（", " (") + UnsureCause(outcome) + PickText("）", ")"),
                true};
    }
    if (outcome.sendResult != 0) {
        return {PickText("加工失败，发送命令失败,错误码 ", "Job failed: Send Command failed ") +
                    std::to_string(outcome.sendResult) + PickText("：", ": ") + page,
                true};
    }
    // Reached only with sendResult 0: the commands went out, yet no end was observed, so the page
    // can't be reported as finished.
    if (!outcome.endSeen) {
        return {PickText("连接中断期间未看到加工结束：", "The job's end was not seen: ") + page,
                true};
    }
    if (copy.total >= 2) {
        return {PickText("第 ", "Copy ") + std::to_string(copy.number) +
                    PickText(" 份（共 ", " of ") + std::to_string(copy.total) +
                    PickText(" 份）加工完成：", " finished: ") + page,
                false};
    }
    return {PickText("加工完成：", "Job finished: ") + page, false};
}

JobNotice WorkingNotice(const std::string& page, CopyOf copy) {
    return {PickText("正在加工：", "Working: ") + page + CopySuffix(copy), false};
}

// An empty page wins over resumes: the tip is then the bare command.
std::string StartTip(const std::string& page, bool resumes) {
    const std::string command = PickText("开始工作", "Start work");
    if (page.empty()) {
        return command;
    }
    return command + (resumes ? PickText("（继续）：", " (resume): ") : PickText("：", ": ")) +
           page;
}

JobNotice PanelConfirmNotice(const std::string& page) {
    return {PickText("等待在机器面板上确认开始：",
                     "Waiting for the start to be confirmed on the "
                     "machine's panel: ") +
                page,
            false};
}

std::string AutoWorkText(int autoStartWork, const std::string& dataDir) {
    if (autoStartWork == 0) {
        return {};
    }
    return PickText("自动加工：", "Automatic work: ") + dataDir;
}

// One sign of a link is enough to silence the hint.
std::string LinkChoiceHint(int connectViaNet, int linkUp, bool linkSeenBefore) {
    if (connectViaNet != 0 || linkUp != 0 || linkSeenBefore) {
        return {};
    }
    return PickText("未找到 USB 机器。连接方式在菜单“设置(S) → 连接方式”中选择（USB 或网线）。",
                    "No machine found on USB. Choose the link in the menu \"Settings → "
                    "Connection\" (USB or Ethernet).");
}

}  // namespace quorlax
