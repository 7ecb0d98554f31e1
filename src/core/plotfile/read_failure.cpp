/*
 * Words the reasons for refusing a drawing file, building the longer ones from PickText pieces so
 * that a size or limit can stand between the translated parts.
 */
#include "core/plotfile/read_failure.h"

#include "core/platform/message.h"

namespace quorlax {

std::string ReadFailureText(int status) {
    // The cases are the values of read_status.h written as plain numbers, so a change there has to
    // be repeated here; 0, success, has no text.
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
    // Two values make a point, so the default limit of 8000000 values is shown as 4000000 points.
    return PickText("图形超过一个文件的上限 ", "The drawing has more than ") +
           std::to_string(valueLimit / 2) + PickText(" 个点", " points, the limit for one file");
}

std::string OutOfMemoryFailureText() {
    return PickText("内存不足，无法读取这个文件", "Not enough memory to read this file");
}

}  // namespace quorlax
