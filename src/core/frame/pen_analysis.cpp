/*
 * Finds which pens a plot file selects near its start and shows them to the operator.
 * AnalysePenFile reads the head of the file, FindPenSelections collects the characters and
 * PenAnalysisText formats them. A failed open, type check or read all lead to the same message.
 */
#include "core/frame/pen_analysis.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/platform/message.h"

namespace quorlax {

std::vector<char> FindPenSelections(const char* data, size_t size) {
    std::vector<char> found;
    // The index jumps past the letters it has looked at, so "SSP1" is not found; kept as the
    // operators know it.
    for (size_t i = 0; i + 3 < size; ++i) {
        if (data[i] != 'S' && data[i] != 's') {
            continue;
        }
        ++i;
        if (data[i] != 'P' && data[i] != 'p') {
            continue;
        }
        // Only one character is taken and repeats are dropped: "SP1;SP12;SP3;" yields '1' and '3'.
        ++i;
        const char c = data[i];
        const bool counts = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (counts && found.size() < kPenAnalysisMaxFound &&
            std::find(found.begin(), found.end(), c) == found.end()) {
            found.push_back(c);
        }
    }
    return found;
}

std::string PenAnalysisText(const std::vector<char>& found) {
    std::string text = "Find ";
    for (char c : found) {
        char item[16];
        // Signs and the point are printed by their code as well: '+' is 43 and gives SP-5, '-'
        // gives SP-3 and '.' gives SP-2.
        std::snprintf(item, sizeof item, " SP%d,", c - 48);
        text += item;
    }
    return text;
}

int AnalysePenFile(const std::string& path, std::string* text) {
    // Non-blocking, so that a FIFO without a writer does not hang the dialog before the type
    // check refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat st {};
    // Checked on the open descriptor rather than the path, so the answer is about the very file
    // that will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    std::vector<char> buffer(kPenAnalysisBytes);
    size_t n = 0;
    // A read may return fewer bytes than asked for, so it goes on until the buffer is full or the
    // file ends; an interrupted read is repeated. An empty file gives n = 0 and the bare text
    // "Find ".
    while (n < buffer.size()) {
        const ssize_t got = ::read(fd, buffer.data() + n, buffer.size() - n);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return -1;
        }
        if (got == 0) {
            break;
        }
        n += static_cast<size_t>(got);
    }
    ::close(fd);
    *text = PenAnalysisText(FindPenSelections(buffer.data(), n));
    return 0;
}

void ShowPenAnalysis(const std::string& path) {
    std::string text;
    if (AnalysePenFile(path, &text) != 0) {
        ShowMessage("File open failed!", "Quorlax", MsgIcon::Warning, MsgButtons::Ok);
        return;
    }
    ShowMessage(text, "Quorlax", MsgIcon::Information, MsgButtons::Ok);
}

}  // namespace quorlax
