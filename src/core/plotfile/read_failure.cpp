#include "core/plotfile/read_failure.h"

#include <cmath>
#include <cstdio>

#include "core/platform/message.h"

namespace quorlax {

namespace {

std::string RangeText() {
    return PickText("±2147483647 个绘图单位", "±2147483647 plot units");
}

// A number as the operator would recognise it in the file.
std::string NumberText(double v) {
    if (!std::isfinite(v)) {
        return PickText("（位数过多的数）", "(a number of too many digits)");
    }
    char text[64];
    std::snprintf(text, sizeof text, std::fabs(v) < 1e15 ? "%.0f" : "%.3g", v);
    return text;
}

}  // namespace

std::string CoordinateOutOfRangeText(double v) {
    return PickText("坐标 ", "Coordinate ") + NumberText(v) +
           PickText(" 超出范围，坐标最多为 ", " out of range: coordinates reach at most ") +
           RangeText();
}

std::string LabelOutOfRangeText() {
    return PickText("标签文字超出坐标范围 ", "Label text reaches beyond the coordinate range of ") +
           RangeText();
}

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

std::string TooMuchDrawingText(size_t valueLimit) {
    return PickText("图形超过一个文件的上限 ", "The drawing has more than ") +
           std::to_string(valueLimit / 2) + PickText(" 个点", " points, the limit for one file");
}

std::string OutOfMemoryFailureText() {
    return PickText("内存不足，无法读取这个文件", "Not enough memory to read this file");
}

}  // namespace quorlax
