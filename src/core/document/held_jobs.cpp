/*
 * Stores pages that leave the job list in a recovery-format file and words the line the operator
 * reads about it. HoldAllPages and HoldUnworkedPages gather pages from the document and pass them
 * to HoldPages, which makes the folder, serialises the pages and picks a free name. The path and
 * error text it gives then feed the note functions, where an empty path selects the wording for a
 * failed save. Nothing here takes a page off the list; that stays with the caller.
 */
#include "core/document/held_jobs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/app/settings.h"
#include "core/document/quorlax_doc.h"
#include "core/document/recovery.h"
#include "core/platform/atomic_file.h"
#include "core/platform/message.h"
#include "core/platform/paths.h"

namespace quorlax {
namespace {

const char* ReasonWord(HoldReason why) {
    switch (why) {
        case HoldReason::Cancel:
            return "cancel";
        case HoldReason::StartRefused:
            return "refused";
        case HoldReason::SendFailed:
            return "send-failed";
        case HoldReason::Exit:
            return "exit";
        case HoldReason::Replaced:
            return "replaced";
        case HoldReason::Interrupted:
            return "interrupted";
        case HoldReason::Unsure:
            return "unsure";
    }
    return "held";
}

}  // namespace

// No separator is put before the folder name, so appDir has to end in one: "/opt/app/" gives
// "/opt/app/held/".
std::string HeldDir(const std::string& appDir) {
    return appDir + kHeldDirName + "/";
}

// An empty result has two meanings: with no pages error is left untouched, on a failure it is
// filled in.
std::string HoldPages(const std::string& appDir, const std::vector<HeldPage>& pages, HoldReason why,
                      std::string* error) {
    if (pages.empty()) {
        return {};
    }
    if (appDir.empty()) {
        // Never relative to wherever the program was started.
        if (error != nullptr) {
            *error = PickText("没有应用程序目录", "no application directory");
        }
        return {};
    }
    const std::string dir = HeldDir(appDir);
    // Creates one level only, so appDir itself must exist. EEXIST is the normal case once the
    // folder has been made.
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        if (error != nullptr) {
            *error = dir + ": " + std::strerror(errno);
        }
        return {};
    }
    // The two lists run in parallel: copies[i] belongs to list[i]. The count comes from HeldPage,
    // so a caller can hold a number other than page->Copies.
    std::vector<const COnePage*> list;
    std::vector<int32_t> copies;
    for (const HeldPage& held : pages) {
        list.push_back(held.page);
        copies.push_back(held.copies);
    }
    const std::string bytes = StoreRecovery(list, copies);
    const std::string base = dir + LocalTimeText("%Y%m%d-%H%M%S") + "-" + ReasonWord(why);
    std::string path = base + kHeldFileSuffix;
    // The time in the name is only good to the second, so a second cancel within it finds the name
    // taken and gets "-2", a third "-3".
    for (int n = 2; FileExists(path); ++n) {
        path = base + "-" + std::to_string(n) + kHeldFileSuffix;
    }
    if (!WriteFileAtomically(path, bytes.data(), bytes.size())) {
        if (error != nullptr) {
            *error = path + ": " + std::strerror(errno);
        }
        return {};
    }
    return path;
}

std::string HoldAllPages(const CQuorlaxDoc& doc, HoldReason why, std::string* error) {
    std::vector<HeldPage> pages;
    for (const COnePage* page : doc.pages) {
        pages.push_back({page, page->Copies});
    }
    return HoldPages(Settings().AppDir, pages, why, error);
}

// pages is set before the write, so it counts what was to be held even when the write fails; 0
// shows that an empty path is no failure.
std::string HoldUnworkedPages(const CQuorlaxDoc& doc, HoldReason why, size_t& pages,
                              std::string* error) {
    std::vector<HeldPage> held;
    for (const COnePage* page : doc.pages) {
        if (!doc.Worked().Is(page)) {
            held.push_back({page, page->Copies});
        }
    }
    pages = held.size();
    return HoldPages(Settings().AppDir, held, why, error);
}

// Meant for when there was something to hold: an empty path is worded as a failure, even with
// pages at 0.
std::string HeldNote(size_t pages, const std::string& path, const std::string& error) {
    if (path.empty()) {
        return PickText("无法保存移出列表的页面：",
                        "The pages taken off the list could not be kept: ") +
               error;
    }
    return std::to_string(pages) +
           PickText(" 页未加工完的页面已保存到 ", " page(s) not worked to the end were kept in ") +
           path +
           PickText("（文件 → 保留的作业… 可重新打开）", " (File > Held jobs... opens them again)");
}

std::string InterruptedNote(const std::string& page, const std::string& path,
                            const std::string& error) {
    if (path.empty()) {
        return PickText("无法保存可能未加工完的页面 ", "The page that may not be finished, ") +
               page + PickText("：", ", could not be kept: ") + error;
    }
    return PickText("加工中与机器的连接中断，", "The link to the machine was lost while working ") +
           page +
           PickText(" 可能未加工完；该页面已单独保存到 ",
                    ": it may not be finished. The page is kept on its own in ") +
           path +
           PickText("，再次加工前请先核对材料。", "; check the sheet before working it again.");
}

// Without a path the text says the page stays in the list, so the caller must leave it there in
// that case.
std::string UnsureNote(const std::string& page, const std::string& cause, const std::string& path,
                       const std::string& error) {
    const std::string why = PickText("无法确定 ", "Whether ") + page +
                            PickText(" 是否已加工完（", " was worked to its end is unsure (") +
                            cause + PickText("）", ")");
    if (path.empty()) {
        return why +
               PickText("；该页面无法单独保存，仍留在列表中：",
                        "; the page could not be kept apart and stays in the list: ") +
               error;
    }
    return why + PickText("；该页面已单独保存到 ", "; the page is kept on its own in ") + path +
           PickText("，再次加工前请先核对材料。", "; check the sheet before working it again.");
}

}  // namespace quorlax
