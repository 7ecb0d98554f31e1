#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/app/settings.h"
#include "core/import/drawing_file.h"
#include "core/platform/message.h"
#include "core/plotfile/page_builder.h"

namespace quorlax::fuzz {

// Operator messages would only slow the fuzzer down: answer them with the default button.
inline void QuietMessages() {
    static const bool installed = [] {
        SetMessageHandler([](const MessageRequest& r) { return DefaultButton(r.buttons); });
        return true;
    }();
    (void)installed;
}

// A per-process file name in the temporary directory.
inline std::string ScratchPath(const char* suffix) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorlax-fuzz-" +
           std::to_string(::getpid()) + suffix;
}

inline void WriteScratch(const std::string& path, const std::string& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Reads bytes as a drawing file through the add-file sequence's reader and builds its pages.
inline void ReadAsDrawing(const std::string& bytes, const char* suffix) {
    const std::string path = ScratchPath(suffix);
    WriteScratch(path, bytes);
    PlotReadOptions options;
    options.pens = ToolPensOf(Settings());
    const DrawingFileRead read = ReadDrawingFile(path, options);
    if (read.outcome.Ok()) {
        std::vector<std::unique_ptr<COnePage>> pages;
        BuildPagesFromRecords(read.drawing.records, read.drawing.name, ToolPensOf(Settings()),
                              pages);
    }
    ::unlink(path.c_str());
}

}  // namespace quorlax::fuzz
