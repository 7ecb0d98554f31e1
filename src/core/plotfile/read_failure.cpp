#include "core/plotfile/read_failure.h"

#include "core/platform/message.h"

namespace quorlax {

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

std::string OutOfMemoryFailureText() {
    return PickText("内存不足，无法读取这个文件", "Not enough memory to read this file");
}

}  // namespace quorlax
