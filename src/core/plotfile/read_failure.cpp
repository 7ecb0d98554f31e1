/*
 * Words the reasons why a drawing file was refused, each as one line in the display language.
 * UnopenedFileOutcome is the one function that looks at the file system: it starts from the
 * general text of ReadFailureText and replaces it when the kind of file or the system's error says
 * more. The other functions build their text from their arguments and constants alone.
 */
#include "core/plotfile/read_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/platform/message.h"

namespace quorlax {

namespace {

std::string RangeText() {
    return PickText("±2147483647 个绘图单位", "±2147483647 plot units");
}

// A number as the operator would recognise it in the file.
std::string NumberText(double v) {
    // Infinity and NaN have no digits to show, so they get words instead.
    if (!std::isfinite(v)) {
        return PickText("（位数过多的数）", "(a number of too many digits)");
    }
    // Below 1e15 the number is written out in full, as 2500000000; from there on it is shortened,
    // so that 1e20 reads "1e+20" and the text stays well within the buffer.
    char text[64];
    std::snprintf(text, sizeof text, std::fabs(v) < 1e15 ? "%.0f" : "%.3g", v);
    return text;
}

// What a path that cannot be read as a plot file is, when it is no file at all; empty for a
// regular file (or one that is missing).
std::string NotPlotFileText(const std::string& path) {
    // stat follows symbolic links, so a link to a folder is reported as a folder. When stat itself
    // fails the answer is empty, and the caller falls back to the open error.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        return PickText("这是一个文件夹，不是绘图文件", "This is a folder, not a plot file");
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return PickText("这是一个设备，不是绘图文件", "This is a device, not a plot file");
    }
    if (S_ISFIFO(st.st_mode)) {
        return PickText("这是一个管道（FIFO），不是绘图文件",
                        "This is a pipe (FIFO), not a plot file");
    }
    if (S_ISSOCK(st.st_mode)) {
        return PickText("这是一个套接字，不是绘图文件", "This is a socket, not a plot file");
    }
    return PickText("这不是普通文件，不是绘图文件", "This is not a regular file, not a plot file");
}

}  // namespace

// Status is ReadOpenFailed in every case; only the text and the unreadable flag differ. An
// openError outside the three tested below, such as ENOENT or 0, keeps the general text.
ReadOutcome UnopenedFileOutcome(const std::string& path, int openError) {
    ReadOutcome outcome;
    outcome.status = ReadOpenFailed;
    outcome.failure = ReadFailureText(ReadOpenFailed);
    // The kind of file is asked before the error code, so a folder without read permission is
    // called a folder and does not set unreadable.
    if (std::string what = NotPlotFileText(path); !what.empty()) {
        outcome.failure = what;
    } else if (openError == EACCES || openError == EPERM || openError == EIO) {
        outcome.unreadable = true;
        outcome.failure = PickText("无法读取文件：", "The file cannot be read: ") +
                          std::string(std::strerror(openError));
    }
    return outcome;
}

// The pieces are joined in a fixed order, so both languages must be worded to suit the number
// standing between the same two parts.
std::string CoordinateOutOfRangeText(double v) {
    return PickText("坐标 ", "Coordinate ") + NumberText(v) +
           PickText(" 超出范围，坐标最多为 ", " out of range: coordinates reach at most ") +
           RangeText();
}

std::string LabelOutOfRangeText() {
    return PickText("标签文字超出坐标范围 ", "Label text reaches beyond the coordinate range of ") +
           RangeText();
}

// The cases are the values of ReadOk, ReadOpenFailed, ReadBadSize and ReadBadFormat written as
// numbers, so a change to those constants must be repeated here.
std::string ReadFailureText(int status) {
    switch (status) {
        case 0:
            return {};
        case 1:
            return PickText("无法打开文件（不存在、不可读或仍在写入）",
                            "Cannot open the file (missing, unreadable or still being written)");
        case -2:
            return PickText("文件大小不对，不是绘图文件", "Bad size: not a plot file");
        case -3:
            return PickText("文件格式错误", "Bad format");
        default:
            return PickText("无法读取文件", "Cannot read the file");
    }
}

std::string FileTooSmallText(int64_t size) {
    return PickText("文件只有 ", "The file has only ") + std::to_string(size) +
           PickText(" 字节，不是绘图文件", " bytes: not a plot file");
}

std::string FileTooLargeText(int64_t size) {
    return PickText("文件有 ", "The file has ") + std::to_string(size) +
           PickText(" 字节，超过绘图文件的上限 ", " bytes, over the plot file limit of ") +
           std::to_string(kMaxPlotFileSize) + PickText(" 字节", " bytes");
}

// The limit counts values, two to a point, so it is halved for display: the default of 8000000
// values is shown as 4000000 points.
std::string TooMuchDrawingText(size_t valueLimit) {
    return PickText("图形超过一个文件的上限 ", "The drawing has more than ") +
           std::to_string(valueLimit / 2) + PickText(" 个点", " points, the limit for one file");
}

std::string OutOfMemoryFailureText() {
    return PickText("内存不足，无法读取这个文件", "Not enough memory to read this file");
}

}  // namespace quorlax
